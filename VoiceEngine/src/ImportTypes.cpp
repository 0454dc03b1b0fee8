/*
 * Maps the import-format and register enums to and from their raw text names, and builds the
 * message text of import errors. Parsing is a linear search comparing each enumerator's rawValue
 * with the input, so names and parsing cannot drift apart; unknown text yields nullopt, and
 * voiceRegisterParsing throws VoiceRegisterError::unknown instead.
 */
#include "VoiceEngine/ImportTypes.h"

namespace VoiceEngine {

std::string_view rawValue(VoiceImportFormat format) {
    switch (format) {
    case VoiceImportFormat::slackExport: return "slack-export";
    case VoiceImportFormat::mbox: return "mbox";
    case VoiceImportFormat::text: return "text";
    case VoiceImportFormat::jsonl: return "jsonl";
    }
    // A value outside the listed enumerators has no name.
    return "";
}

// The search covers exactly the members of allVoiceImportFormats, in that order.
std::optional<VoiceImportFormat> voiceImportFormat(std::string_view raw) {
    for (auto f : allVoiceImportFormats)
        if (rawValue(f) == raw) return f;
    return std::nullopt;
}

std::string_view rawValue(VoiceRegister reg) {
    switch (reg) {
    case VoiceRegister::chat: return "chat";
    case VoiceRegister::email: return "email";
    case VoiceRegister::docs: return "docs";
    }
    return "";
}

std::optional<VoiceRegister> voiceRegister(std::string_view raw) {
    for (auto r : allVoiceRegisters)
        if (rawValue(r) == raw) return r;
    return std::nullopt;
}

VoiceRegister voiceRegisterParsing(std::string_view text) {
    if (auto r = voiceRegister(text)) return *r;
    throw VoiceRegisterError::unknown(std::string(text));
}

namespace {
const char* caseName(VoiceImportError::Case c) {
    switch (c) {
    case VoiceImportError::Case::unresolvedUser: return "unresolvedUser";
    case VoiceImportError::Case::notADirectory: return "notADirectory";
    case VoiceImportError::Case::notAMailbox: return "notAMailbox";
    case VoiceImportError::Case::unsafeArchiveEntry: return "unsafeArchiveEntry";
    case VoiceImportError::Case::noMessagesForUser: return "noMessagesForUser";
    case VoiceImportError::Case::unreadable: return "unreadable";
    case VoiceImportError::Case::notUTF8: return "notUTF8";
    }
    return "";
}
}  // namespace

VoiceImportError::VoiceImportError(Case c, std::string first, std::string second)
    : case_(c), first_(std::move(first)), second_(std::move(second)) {
    // Example: Case::unreadable with "notes.txt" and no second value gives
    // "unreadable(notes.txt)". When a second value is present, it follows after ", ".
    what_ = std::string(caseName(c)) + "(" + first_ + (second_.empty() ? "" : ", " + second_) + ")";
}

}  // namespace VoiceEngine
