#pragma once
// The four redaction patterns of the import as linear scans over UTF-8, each
// finding exactly the matches of its pattern (a differential test holds them
// to the ICU patterns). A scan needs no backtracking stack, so it cannot stop
// part way through a long run the way a pattern matcher can.

#include <cstddef>
#include <string_view>
#include <vector>

namespace VoiceEngine::redaction {

// A match as byte offsets; `groupEnd` is where the URL pattern's first group
// (the link up to its "?") ends, and equals `end` for the others.
struct Match {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t groupEnd = 0;
    bool operator==(const Match&) const = default;
};

// ((?:https?://|www\.)[^Q?]*)\?([^Q]+), Q the whitespace set and < > " '.
std::vector<Match> urlQueries(std::string_view text);
// (?<![A-Za-z0-9_-])(?:one of the token prefixes)[A-Za-z0-9_-]{8,}
std::vector<Match> tokens(std::string_view text);
// (?<![A-Za-z0-9+/=])[A-Za-z0-9+/]{32,}={0,2}(?![A-Za-z0-9+/=])
std::vector<Match> keys(std::string_view text);
// [A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,}
std::vector<Match> emails(std::string_view text);

}  // namespace VoiceEngine::redaction
