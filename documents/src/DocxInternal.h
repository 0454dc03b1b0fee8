#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "documents/Documents.h"

#include "engine/Model.h"

namespace ParvelleDocuments {
// cleanDocxPartText with the rewritten XML written to `xmlOut` (appended) instead of the pass.
PartTextPass cleanDocxPartText(std::string_view xml, const ParvelleEngine::CleanOptions& options,
                               std::vector<std::uint8_t>& xmlOut);
// The same, with the rewritten XML packed as it is written, and the cleaned text
// also appended to `joinedCleaned` when given (the document's, joined).
PartTextPass cleanDocxPartText(std::string_view xml, const ParvelleEngine::CleanOptions& options, DeflateStream& xmlOut,
                               std::string* joinedCleaned = nullptr);
// cleanDocxPartText without the XML for an analysis, where a part's cleaned text
// is its text: the cleaned text is appended to `cleanedOut` (the document's,
// joined) and the pass's cleanedText is a copy of its text.
PartTextPass cleanDocxPartTextInto(std::string_view xml, const ParvelleEngine::CleanOptions& options, std::string& cleanedOut);
// The rewrite of one entry, recorded in `out` (all but out.entries); false when
// the entry is left out of the package. Throws DocumentError::partNotUTF8.
bool rewriteDocxEntry(ZipEntry& entry, const ParvelleEngine::CleanOptions& options, const DocumentExtras& extras,
                      DocxRewrite& out, bool keepXml);
// The rewrite of one entry, added to the package being written (unless left out).
// `validUtf8`, when given, is whether the entry's bytes are valid UTF-8 (checked
// already by the caller). A text part's cleaned text is also appended to
// `joinedCleaned` when given.
void rewriteDocxEntryInto(const ZipEntryView& entry, std::optional<bool> validUtf8, const ParvelleEngine::CleanOptions& options,
                          const DocumentExtras& extras, DocxRewrite& out, ZipWriter& writer,
                          std::string* joinedCleaned = nullptr);
}  // namespace ParvelleDocuments
