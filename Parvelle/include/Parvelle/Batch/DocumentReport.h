/*
 * Plain value types for what analysing or cleaning one document yields: a report with its byte
 * count, overall clean result, per-part counts and prose habits, and the cleaned bytes paired with
 * that report. Each compares by defaulted member-wise equality except the cleaned bytes, which
 * define none.
 */
#pragma once
// What one analysed or cleaned document reports.

#include <cstdint>
#include <string>
#include <vector>

#include "Parvelle/Cleaning/CleanModel.h"
#include "Parvelle/Batch/DocumentKind.h"
#include "Parvelle/Cleaning/ProseHabits.h"

namespace Parvelle {

struct DocumentPartCount {
    std::string name;
    DocumentPartKind kind = DocumentPartKind::body;
    CleanSummary summary;

    bool operator==(const DocumentPartCount&) const = default;
};

struct DocumentReport {
    DocumentKind kind = DocumentKind::text;
    std::int64_t byteCount = 0;
    CleanResult result;
    std::vector<DocumentPartCount> parts;
    std::int64_t changedNodes = 0;
    ProseHabitsReport habits;

    bool operator==(const DocumentReport&) const = default;
};

struct CleanedDocumentBytes {
    std::vector<std::uint8_t> bytes;
    DocumentReport report;
    bool changed = false;  // whether any part was rewritten
};

}  // namespace Parvelle
