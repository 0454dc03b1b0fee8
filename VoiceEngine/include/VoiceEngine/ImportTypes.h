#pragma once
// The values that the corpus readers, the import pipeline and the corpus store
// exchange: formats, registers, rows, audits, counters, reports and errors.

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace VoiceEngine {

enum class VoiceImportFormat { slackExport, mbox, text, jsonl };
inline constexpr std::array<VoiceImportFormat, 4> allVoiceImportFormats = {
    VoiceImportFormat::slackExport, VoiceImportFormat::mbox, VoiceImportFormat::text, VoiceImportFormat::jsonl};
// "slack-export", "mbox", "text", "jsonl".
std::string_view rawValue(VoiceImportFormat format);
// Exact match of the raw value; anything else gives nothing.
std::optional<VoiceImportFormat> voiceImportFormat(std::string_view rawValue);

enum class VoiceRegister { chat, email, docs };
inline constexpr std::array<VoiceRegister, 3> allVoiceRegisters = {VoiceRegister::chat, VoiceRegister::email,
                                                                   VoiceRegister::docs};
// "chat", "email", "docs".
std::string_view rawValue(VoiceRegister reg);
// Exact match of the raw value; anything else gives nothing.
std::optional<VoiceRegister> voiceRegister(std::string_view rawValue);

// A text that names no register.
class VoiceRegisterError : public std::exception {
public:
    static VoiceRegisterError unknown(std::string text) { return VoiceRegisterError(std::move(text)); }
    const std::string& text() const { return text_; }
    const char* what() const noexcept override { return what_.c_str(); }
    bool operator==(const VoiceRegisterError& o) const { return text_ == o.text_; }

private:
    explicit VoiceRegisterError(std::string text) : text_(std::move(text)), what_("unknown register: " + text_) {}
    std::string text_;
    std::string what_;
};

// Exact match (no trimming, no case change); throws VoiceRegisterError::unknown(text).
VoiceRegister voiceRegisterParsing(std::string_view text);

// How far a reader has come: the messages read so far (the user's and
// everybody else's) and the share of the source gone through, 0 to 1. Called
// on the reader's thread after each message or file: a caller that shows it
// limits the rate itself.
using VoiceImportProgress = std::function<void(std::int64_t messagesRead, double fraction)>;

// One imported message.
struct VoiceRow {
    std::string ts;
    std::int64_t words = 0;
    std::string text;
    std::string source;
    std::optional<std::string> conversation;
    std::optional<VoiceRegister> register_;

    bool operator==(const VoiceRow&) const = default;
};

// What a reader saw.
struct VoiceReaderAudit {
    std::int64_t messagesSeen = 0;
    std::int64_t subtypes = 0;
    std::int64_t otherAuthors = 0;
    std::int64_t read = 0;
    std::int64_t noTextPart = 0;
    std::int64_t emptyAfterCut = 0;
    std::string sourceKind;

    bool operator==(const VoiceReaderAudit&) const = default;
};

struct VoiceFilterCounts {
    std::int64_t read = 0;
    std::int64_t languageDropped = 0;
    std::int64_t lengthDropped = 0;
    std::int64_t leadingBraceDropped = 0;
    std::int64_t pastedOutputDropped = 0;
    std::int64_t duplicateDropped = 0;
    std::int64_t kept = 0;

    bool operator==(const VoiceFilterCounts&) const = default;
};

struct VoiceRedactionCounts {
    std::int64_t urlQuery = 0;
    std::int64_t token = 0;
    std::int64_t key = 0;
    std::int64_t email = 0;

    bool operator==(const VoiceRedactionCounts&) const = default;
};

struct VoiceImportReport {
    VoiceFilterCounts filters;
    std::int64_t imageTagScrubbed = 0;
    VoiceRedactionCounts redactions;
    VoiceReaderAudit reader;

    bool operator==(const VoiceImportReport&) const = default;
};

// The error of every reader. It carries no text meant for the user.
class VoiceImportError : public std::exception {
public:
    enum class Case {
        unresolvedUser,
        notADirectory,
        notAMailbox,
        unsafeArchiveEntry,
        noMessagesForUser,
        unreadable,
        notUTF8,
    };

    static VoiceImportError unresolvedUser(std::string message) {
        return VoiceImportError(Case::unresolvedUser, std::move(message));
    }
    static VoiceImportError notADirectory(std::string path) {
        return VoiceImportError(Case::notADirectory, std::move(path));
    }
    static VoiceImportError notAMailbox(std::string path) { return VoiceImportError(Case::notAMailbox, std::move(path)); }
    static VoiceImportError unsafeArchiveEntry(std::string archive, std::string entry) {
        return VoiceImportError(Case::unsafeArchiveEntry, std::move(archive), std::move(entry));
    }
    static VoiceImportError noMessagesForUser(std::string user, std::string resolved) {
        return VoiceImportError(Case::noMessagesForUser, std::move(user), std::move(resolved));
    }
    static VoiceImportError unreadable(std::string path) { return VoiceImportError(Case::unreadable, std::move(path)); }
    // A text file whose bytes are not UTF-8.
    static VoiceImportError notUTF8(std::string path) { return VoiceImportError(Case::notUTF8, std::move(path)); }

    Case which() const { return case_; }
    // The payload: the message (unresolvedUser), the path (notADirectory,
    // notAMailbox, unreadable, notUTF8), the archive (unsafeArchiveEntry) or the user
    // as passed in (noMessagesForUser).
    const std::string& first() const { return first_; }
    // The entry (unsafeArchiveEntry) or the resolved id or address
    // (noMessagesForUser); empty for the other cases.
    const std::string& second() const { return second_; }

    const char* what() const noexcept override { return what_.c_str(); }
    bool operator==(const VoiceImportError& o) const {
        return case_ == o.case_ && first_ == o.first_ && second_ == o.second_;
    }

private:
    VoiceImportError(Case c, std::string first, std::string second = {});
    Case case_;
    std::string first_;
    std::string second_;
    std::string what_;
};

}  // namespace VoiceEngine
