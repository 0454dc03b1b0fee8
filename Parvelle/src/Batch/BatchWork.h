#pragma once
// The background steps of one document request: size check and read, then the
// analysis or the clean; and the write of a cleaned copy under a free name.
// Each takes values and the stateless cleaner and store, and never throws.

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <QString>

#include "Parvelle/Batch/DocumentCleaning.h"

namespace Parvelle::BatchWork {

using AnalysisResult = std::variant<std::shared_ptr<const DocumentReport>, DocumentRefusal>;
using CleanResultBytes = std::variant<std::shared_ptr<CleanedDocumentBytes>, DocumentRefusal>;
// Where a copy was written, and what it was as written.
struct WrittenCopy {
    QString path;
    FileStamp stamp;
};
using WriteResult = std::variant<WrittenCopy, DocumentRefusal>;

AnalysisResult analyze(const DocumentCleaning& cleaner, const DocumentFileStore& store, const QString& path,
                       const std::string& fileName, const CleanOptions& options);
CleanResultBytes clean(const DocumentCleaning& cleaner, const DocumentFileStore& store, const QString& path,
                       const std::string& fileName, const CleanOptions& options);
// Writes a new copy beside the source, never over anything but `previous`,
// the copy this job wrote earlier (when that is one of the candidate names), and
// that only while it is still the very file written then (`previousStamp`):
// a copy the user has edited since is kept, and the new one takes the next name.
WriteResult write(const DocumentFileStore& store, const std::vector<std::uint8_t>& bytes, const QString& source,
                  std::optional<QString> previous, std::optional<FileStamp> previousStamp);

}  // namespace Parvelle::BatchWork
