#pragma once
// The corpus of the user's own writing on disk: corpus.jsonl (one row per
// line) and corpus.meta.json (its summary), both with fixed formatting and
// written atomically. They hold the user's own writing: the folder is the
// user's alone (0700) and so is every file in it (0600), a folder made
// earlier with wider modes being tightened when the store writes into it. The
// store keeps no state between calls.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "VoiceEngine/ImportTypes.h"
#include "VoiceEngine/PyJSON.h"

namespace VoiceEngine {

struct VoiceSourceCount {
    std::string name;
    std::int64_t messages = 0;
    std::int64_t words = 0;

    bool operator==(const VoiceSourceCount&) const = default;
};

struct VoiceRegisterCount {
    VoiceRegister register_ = VoiceRegister::chat;
    std::int64_t messages = 0;
    std::int64_t words = 0;
    bool ready = false;

    bool operator==(const VoiceRegisterCount&) const = default;
};

struct VoiceCorpusMeta {
    std::int64_t version = 1;
    std::string created;
    std::int64_t messages = 0;
    std::int64_t words = 0;
    std::vector<VoiceSourceCount> sources;
    std::vector<VoiceRegisterCount> registers;
    VoiceReaderAudit reader;
    VoiceFilterCounts filters;
    std::int64_t imageTagScrubbed = 0;
    VoiceRedactionCounts redactions;
    std::int64_t thresholdMessages = 60;
    std::int64_t thresholdWords = 2000;
    bool ready = false;

    bool operator==(const VoiceCorpusMeta&) const = default;
};

// De-duplication keys (see VoiceImporter::dedupeKey).
using VoiceKeySet = std::unordered_set<std::string>;

class VoiceCorpusStore {
public:
    explicit VoiceCorpusStore(std::filesystem::path directory);

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path corpusURL() const;
    std::filesystem::path metaURL() const;

    // Every stored row in file order, each with a register; none without a file.
    // Throws VoiceImportError::unreadable or VoiceRegisterError.
    std::vector<VoiceRow> load() const;
    std::vector<VoiceRow> load(std::optional<VoiceRegister> reg) const;
    // The summary, or nothing when there is no summary file.
    // Throws VoiceImportError::unreadable or VoiceRegisterError.
    std::optional<VoiceCorpusMeta> loadMeta() const;
    // The de-duplication keys of the stored rows.
    VoiceKeySet existingKeys() const;

    // Writes (or appends to) the corpus and rewrites its summary.
    VoiceCorpusMeta store(const std::vector<VoiceRow>& rows, const std::optional<VoiceImportReport>& report,
                          bool appending, const std::optional<std::string>& now = std::nullopt,
                          std::optional<VoiceRegister> reg = std::nullopt) const;
    VoiceCorpusMeta write(const std::vector<VoiceRow>& rows, const std::optional<VoiceImportReport>& report,
                          const std::optional<std::string>& now = std::nullopt,
                          std::optional<VoiceRegister> reg = std::nullopt) const {
        return store(rows, report, false, now, reg);
    }
    VoiceCorpusMeta append(const std::vector<VoiceRow>& rows, const std::optional<VoiceImportReport>& report,
                           const std::optional<std::string>& now = std::nullopt,
                           std::optional<VoiceRegister> reg = std::nullopt) const {
        return store(rows, report, true, now, reg);
    }

    // Deletes corpus.jsonl, then corpus.meta.json; throws the first failure.
    void forget() const;

    struct ImportResult {
        VoiceCorpusMeta meta;
        VoiceImportReport report;
    };
    // One whole import: read, stamp, filter and redact, store. The progress
    // is the reader's (see VoiceImporter::readWithAudit).
    ImportResult importMessages(const std::filesystem::path& from, VoiceImportFormat format,
                                const std::optional<std::string>& user, const std::vector<std::string>& ownEmail,
                                bool appending, const std::optional<std::string>& now = std::nullopt,
                                std::optional<VoiceRegister> reg = std::nullopt,
                                const VoiceImportProgress& progress = {}) const;

    // The corpus.jsonl line of one row, without its line feed.
    static std::string line(const VoiceRow& row);
    // The whole text of corpus.meta.json, final line feed included.
    static std::string metaText(const VoiceCorpusMeta& meta);
    static PyJSON::Object readerBlock(const VoiceReaderAudit& audit);
    // The current time, "yyyy-MM-dd'T'HH:mm:ss'Z'" in UTC.
    static std::string stamp();
    static std::string progressLine(const VoiceCorpusMeta& meta);

private:
    std::filesystem::path directory_;
};

}  // namespace VoiceEngine
