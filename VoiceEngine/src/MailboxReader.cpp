#include "VoiceEngine/MailboxReader.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "ImportText.h"
#include "MessageCut.h"
#include "MessageStream.h"
#include "VoiceEngine/MailAddress.h"
#include "VoiceEngine/MailboxFormat.h"
#include "VoiceEngine/Py.h"
#include "common/Unicode.h"

namespace VoiceEngine::VoiceImporter {

namespace fs = std::filesystem;

namespace {

const importing::Pattern& subjectPrefixPattern() {
    static const importing::Pattern p(
        "\\A(?:re|fwd|fw)" + importing::wsClass() + "*:" + importing::wsClass() + "*", true);
    return p;
}

// The sender addresses of messages: each one's first From header parsed,
// stripped and lower-cased. A mailbox's messages come from far fewer senders
// than there are messages, so the address of each From value seen is kept
// (up to a bound on the bytes kept).
class Senders {
public:
    std::string of(const VoiceMbox::Entity& e) {
        const auto from = e.header("From");
        if (!from || from->empty()) return "";
        if (const auto found = known_.find(*from); found != known_.end()) return found->second;
        std::string address = importing::lower(Py::strip(VoiceMailAddress::parseOne(*from)));
        if (from->size() <= kLongestKept) {
            if (keptBytes_ > kKeptBytes) {
                known_.clear();
                keptBytes_ = 0;
            }
            keptBytes_ += from->size() + address.size();
            known_.emplace(*from, address);
        }
        return address;
    }

private:
    static constexpr std::size_t kLongestKept = 512, kKeptBytes = 1 << 20;
    std::unordered_map<std::string, std::string> known_;
    std::size_t keptBytes_ = 0;
};

// Reads the mailbox message by message as its bytes arrive; no message is
// held whole. `onHeaders` answers whether a message's text is wanted; `onEnd`
// learns which part its text came from. The progress counts each message once
// it is handled, with the share of the file's bytes read so far (each
// message's own, its separator line aside), and ends with the whole file once
// it is read.
void readMessages(const fs::path& url, const std::function<void()>& onBegin,
                  const std::function<bool(const VoiceMbox::Entity&)>& onHeaders,
                  const std::function<void(VoiceMbox::TextSource)>& onEnd, VoiceMbox::TextSink& plain,
                  VoiceMbox::TextSink& html, const VoiceImportProgress& progress = {}) {
    const fs::path mailbox = VoiceMbox::file(url);
    std::int64_t messages = 0;
    std::uintmax_t bytes = 0;
    std::error_code unknown;
    const std::uintmax_t size = progress ? fs::file_size(mailbox, unknown) : 0;
    VoiceMbox::MessageReader reader(onHeaders, plain, html);
    VoiceMbox::MessageStreamSplitter splitter(
        [&] {
            onBegin();
            reader.begin();
        },
        [&](std::string_view piece) {
            bytes += piece.size();
            reader.bytes(piece);
        },
        [&] {
            onEnd(reader.end());
            if (!progress) return;
            const double share = unknown || size == 0 ? 0.0 : static_cast<double>(bytes) / static_cast<double>(size);
            progress(++messages, std::min(1.0, share));
        });
    if (!VoiceMbox::forEachMessageStream(mailbox, splitter)) throw VoiceImportError::unreadable(mailbox.string());
    if (progress && messages > 0) progress(messages, 1.0);
}

// A sink that wants nothing: the sender list reads headers alone.
class NoText final : public VoiceMbox::TextSink {
public:
    void text(std::string_view) override {}
    void restart() override {}
    void end() override {}
    bool wantsMore() const override { return false; }
};

}  // namespace

std::string mboxConversation(const std::optional<std::string>& subject) {
    std::string text;
    for (const auto& piece : Py::splitWhitespace(subject.value_or(""))) {
        if (!text.empty()) text.push_back(' ');
        text += piece;
    }
    // A prefix starts with a character that folds to "r" or "f", which no
    // other ASCII character does: UTF-8 text starting with another ASCII
    // character is as it stands.
    const auto noPrefix = [](const std::string& t) {
        return t.empty() ||
               (static_cast<unsigned char>(t[0]) < 0x80 &&
                std::string_view("rRfF").find(t[0]) == std::string_view::npos && Common::isWellFormedUtf8(t));
    };
    while (true) {
        if (noPrefix(text)) return text;
        std::int64_t hits = 0;
        // The pattern is anchored, so at most one match: the leading prefix.
        const std::string next = Py::strip(importing::replaceAll(subjectPrefixPattern(), text, "", &hits));
        if (next == text) return text;
        text = next;
    }
}

// The lines of the cut come from decoded text, which is well-formed UTF-8:
// there, byte prefixes and suffixes are exactly the code-unit ones.
std::optional<std::size_t> replyCut(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view s = importing::stripView(lines[i]);
        if (s == "-----Original Message-----" || s == "Begin forwarded message:") return i;
        if (s.starts_with("> ")) return i;
        if (s.starts_with("On ") &&
            (s.ends_with("wrote:") || (i + 1 < lines.size() && importing::stripView(lines[i + 1]).ends_with("wrote:"))))
            return i;
        if (s.starts_with("From: ")) {
            for (std::size_t j = i + 1; j <= i + 4 && j < lines.size(); ++j) {
                const std::string_view t = importing::stripView(lines[j]);
                if (t.starts_with("Sent:") || t.starts_with("Date:")) return i;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> signatureCut(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "-- " || lines[i] == "--") return i;
        const std::string_view s = importing::stripView(lines[i]);
        if (s == "Sent from my iPhone" || s == "Sent from my iPad" || s == "Get Outlook for iOS") return i;
    }
    return std::nullopt;
}

std::string cutQuotedAndSignature(std::string_view input) {
    MessageCut cut(false);
    cut.text(VoiceMbox::replacementUTF8(input));
    cut.end();
    return cut.takeText();
}

ReadResult readMbox(const fs::path& url, const std::optional<std::string>& user, const VoiceImportProgress& progress) {
    if (!user || Py::strip(*user).empty())
        throw VoiceImportError::unresolvedUser("the mbox reader needs your email address, pass a user");
    const std::string own = importing::lower(Py::strip(*user));
    ReadResult result;
    auto& audit = result.audit;
    // The text of the user's messages only: the others are passed over once
    // their headers are read.
    MessageCut plain, html;
    std::optional<VoiceMbox::Entity> head;
    const auto begin = [&] {
        ++audit.messagesSeen;
        head.reset();
        plain.reset();
        html.reset();
    };
    Senders addresses;
    const auto headers = [&](const VoiceMbox::Entity& h) {
        if (addresses.of(h) != own) {
            ++audit.otherAuthors;
            return false;
        }
        head = h;
        return true;
    };
    const auto end = [&](VoiceMbox::TextSource source) {
        if (!head) return;
        if (source == VoiceMbox::TextSource::none) {
            ++audit.noTextPart;
            return;
        }
        MessageCut& cut = source == VoiceMbox::TextSource::plain ? plain : html;
        if (cut.blank()) {
            ++audit.emptyAfterCut;
            return;
        }
        if (!cut.whole()) {
            // More words than any row may hold: the drop the filters would make.
            ++result.prejudged.read;
            if (!isEnglish(cut.words(), cut.stopWords())) ++result.prejudged.languageDropped;
            else ++result.prejudged.lengthDropped;
            return;
        }
        VoiceRow row;
        row.ts = VoiceMbox::timestamp(head->header("Date"));
        row.text = cut.takeText();
        row.source = "mbox";
        row.conversation = mboxConversation(VoiceMbox::decodedHeader(head->header("Subject")));
        result.rows.push_back(std::move(row));
    };
    readMessages(url, begin, headers, end, plain, html, progress);
    audit.read = static_cast<std::int64_t>(result.rows.size()) + result.prejudged.read;
    if (audit.read == 0) throw VoiceImportError::noMessagesForUser(*user, own);
    return result;
}

std::vector<VoiceMboxSender> mboxSenders(const fs::path& url, const VoiceImportProgress& progress) {
    std::map<std::string, std::int64_t> counts;
    NoText none;
    Senders addresses;
    readMessages(
        url, [] {},
        [&](const VoiceMbox::Entity& h) {
            const std::string address = addresses.of(h);
            if (!address.empty()) ++counts[address];
            return false;
        },
        [](VoiceMbox::TextSource) {}, none, none, progress);
    std::vector<VoiceMboxSender> senders;
    for (const auto& [address, n] : counts) senders.push_back({address, n});
    std::stable_sort(senders.begin(), senders.end(), [](const VoiceMboxSender& a, const VoiceMboxSender& b) {
        if (a.messages != b.messages) return a.messages > b.messages;
        return pyLess(a.address, b.address);
    });
    return senders;
}

}  // namespace VoiceEngine::VoiceImporter
