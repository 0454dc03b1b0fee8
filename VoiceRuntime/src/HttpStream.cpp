/*
 * Parses an HTTP/1.1 response incrementally and builds the request head. feed() appends bytes to
 * one buffer and may move from head to body in the same call. parseBody hands decoded body to
 * onBody and erases what it consumed. The framing picked from the head decides how the end is
 * found: chunked ends at the empty trailer line, sized when remaining_ reaches zero, and
 * untilClose only through endOfStream(). done and failed are final, and any later bytes are
 * ignored.
 */
#include "HttpStream.h"

#include <algorithm>
#include <charconv>

namespace VoiceRuntime {
namespace {

// A head, and the trailer after a chunked body, at most this long whatever the
// pieces the bytes arrive in; a chunk-size line, at most maxChunkLine.
constexpr std::size_t maxHeadBytes = 64 * 1024;
constexpr std::size_t maxChunkLine = 4 * 1024;

// Folds only ASCII A to Z, byte by byte, so header names compare the same whatever the locale.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return out;
}

// Also drops a trailing CR, which a line cut at a bare LF would keep.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Whether the last of a Transfer-Encoding's comma-separated codings is
// "chunked" (in any case): only then is the body framed in chunks.
bool endsWithChunked(std::string_view value) {
    // For example, "gzip, chunked" gives true, while "chunked, gzip" gives false.
    const auto comma = value.rfind(',');
    return lower(trim(comma == std::string_view::npos ? value : value.substr(comma + 1))) == "chunked";
}

}  // namespace

