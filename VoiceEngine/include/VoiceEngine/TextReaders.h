#pragma once
// Readers of plain text (one row per paragraph) and JSON Lines (one row per line).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VoiceEngine/ImportPipeline.h"

namespace VoiceEngine::VoiceImporter {

// Conversation name of text the user pastes into the Voice window.
inline constexpr std::string_view pastedConversation = "pasted";

// The URL itself when it is not a folder; else the folder's entries with the
// extension (exact), sorted in code-point order of their paths.
std::vector<std::filesystem::path> files(const std::filesystem::path& url, std::string_view extension);

// Every line end of a text file (CR LF, LF or a lone CR) made one line feed.
std::string lineFeeds(std::string text);

// Text files are read as UTF-8 (VoiceImportError::notUTF8 when they are not)
// and split into paragraphs at blank lines, whatever their line ends.
ReadResult readText(const std::filesystem::path& url);
std::vector<VoiceRow> readTextString(std::string_view text, const std::string& conversation);
// One object per line, whatever the line ends.
ReadResult readJSONL(const std::filesystem::path& url, std::optional<VoiceRegister> reg);

// Stripped and lower-cased: blank gives nothing, chat/email/docs that
// register, anything else throws VoiceRegisterError::unknown.
std::optional<VoiceRegister> parseRegister(const std::optional<std::string>& value);

}  // namespace VoiceEngine::VoiceImporter
