#include "MessageStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "Charsets.h"
#include "ImportText.h"
#include "MimeDecoders.h"
#include "VoiceEngine/Py.h"

namespace VoiceEngine::VoiceMbox {

namespace {

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The headers a message's text and its row are read from; the others are not kept.
constexpr std::string_view kReadHeaders[] = {"From", "Date", "Subject", "Content-Type", "Content-Transfer-Encoding"};

}  // namespace

// ---------------------------------------------------------------------------
// The body of an entity, by what the entity is.
class BodyReader {
public:
    virtual ~BodyReader() = default;
    virtual void bytes(std::string_view piece) = 0;
    virtual void end() = 0;
};

namespace {

// A body nothing is wanted of.
class IgnoredBody final : public BodyReader {
public:
    void bytes(std::string_view) override {}
    void end() override {}
};

}  // namespace

// One entity: its header lines up to the first blank one, then its body,
// handed to the reader its headers call for.
class EntityReader {
public:
    EntityReader(MessageReader& message, int depth, bool root) : message_(message), depth_(depth), root_(root) {}

    void bytes(std::string_view piece) {
        if (message_.done_) return;
        if (!inBody_) {
            const std::size_t used = readHeaders(piece);
            if (!inBody_) return;
            piece.remove_prefix(used);
        }
        if (piece.empty() || !body_) return;
        bodyBytes_ = true;
        lastBodyByte_ = piece.back();
        body_->bytes(piece);
    }

    void end() {
        if (message_.done_) return;
        if (!inBody_) {
            // Headers to the end: the body is empty.
            startBody(header_);
        } else if (body_ && bodyBytes_ && lastBodyByte_ != '\n') {
            body_->bytes("\n");  // a body always ends with a line feed
        }
        if (body_ && !message_.done_) body_->end();
    }

private:
    // Reads header bytes from the piece; when the blank line that ends them is
    // found, starts the body and answers how much of the piece came before it.
    std::size_t readHeaders(std::string_view piece) {
        std::size_t at = 0;
        while (at < piece.size()) {
            const std::size_t lf = piece.find('\n', at);
            if (lf == std::string_view::npos) {
                header_.append(piece.substr(at));
                return piece.size();
            }
            header_.append(piece.substr(at, lf - at));
            const std::string_view line = std::string_view(header_).substr(lineStart_);
            if (line.empty() || line == "\r") {
                header_.resize(lineStart_);
                startBody(header_);
                return lf + 1;
            }
            header_.push_back('\n');
            lineStart_ = header_.size();
            at = lf + 1;
        }
        return piece.size();
    }

    void startBody(std::string_view headerBytes) {
        const Entity head = parseHeaders(headerBytes, kReadHeaders);
        header_.clear();
        header_.shrink_to_fit();
        inBody_ = true;
        if (root_ && !message_.onHeaders_(head)) {
            message_.done_ = true;
            return;
        }
        body_ = bodyFor(head);
    }

    std::unique_ptr<BodyReader> bodyFor(const Entity& head);

    MessageReader& message_;
    int depth_;
    bool root_;
    std::string header_;
    std::size_t lineStart_ = 0;
    bool inBody_ = false;
    std::unique_ptr<BodyReader> body_;
    bool bodyBytes_ = false;
    char lastBodyByte_ = 0;
};

namespace {

// The parts of a multipart body: lines that are the boundary's delimiter or
// its closing delimiter (a carriage return at the end aside) separate them;
// lines before the first delimiter and after the closing one are no part. A
// part ends without the line feed before the next delimiter, nor a carriage
// return before that (as splitParts trims a part).
class PartSplitter final : public BodyReader {
public:
    PartSplitter(MessageReader& message, int depth, std::string_view boundary)
        : message_(message), depth_(depth), delimiter_("--" + std::string(boundary)), close_(delimiter_ + "--") {}

    void bytes(std::string_view piece) override {
        std::size_t at = 0;
        while (at < piece.size() && !closed_) {
            const std::size_t lf = piece.find('\n', at);
            const std::size_t end = lf == std::string_view::npos ? piece.size() : lf;
            lineBytes(piece.substr(at, end - at));
            if (lf == std::string_view::npos) break;
            lineEnd();
            at = lf + 1;
        }
    }

    void end() override {
        if (closed_) return;
        if (!head_.empty() || lineOpen_) lineEnd(false);
        finishPart();
    }

private:
    // The longest line that can still be a delimiter: "--", the boundary, "--", CR.
    std::size_t longestDelimiter() const { return close_.size() + 1; }

    void lineBytes(std::string_view bytes) {
        if (bytes.empty()) return;
        lineOpen_ = true;
        if (deciding_) {
            head_.append(bytes);
            if (head_.size() <= longestDelimiter()) return;
            // Too long for a delimiter: an ordinary line, so far.
            deciding_ = false;
            flushPending();
            content(head_);
            head_.clear();
            return;
        }
        content(bytes);
    }

