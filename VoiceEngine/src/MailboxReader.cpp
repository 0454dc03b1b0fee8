#include "VoiceEngine/MailboxReader.h"

#include <algorithm>
#include <map>

#include "ImportText.h"
#include "VoiceEngine/MailAddress.h"
#include "VoiceEngine/MailboxFormat.h"
#include "VoiceEngine/Py.h"

namespace VoiceEngine::VoiceImporter {

namespace fs = std::filesystem;

namespace {

const importing::Pattern& subjectPrefixPattern() {
    static const importing::Pattern p(
        "\\A(?:re|fwd|fw)" + importing::wsClass() + "*:" + importing::wsClass() + "*", true);
    return p;
}

// The sender address of a message: its first From header parsed, stripped and lower-cased.
std::string senderOf(const VoiceMbox::Entity& e) {
    const auto from = e.header("From");
    if (!from || from->empty()) return "";
    return importing::lower(Py::strip(VoiceMailAddress::parseOne(*from)));
}

// Reads the mailbox message by message; the file is never held whole.
void readMessages(const fs::path& url, const std::function<void(std::string&&)>& onMessage) {
    const fs::path mailbox = VoiceMbox::file(url);
    if (!VoiceMbox::forEachMessage(mailbox, onMessage)) throw VoiceImportError::unreadable(mailbox.string());
}

}  // namespace

std::string mboxConversation(const std::optional<std::string>& subject) {
    std::string text;
    for (const auto& piece : Py::splitWhitespace(subject.value_or(""))) {
        if (!text.empty()) text.push_back(' ');
        text += piece;
    }
    while (true) {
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
    // Ill-formed input is made well-formed first (each bad sequence a U+FFFD).
    const std::string wellFormed = VoiceMbox::replacementUTF8(input);
    std::string text;
    text.reserve(wellFormed.size());
    for (std::size_t i = 0; i < wellFormed.size(); ++i) {
        if (wellFormed[i] == '\r') {
            text.push_back('\n');
            if (i + 1 < wellFormed.size() && wellFormed[i + 1] == '\n') ++i;
        } else {
            text.push_back(wellFormed[i]);
        }
    }
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (true) {
        const std::size_t lf = text.find('\n', pos);
        lines.push_back(text.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos));
        if (lf == std::string::npos) break;
        pos = lf + 1;
    }
    if (auto cut = replyCut(lines)) lines.resize(*cut);
    if (auto cut = signatureCut(lines)) lines.resize(*cut);
    std::size_t first = 0, last = lines.size();
    while (first < last && importing::stripView(lines[first]).empty()) ++first;
    while (last > first && importing::stripView(lines[last - 1]).empty()) --last;
    std::string out;
    for (std::size_t i = first; i < last; ++i) {
        if (i > first) out.push_back('\n');
        out += lines[i];
    }
    return out;
}

ReadResult readMbox(const fs::path& url, const std::optional<std::string>& user) {
    if (!user || Py::strip(*user).empty())
        throw VoiceImportError::unresolvedUser("the mbox reader needs your email address, pass a user");
    const std::string own = importing::lower(Py::strip(*user));
    ReadResult result;
    auto& audit = result.audit;
    readMessages(url, [&](std::string&& message) {
        ++audit.messagesSeen;
        // Headers first; the body is split and decoded only for the user's own messages.
        const VoiceMbox::Entity head = VoiceMbox::parseHeaders(message);
        if (senderOf(head) != own) {
            ++audit.otherAuthors;
            return;
        }
        const VoiceMbox::Entity entity = VoiceMbox::parse(message);
        const auto text = VoiceMbox::body(entity);
        if (!text) {
            ++audit.noTextPart;
            return;
        }
        std::string cut = cutQuotedAndSignature(*text);
        if (Py::strip(cut).empty()) {
            ++audit.emptyAfterCut;
            return;
        }
        VoiceRow row;
        row.ts = VoiceMbox::timestamp(entity.header("Date"));
        row.text = std::move(cut);
        row.source = "mbox";
        row.conversation = mboxConversation(VoiceMbox::decodedHeader(entity.header("Subject")));
        result.rows.push_back(std::move(row));
    });
    audit.read = static_cast<std::int64_t>(result.rows.size());
    if (result.rows.empty()) throw VoiceImportError::noMessagesForUser(*user, own);
    return result;
}

std::vector<VoiceMboxSender> mboxSenders(const fs::path& url) {
    std::map<std::string, std::int64_t> counts;
    readMessages(url, [&](std::string&& message) {
        const std::string address = senderOf(VoiceMbox::parseHeaders(message));
        if (!address.empty()) ++counts[address];
    });
    std::vector<VoiceMboxSender> senders;
    for (const auto& [address, n] : counts) senders.push_back({address, n});
    std::stable_sort(senders.begin(), senders.end(), [](const VoiceMboxSender& a, const VoiceMboxSender& b) {
        if (a.messages != b.messages) return a.messages > b.messages;
        return pyLess(a.address, b.address);
    });
    return senders;
}

}  // namespace VoiceEngine::VoiceImporter
