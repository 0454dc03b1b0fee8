#pragma once
// The derived parts of the document report model: kinds by raw string and
// label, the per-part and per-report summaries, and the refusal codes.

#include <cstdint>
#include <string_view>
#include <vector>

#include "Parvelle/Batch/DocumentKind.h"
#include "Parvelle/Batch/DocumentRefusal.h"
#include "Parvelle/Batch/DocumentReport.h"
#include "Parvelle/Support/RawEnum.h"

namespace Parvelle {

// The largest source file the batch cleaning reads (25 MiB).
inline constexpr std::int64_t maxDocumentFileBytes = 26214400;

template <> struct RawEnumTable<DocumentKind> {
    static constexpr std::array<std::pair<DocumentKind, std::string_view>, 3> cases{{
        {DocumentKind::docx, "docx"}, {DocumentKind::markdown, "markdown"}, {DocumentKind::text, "text"},
    }};
};

// "Word document", "Markdown", "Plain text".
std::string_view label(DocumentKind kind);

// The part kind with this raw string; `body` for any other.
DocumentPartKind documentPartKindFromRole(std::string_view raw);

inline std::string_view id(const DocumentPartCount& part) { return part.name; }
inline bool isEmpty(const DocumentPartCount& part) { return part.summary.isEmpty(); }

inline const CleanSummary& summary(const DocumentReport& report) { return report.result.summary; }
// The parts that hold findings, when at least two do; otherwise none.
std::vector<DocumentPartCount> partsWithFindings(const DocumentReport& report);

// The fixed code of a refusal: "unsupported_format", "not_ported_yet", "too_large",
// "unreadable", "damaged_package", "not_utf8", "could_not_write", "is_folder", "no_free_name".
std::string_view kind(const DocumentRefusal& refusal);

}  // namespace Parvelle