    // The line's end (at a line feed, or at the body's end when `lineFeed` is false).
    void lineEnd(bool lineFeed = true) {
        if (deciding_) {
            std::string_view bare = head_;
            if (!bare.empty() && bare.back() == '\r') bare.remove_suffix(1);
            if (bare == close_) {
                finishPart();
                closed_ = true;
                return;
            }
            if (bare == delimiter_) {
                finishPart();
                part_ = std::make_unique<EntityReader>(message_, depth_ + 1, false);
                resetLine();
                return;
            }
            flushPending();
            content(head_);
        }
        // The line's last carriage return and its line feed wait: a part's last
        // line ends without them.
        if (heldReturn_) pending_ = lineFeed ? "\r\n" : "\r";
        else pending_ = lineFeed ? "\n" : "";
        heldReturn_ = false;
        resetLine();
    }

    // Bytes of an ordinary line, to the part (a carriage return at the end waits).
    void content(std::string_view bytes) {
        if (bytes.empty()) return;
        flushPending();
        if (heldReturn_) {
            forward("\r");
            heldReturn_ = false;
        }
        if (bytes.back() == '\r') {
            heldReturn_ = true;
            bytes.remove_suffix(1);
        }
        forward(bytes);
    }

    void flushPending() {
        if (!pending_.empty()) forward(pending_);
        pending_.clear();
    }

    void forward(std::string_view bytes) {
        if (part_ && !bytes.empty()) part_->bytes(bytes);
    }

    void finishPart() {
        pending_.clear();
        heldReturn_ = false;
        if (part_) part_->end();
        part_.reset();
    }

    void resetLine() {
        head_.clear();
        deciding_ = true;
        lineOpen_ = false;
    }

    MessageReader& message_;
    int depth_;
    std::string delimiter_, close_;
    std::unique_ptr<EntityReader> part_;  // the part being read; none before the first delimiter
    std::string head_;                    // the start of a line that may be a delimiter
    bool deciding_ = true;
    bool lineOpen_ = false;
    bool heldReturn_ = false;
    std::string pending_;  // the end of the line before, which a part's last line goes without
    bool closed_ = false;
};

// A text part: its transfer encoding undone, its charset decoded, turned into
// text when it is HTML, and handed to a sink. `onEnd` learns whether the part
// decoded; one that did not is left out (its text so far is taken back).
class TextBody final : public BodyReader {
public:
    TextBody(bool html, TextSink& sink, std::string_view encoding, std::unique_ptr<CharsetDecoder> charset,
             std::function<void(bool decoded)> onEnd)
        : sink_(sink), onEnd_(std::move(onEnd)),
          chain_(makeTextChain(encoding, std::move(charset), html, [this](std::string_view text) { deliver(text); })) {}

    void bytes(std::string_view piece) override {
        if (stopped_) {
            chain_->passOver(piece);
            return;
        }
        chain_->bytes(piece);
    }

    void end() override {
        switch (chain_->finish()) {
        case TextChain::End::text:
            sink_.end();
            onEnd_(true);
            return;
        case TextChain::End::notBase64:
            // Not base64 after all: the part's text is empty.
            sink_.restart();
            sink_.end();
            onEnd_(true);
            return;
        case TextChain::End::undecodable:
            sink_.restart();
            onEnd_(false);
            return;
        }
    }

private:
    void deliver(std::string_view text) {
        if (stopped_ || text.empty()) return;
        sink_.text(text);
        if (!sink_.wantsMore()) stopped_ = true;
    }