QByteArray HttpResponseParser::requestHead(const QByteArray& method, const QByteArray& target, const QByteArray& host,
                                           qsizetype bodyLength, bool hasBody) {
    // Connection: close asks the server to close after one answer, which is how an untilClose body
    // reaches its end.
    QByteArray head = method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\nAccept: application/json\r\n";
    if (hasBody) {
        head += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(bodyLength) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    return head;
}

HttpResponseParser::State HttpResponseParser::feed(std::string_view bytes,
                                                   const std::function<void(std::string_view)>& onBody) {
    // Once done or failed, further bytes are neither buffered nor decoded.
    if (state_ == State::done || state_ == State::failed) {
        return state_;
    }
    buffer_.append(bytes);
    if (state_ == State::head) {
        // A head completed in this call falls straight through to body parsing, so body bytes that
        // arrived with it are decoded now rather than on the next feed.
        state_ = parseHead();
    }
    if (state_ == State::body) {
        state_ = parseBody(onBody);
    }
    return state_;
}

HttpResponseParser::State HttpResponseParser::endOfStream() {
    // Only a body framed by the connection's end can complete here. A missing head, a short sized
    // body or an unfinished chunked body fails.
    if (state_ == State::body && framing_ == Framing::untilClose) {
        state_ = State::done;
    } else if (state_ != State::done) {
        state_ = State::failed;
    }
    return state_;
}

HttpResponseParser::State HttpResponseParser::parseHead() {
    for (;;) {
        const auto end = buffer_.find("\r\n\r\n");
        if (end == std::string::npos) {
            // Until the blank line arrives, the partial head may grow to maxHeadBytes.
            return buffer_.size() > maxHeadBytes ? State::failed : State::head;
        }
        // end + 4 counts the blank line itself, so a head of exactly maxHeadBytes including its
        // CRLFCRLF is still accepted.
        if (end + 4 > maxHeadBytes) {
            return State::failed;
        }
        const std::string_view head(buffer_.data(), end);
        const auto firstEnd = head.find("\r\n");
        const std::string_view statusLine = head.substr(0, firstEnd);
        // "HTTP/1.1 200 OK": three digits, then the end of the line or a space.
        if (statusLine.size() < 12 || statusLine.substr(0, 7) != "HTTP/1." || statusLine[8] != ' ' ||
            (statusLine.size() > 12 && statusLine[12] != ' ')) {
            return State::failed;
        }
        int status = 0;
        // The minor version at position 7 is not checked. All three digits must parse, so "20x"
        // fails because ptr stops short.
        const auto digits = statusLine.substr(9, 3);
        const auto [ptr, error] = std::from_chars(digits.data(), digits.data() + digits.size(), status);
        // A leading zero such as "099" parses to 99 and fails the lower bound.
        if (error != std::errc() || ptr != digits.data() + 3 || status < 100 || status > 999) {
            return State::failed;
        }
        bool chunked = false;
        bool transferCoded = false;
        std::optional<std::uint64_t> length;
        // A head that is only a status line leaves lineStart at head.size(), so no header line is
        // read.
        std::size_t lineStart = firstEnd == std::string_view::npos ? head.size() : firstEnd + 2;
        while (lineStart < head.size()) {
            auto lineEnd = head.find("\r\n", lineStart);
            if (lineEnd == std::string_view::npos) {
                lineEnd = head.size();
            }
            const std::string_view line = head.substr(lineStart, lineEnd - lineStart);
            lineStart = lineEnd + 2;
            const auto colon = line.find(':');
            // Header lines without a colon are skipped, not failed.
            if (colon == std::string_view::npos) {
                continue;
            }
            const std::string name = lower(trim(line.substr(0, colon)));
            const std::string_view value = trim(line.substr(colon + 1));
            if (name == "transfer-encoding") {
                // With repeated headers, the last Transfer-Encoding or Content-Length wins.
                // transferCoded stays true once any coding was seen.
                transferCoded = true;
                chunked = endsWithChunked(value);
            } else if (name == "content-length") {
                std::uint64_t n = 0;
                const auto [p, e] = std::from_chars(value.data(), value.data() + value.size(), n);
                // An empty value, a sign or any byte that is not a digit fails the whole answer.
                if (e != std::errc() || p != value.data() + value.size()) {
                    return State::failed;
                }
                length = n;
            }
        }
        // The head is dropped before the 1xx check, so after an interim answer the loop looks for
        // the next head in what remains.
        buffer_.erase(0, end + 4);
        if (status < 200) {
            continue;  // an interim answer; the real one follows
        }
        status_ = status;
        // A body with a transfer coding other than chunked runs to the end of the
        // connection, whatever length is given beside it.
        if (chunked) {
            framing_ = Framing::chunked;
        } else if (length && !transferCoded) {
            framing_ = Framing::sized;
            remaining_ = *length;
        } else if (status == 204 || status == 304) {
            framing_ = Framing::sized;
            remaining_ = 0;
        } else {
            framing_ = Framing::untilClose;
        }
        return State::body;
    }
}

HttpResponseParser::State HttpResponseParser::parseBody(const std::function<void(std::string_view)>& onBody) {
    switch (framing_) {
    case Framing::untilClose:
        // All buffered bytes are body. The state stays body until endOfStream().
        if (!buffer_.empty()) {
            onBody(buffer_);
            buffer_.clear();
        }
        return State::body;
    case Framing::sized: {
        // Example: with remaining_ 10 and 25 bytes buffered, 10 are passed on, 15 are dropped and
        // the state becomes done.
        const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, buffer_.size()));
        if (take > 0) {
            onBody(std::string_view(buffer_).substr(0, take));
            remaining_ -= take;
        }
        buffer_.clear();  // bytes past the body are ignored
        return remaining_ == 0 ? State::done : State::body;
    }
    case Framing::chunked:
        break;
    }
    // pos walks the buffer across steps and consumed bytes are erased once at the end. A step
    // short of bytes breaks out and resumes from chunkState_ on the next feed.
    std::size_t pos = 0;
    State result = State::body;
    for (;;) {
        if (chunkState_ == ChunkState::size) {
            const auto end = buffer_.find("\r\n", pos);
            if (end == std::string::npos) {
                // A size line still without CRLF may be at most maxChunkLine bytes, counted from
                // pos.
                if (buffer_.size() - pos > maxChunkLine) {
                    result = State::failed;
                }
                break;
            }
            std::string_view line(buffer_.data() + pos, end - pos);
            // Chunk extensions after ';' are dropped. The size is hex, so "1A" means 26 bytes.
            line = line.substr(0, line.find(';'));
            line = trim(line);
            std::uint64_t size = 0;
            const auto [p, e] = std::from_chars(line.data(), line.data() + line.size(), size, 16);
            // An empty line, bytes that are not hex, or a size past 64 bits fails the answer.
            if (line.empty() || e != std::errc() || p != line.data() + line.size()) {
                result = State::failed;
                break;
            }
            pos = end + 2;
            remaining_ = size;
            // A zero-size chunk is the last one and is followed by trailer lines instead of data.
            chunkState_ = size == 0 ? ChunkState::trailer : ChunkState::data;
        } else if (chunkState_ == ChunkState::data) {
            const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, buffer_.size() - pos));
            if (take > 0) {
                onBody(std::string_view(buffer_).substr(pos, take));
                pos += take;
                remaining_ -= take;
            }
            // Data cut off by the end of the buffer continues on the next feed.
            if (remaining_ > 0) {
                break;
            }
            chunkState_ = ChunkState::dataEnd;
        } else if (chunkState_ == ChunkState::dataEnd) {
            // The CRLF that closes a chunk's data may arrive split, so the parser waits for both
            // bytes.
            if (buffer_.size() - pos < 2) {
                break;
            }
            if (buffer_.compare(pos, 2, "\r\n") != 0) {
                result = State::failed;
                break;
            }
            pos += 2;
            chunkState_ = ChunkState::size;
        } else {  // trailer: header lines up to an empty one, as long as a head may be
            const auto end = buffer_.find("\r\n", pos);
            // Counts the trailer read in earlier feeds plus this line, or the unfinished rest,
            // against maxHeadBytes.
            if (trailerBytes_ + (end == std::string::npos ? buffer_.size() : end + 2) - pos > maxHeadBytes) {
                result = State::failed;
                break;
            }
            if (end == std::string::npos) {
                break;
            }
            // An empty line ends the trailer and the whole body. Trailer headers are not kept.
            const bool empty = end == pos;
            trailerBytes_ += end + 2 - pos;
            pos = end + 2;
            if (empty) {
                result = State::done;
                break;
            }
        }
    }
    buffer_.erase(0, pos);
    return result;
}

}  // namespace VoiceRuntime
