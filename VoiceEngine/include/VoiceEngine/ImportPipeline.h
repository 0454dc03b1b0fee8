#pragma once
// The import pipeline: the constants of the corpus, the dispatch from an
// import format to its reader, and the filter chain every imported message
// passes (language, length, pasted output, image tags, duplicates, redaction).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "VoiceEngine/CorpusStore.h"
#include "VoiceEngine/ImportTypes.h"

namespace VoiceEngine::VoiceImporter {

inline constexpr std::int64_t schemaVersion = 1;
inline constexpr std::int64_t readyMessages = 60;
inline constexpr std::int64_t readyWords = 2000;
inline constexpr std::int64_t minWords = 8;
inline constexpr std::int64_t maxWords = 600;
inline constexpr std::int64_t dedupePrefix = 80;
inline constexpr double englishShare = 0.15;
inline constexpr std::int64_t englishShortMessage = 8;
inline constexpr std::string_view corpusName = "corpus.jsonl";
inline constexpr std::string_view metaName = "corpus.meta.json";
inline constexpr VoiceRegister registerFallback = VoiceRegister::chat;

// Known source names and their registers, in table order.
const std::vector<std::pair<std::string, VoiceRegister>>& registerBySource();
// The 200 stop words of the language test, in order, and their set.
const std::vector<std::string>& stopwords();
const std::unordered_set<std::string>& stopwordSet();
// U+25B6, U+2718, "{\"", "errorCode".
const std::vector<std::string>& pastedOutputMarkers();
// ("url_query", "[REDACTED-QUERY]"), ("token", ...), ("key", ...), ("email", ...).
const std::vector<std::pair<std::string, std::string>>& placeholders();
// The access-token prefixes the token redaction looks for.
const std::vector<std::string>& tokenPrefixes();

struct ReadResult {
    std::vector<VoiceRow> rows;
    VoiceReaderAudit audit;
    // Messages the reader read but gave no row for, because their text holds
    // more words than any row may: counted in `read` and in the language or
    // length drop they would have met in filterRows (the mailbox reader's only).
    VoiceFilterCounts prejudged;
};

// The reader of the format, then stamp(rows, reg). read drops the audit.
// The mailbox and chat-export readers report their progress; the others,
// quick by nature, do not.
std::vector<VoiceRow> read(const std::filesystem::path& path, VoiceImportFormat format,
                           const std::optional<std::string>& user, std::optional<VoiceRegister> reg);
ReadResult readWithAudit(const std::filesystem::path& path, VoiceImportFormat format,
                         const std::optional<std::string>& user, std::optional<VoiceRegister> reg,
                         const VoiceImportProgress& progress = {});

// Every row with its register set: the given one, else its own, else its source's.
std::vector<VoiceRow> stamp(std::vector<VoiceRow> rows, std::optional<VoiceRegister> reg);
// The row's register, or the one its source implies.
VoiceRegister registerOf(const VoiceRow& row);
// The register of a source name (stripped, lower-cased), chat when unknown.
VoiceRegister registerForSource(const std::optional<std::string>& source);

struct FilterResult {
    std::vector<VoiceRow> kept;
    VoiceImportReport report;
};
// The filter chain over the rows, in order. `seen` holds keys already in the
// corpus; a given register overrides every kept row's register.
FilterResult filterRows(const std::vector<VoiceRow>& rows, const std::vector<std::string>& ownEmail,
                        const VoiceKeySet* seen = nullptr, std::optional<VoiceRegister> reg = std::nullopt);
// The same, taking the rows' texts over: a kept row's text is never copied.
FilterResult filterRows(std::vector<VoiceRow>&& rows, const std::vector<std::string>& ownEmail,
                        const VoiceKeySet* seen = nullptr, std::optional<VoiceRegister> reg = std::nullopt);

// The number of matches of the shared word pattern (VoiceStats::wordRegex).
std::int64_t wordCount(std::string_view text);
bool isEnglish(std::string_view text);
// The language test on a text's counts: its words and how many are stop words.
bool isEnglish(std::int64_t words, std::int64_t stopWords);
// Whether a word, lower-cased, is one of the stop words.
bool isStopWord(std::string_view lowered);
bool isPastedToolOutput(std::string_view text);
// Image tags removed, then stripped.
std::string scrub(std::string_view text);
// The de-duplication key: think blocks and image tags removed, whitespace
// collapsed, stripped, case-folded, the first 80 code points. Keys compare
// under canonical equivalence.
std::string dedupeKey(std::string_view text);

struct RedactResult {
    std::string text;
    VoiceRedactionCounts hits;
};
RedactResult redact(std::string_view text, const std::vector<std::string>& ownEmail);

bool isReady(std::int64_t messages, std::int64_t words);

// Runs an executable (no shell) with the arguments and returns its standard
// output decoded as UTF-8; throws `failure` when it cannot start or exits
// with a status other than 0. Standard error goes to the null device.
std::string run(const std::string& executable, const std::vector<std::string>& arguments,
                const VoiceImportError& failure);

}  // namespace VoiceEngine::VoiceImporter
