#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "documents/Documents.h"

#include "engine/Model.h"

namespace ParvelleDocuments {
// cleanDocxPartText with the rewritten XML written to `xmlOut` (appended) instead of the pass.
PartTextPass cleanDocxPartText(std::string_view xml, const ParvelleEngine::CleanOptions& options,
                               std::vector<std::uint8_t>& xmlOut);
// The same, with the rewritten XML packed as it is written.
PartTextPass cleanDocxPartText(std::string_view xml, const ParvelleEngine::CleanOptions& options, DeflateStream& xmlOut);
// cleanDocxPartText without the XML for an analysis, where a part's cleaned text
// is its text: the cleaned text is appended to `cleanedOut` and the pass's
// cleanedText is a copy of its text.
PartTextPass cleanDocxPartTextInto(std::string_view xml, const ParvelleEngine::CleanOptions& options, std::string& cleanedOut);
// The rewrite of one entry, recorded in `out` (all but out.entries); false when
// the entry is left out of the package. Throws DocumentError::partNotUTF8.
bool rewriteDocxEntry(ZipEntry& entry, const ParvelleEngine::CleanOptions& options, const DocumentExtras& extras,
                      DocxRewrite& out, bool keepXml);
// Data deflated already: the packed bytes, and the CRC-32 and length of what they hold.
struct PackedData {
    std::vector<std::uint8_t> bytes;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
};

// One entry of a package being cleaned, made ready to go into the new package:
// its name and stamps, its data (or its packed data), and its share of the rewrite.
struct RewrittenEntry {
    ZipEntry entry;                     // the data is empty when `packed` holds it
    std::optional<PackedData> packed;
    bool leftOut = false;               // the entry is not in the new package
    DocxRewrite rewrite;                // the entry's record (all but entries)
};

// The rewrite of one entry, apart from the package, so that several entries can be
// rewritten at once: deflated data is packed at `level`, into room for about
// `packedSizeHint` bytes (the entry's packed size as read). `validUtf8`, when given,
// is whether the entry's bytes are valid UTF-8 (checked already by the caller).
// Throws DocumentError::partNotUTF8.
RewrittenEntry rewriteDocxEntryApart(const ZipEntryView& entry, std::optional<bool> validUtf8,
                                     const ParvelleEngine::CleanOptions& options, const DocumentExtras& extras, int level,
                                     std::size_t packedSizeHint);
// Adds a rewritten entry to the package (unless left out) and its record to `out`;
// a text part's cleaned text is appended to `joinedCleaned` when given. The
// entries are added in the order of the package read. Throws what the writer throws.
void addRewrittenEntry(RewrittenEntry&& rewritten, ZipWriter& writer, DocxRewrite& out, std::string* joinedCleaned);

// The analysis and the clean of a Word package (past the size gate), working on
// entries on up to `threads` threads at once; the results do not depend on how many.
void analyzeDocx(std::span<const std::uint8_t> data, const ParvelleEngine::CleanOptions& options, const ZipThreads& threads,
                 DocumentAnalysis& analysis);
void cleanDocx(std::span<const std::uint8_t> data, const ParvelleEngine::CleanOptions& options, const DocumentExtras& extras,
               const ZipThreads& threads, CleanedDocument& cleaned);
}  // namespace ParvelleDocuments
