#pragma once
// The sample documents of the design renders: reports computed by the real
// cleaner and prose-habit analysis from fixed texts, with fixed file sizes
// and parts. No file is read or written.

#include <string>
#include <utility>
#include <vector>

#include "Parvelle/Batch/DocumentJob.h"
#include "Parvelle/Batch/DocumentReport.h"

namespace Parvelle::DesignRenders {

// The text cleaned with every option off; each finding counted for the part
// its code point falls in when the text is shared out evenly over the parts in
// order (the last part takes the remainder, parts of one name share their
// findings); the habits of the text. byteCount is the size shown, whatever the
// text's length. At least one part.
DocumentReport documentReport(const std::string& text, DocumentKind kind, std::int64_t byteCount,
                              const std::vector<std::pair<std::string, DocumentPartKind>>& parts);

// The eight jobs of the clean-files window's sample list, in order, each with
// a new id: a cleaned Word file with its copy, a Word file and a Markdown file
// read but not cleaned, a Word file being cleaned, two files waiting to be
// read, and two refused files (a damaged package, a format not handled yet).
// The files are in /Users/you/Documents; none needs to exist.
std::vector<DocumentJob> documentJobs();

}  // namespace Parvelle::DesignRenders
