/*
 * Small lookups over document types: a display label for each kind, a part kind from a raw role
 * string, the parts worth listing in a report, and a short code naming the kind of a refusal.
 */
#include "Parvelle/Batch/DocumentModel.h"

namespace Parvelle {

std::string_view label(DocumentKind kind) {
    switch (kind) {
    case DocumentKind::docx: return "Word document";
    case DocumentKind::markdown: return "Markdown";
    case DocumentKind::text: return "Plain text";
    }
    // Reached only for a value outside the enum's listed cases.
    return "";
}

DocumentPartKind documentPartKindFromRole(std::string_view raw) {
    // Any role that matches no part kind counts as body.
    return fromRaw<DocumentPartKind>(raw).value_or(DocumentPartKind::body);
}

std::vector<DocumentPartCount> partsWithFindings(const DocumentReport& report) {
    std::vector<DocumentPartCount> out;
    for (const auto& p : report.parts)
        if (!isEmpty(p)) out.push_back(p);
    // Fewer than two parts with findings give an empty list, and the report view then adds no
    // parts section.
    if (out.size() < 2) out.clear();
    return out;
}

std::string_view kind(const DocumentRefusal& refusal) {
    // One code per refusal alternative, in the variant's order: the index of the held alternative
    // picks the code, so this array and the variant's alternatives must stay in step.
    static constexpr std::array<std::string_view, 9> codes = {
        "unsupported_format", "not_ported_yet",  "too_large", "unreadable",   "damaged_package",
        "not_utf8",           "could_not_write", "is_folder", "no_free_name",
    };
    return codes[refusal.value.index()];
}

}  // namespace Parvelle
