#pragma once
// The kinds of document the clean-files window takes, the parts a document
// report counts, and the state of one row of the window.

#include <string>
#include <vector>

#include "Parvelle/Support/RawEnum.h"

namespace Parvelle {

enum class DocumentKind { docx, markdown, text };

enum class DocumentPartKind { body, header, footer, footnotes, endnotes, comments };

template <> struct RawEnumTable<DocumentPartKind> {
    static constexpr std::array<std::pair<DocumentPartKind, std::string_view>, 6> cases{{
        {DocumentPartKind::body, "body"}, {DocumentPartKind::header, "header"}, {DocumentPartKind::footer, "footer"},
        {DocumentPartKind::footnotes, "footnotes"}, {DocumentPartKind::endnotes, "endnotes"},
        {DocumentPartKind::comments, "comments"},
    }};
};

enum class DocumentFileState { queued, reading, reportReady, cleaning, cleaned, refused };

// ".docx"; ".md", ".markdown"; ".txt".
inline std::vector<std::string> extensions(DocumentKind kind) {
    switch (kind) {
    case DocumentKind::docx: return {".docx"};
    case DocumentKind::markdown: return {".md", ".markdown"};
    case DocumentKind::text: return {".txt"};
    }
    return {};
}

}  // namespace Parvelle
