#pragma once
// The chat-export reader: a workspace export given as a folder or a ZIP
// archive. Archives are screened for entries that would land outside the
// extraction folder and for links, then unpacked into a private temporary
// folder (mode 0700) that is always removed.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VoiceEngine/ImportPipeline.h"

namespace VoiceEngine {

struct VoiceSlackUser {
    std::string id;
    std::string name;
    bool operator==(const VoiceSlackUser&) const = default;
};

namespace VoiceImporter {

inline constexpr std::string_view folderKind = "folder";
inline constexpr std::string_view zipKind = "zip";
inline constexpr std::array<std::string_view, 2> sourceKinds = {folderKind, zipKind};
inline constexpr std::string_view zipSuffix = "zip";
inline constexpr std::string_view permissionAlphabet = "rwxsStT-";
// An archive is extracted only when its listing gives at most this many bytes
// in all, and at most this many times the bytes it packs them into (a chat
// export packs to a tenth or so; a packing far denser is a bomb).
inline constexpr std::uint64_t maxExtractedBytes = std::uint64_t{2} << 30;
inline constexpr std::uint64_t maxExpansion = 200;

// Display name by user id.
using SlackNames = std::map<std::string, std::string>;

std::vector<VoiceSlackUser> slackUsers(const std::filesystem::path& url);
// Both report progress by the day files of the channels read.
ReadResult readSlackExport(const std::filesystem::path& url, const std::optional<std::string>& user,
                           const VoiceImportProgress& progress = {});
ReadResult readSlackDirectory(const std::filesystem::path& root, const std::optional<std::string>& user,
                              const std::filesystem::path& reportedAs, const VoiceImportProgress& progress = {});

// Calls body with the export root: the folder itself, or the root found in
// the archive's extraction folder, which is removed afterwards whatever happens.
void withSlackRoot(const std::filesystem::path& url, const std::function<void(const std::filesystem::path&)>& body);

bool isZip(const std::filesystem::path& url);
std::string sourceKind(const std::filesystem::path& url);
// Throws unsafeArchiveEntry for an absolute path, a drive letter, a ".."
// piece or a symbolic link, and for a listing whose sizes pass maxExtractedBytes
// or maxExpansion (with the listing's summary line); unreadable when the archive
// cannot be listed.
void refuseEscapingEntries(const std::filesystem::path& archive);
bool isSymbolicLinkRow(std::string_view line);
std::filesystem::path exportRoot(const std::filesystem::path& folder);
SlackNames slackNames(const std::filesystem::path& root);
std::string resolveUser(const std::optional<std::string>& user, const SlackNames& names);
// A message time ("ts" as text or number, seconds since 1970) as
// yyyy-MM-dd'T'HH:mm:ss'Z', or "" when it is no finite number.
std::string slackTimestampFromString(std::string_view value);
std::string slackTimestampFromNumber(double value);
std::string unescapeSlack(std::string_view text, const SlackNames& names);

}  // namespace VoiceImporter

}  // namespace VoiceEngine