    TextSink& sink_;
    std::function<void(bool)> onEnd_;
    std::unique_ptr<TextChain> chain_;
    bool stopped_ = false;
};

}  // namespace

std::unique_ptr<BodyReader> EntityReader::bodyFor(const Entity& head) {
    const std::string type = head.contentType();
    if (startsWith(type, "multipart/")) {
        const auto boundary = head.parameter("boundary", "Content-Type");
        if (boundary && !boundary->empty() && depth_ < maxPartDepth)
            return std::make_unique<PartSplitter>(message_, depth_, *boundary);
        return std::make_unique<IgnoredBody>();  // a leaf that holds no text
    }
    const bool plain = type == "text/plain", html = type == "text/html";
    if (!(plain && !message_.plainStarted_) && !(html && message_.source_ == TextSource::none))
        return std::make_unique<IgnoredBody>();
    auto charset = CharsetDecoder::forLabel(head.parameter("charset", "Content-Type"));
    const std::string encoding = importing::lower(Py::strip(head.header("Content-Transfer-Encoding").value_or("")));
    MessageReader& m = message_;
    if (plain) {
        m.plainStarted_ = true;
        return std::make_unique<TextBody>(false, m.plain_, encoding, std::move(charset), [&m](bool decoded) {
            if (!decoded) {
                m.plainStarted_ = false;  // the next plain-text part may give the text
                return;
            }
            m.source_ = TextSource::plain;
            m.done_ = true;  // the first plain-text part that decodes is the message's text
        });
    }
    m.source_ = TextSource::html;  // unless a plain-text part follows
    return std::make_unique<TextBody>(true, m.html_, encoding, std::move(charset), [&m](bool decoded) {
        if (!decoded) m.source_ = TextSource::none;  // the next HTML part may give it
    });
}

// ---------------------------------------------------------------------------

MessageReader::MessageReader(std::function<bool(const Entity&)> onHeaders, TextSink& plain, TextSink& html)
    : onHeaders_(std::move(onHeaders)), plain_(plain), html_(html) {}

MessageReader::~MessageReader() = default;

void MessageReader::begin() {
    source_ = TextSource::none;
    plainStarted_ = false;
    done_ = false;
    root_ = std::make_unique<EntityReader>(*this, 0, true);
}

void MessageReader::bytes(std::string_view piece) {
    if (!done_) root_->bytes(piece);
}

TextSource MessageReader::end() {
    root_->end();
    root_.reset();
    return source_;
}

// ---------------------------------------------------------------------------

MessageStreamSplitter::MessageStreamSplitter(std::function<void()> onBegin, std::function<void(std::string_view)> onBytes,
                                             std::function<void()> onEnd)
    : onBegin_(std::move(onBegin)), onBytes_(std::move(onBytes)), onEnd_(std::move(onEnd)) {}

void MessageStreamSplitter::bytes(std::string_view piece) {
    while (!piece.empty()) {
        if (atLineStart_) {
            // The first six bytes of a line (or all of a shorter one) tell
            // whether it is a separator, a quoted separator or neither; the
            // first byte alone tells when it is neither 'F' nor '>'.
            const bool known = head_.empty() && (piece.size() >= quotedSeparator.size() ||
                                                 (piece[0] != 'F' && piece[0] != '>') ||
                                                 piece.find('\n') != std::string_view::npos);
            if (known && (piece[0] == 'F' || piece[0] == '>')) {
                piece.remove_prefix(lineStart(piece));
            } else if (known) {
                skipping_ = !open_;
            } else {
                const std::size_t want = quotedSeparator.size() - head_.size();
                const std::size_t lf = piece.find('\n');
                const std::size_t take = std::min(want, lf == std::string_view::npos ? piece.size() : lf);
                head_.append(piece.substr(0, take));
                piece.remove_prefix(take);
                if (head_.size() < quotedSeparator.size() && piece.empty()) return;  // the line goes on
                const std::size_t dropped = lineStart(head_);
                if (open_ && !skipping_) onBytes_(std::string_view(head_).substr(dropped));
                head_.clear();
            }
            atLineStart_ = false;
        }
        // The rest of the line goes on, and with it every following line that
        // starts with neither 'F' nor '>' (none of them can be a separator or
        // quote one), in one piece.
        std::size_t lf = piece.find('\n');
        if (!skipping_) {
            while (lf != std::string_view::npos && lf + 1 < piece.size() && piece[lf + 1] != 'F' &&
                   piece[lf + 1] != '>')
                lf = piece.find('\n', lf + 1);
        }
        const std::string_view run = lf == std::string_view::npos ? piece : piece.substr(0, lf + 1);
        if (open_ && !skipping_) onBytes_(run);
        piece.remove_prefix(run.size());
        if (lf != std::string_view::npos) atLineStart_ = true;
    }
}

std::size_t MessageStreamSplitter::lineStart(std::string_view head) {
    if (startsWith(head, separator)) {
        if (open_) onEnd_();
        open_ = true;
        onBegin_();
        skipping_ = true;  // the separator line is no part of the message
        return 0;
    }
    skipping_ = !open_;
    return startsWith(head, quotedSeparator) ? 1 : 0;
}

void MessageStreamSplitter::finish() {
    if (!atLineStart_ || !head_.empty()) {
        // A last line without its line feed is a line all the same.
        if (atLineStart_) {
            const std::size_t dropped = lineStart(head_);
            if (open_ && !skipping_) onBytes_(std::string_view(head_).substr(dropped));
        }
        if (open_ && !skipping_) onBytes_("\n");
        skipping_ = false;
    }
    head_.clear();
    atLineStart_ = true;
    if (open_) onEnd_();
    open_ = false;
}

bool forEachMessageStream(const std::filesystem::path& mailboxFile, MessageStreamSplitter& splitter) {
    const int fd = ::open(mailboxFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    // A block small enough to be read from the processor's cache right after the copy.
    constexpr std::size_t kBlock = 1 << 18;
    std::unique_ptr<char[]> block(new char[kBlock]);
    bool ok = true;
    while (true) {
        const ssize_t n = ::read(fd, block.get(), kBlock);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        splitter.bytes(std::string_view(block.get(), static_cast<std::size_t>(n)));
    }
    ::close(fd);
    if (!ok) return false;
    splitter.finish();
    return true;
}

}  // namespace VoiceEngine::VoiceMbox
