#pragma once
// One document of the clean-files queue: where it stands, its latest report,
// its latest cleaned copy and why it was refused; and the progress of a run.

#include <cstdint>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QUuid>

#include "Parvelle/Batch/DocumentKind.h"
#include "Parvelle/Batch/DocumentRefusal.h"
#include "Parvelle/Batch/DocumentReport.h"

namespace Parvelle {

template <> struct RawEnumTable<DocumentFileState> {
    static constexpr std::array<std::pair<DocumentFileState, std::string_view>, 6> cases{{
        {DocumentFileState::queued, "queued"}, {DocumentFileState::reading, "reading"},
        {DocumentFileState::reportReady, "reportReady"}, {DocumentFileState::cleaning, "cleaning"},
        {DocumentFileState::cleaned, "cleaned"}, {DocumentFileState::refused, "refused"},
    }};
};

// Reading or cleaning: the job's request is running.
inline bool isBusy(DocumentFileState state) {
    return state == DocumentFileState::reading || state == DocumentFileState::cleaning;
}

// What a file was when the batch wrote it: enough to tell, later, that it is
// still that very file and not one the user has edited (or replaced) since.
struct FileStamp {
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;  // modification time, nanoseconds since the epoch
    QByteArray digest;            // SHA-256 of the bytes
    bool operator==(const FileStamp&) const = default;
};

// The work waiting for a job.
enum class DocumentRequest { analyze, clean };

struct DocumentJob {
    QUuid id;
    // The source file: an absolute path without "." or ".." components.
    QString path;
    // Nothing for a file refused on admission.
    std::optional<DocumentKind> kind;
    DocumentFileState state = DocumentFileState::queued;
    // Shared and never changed once made, so copies of a job are cheap.
    std::shared_ptr<const DocumentReport> report;
    // Where the latest cleaned copy was written, and what it was as written.
    std::optional<QString> output;
    std::optional<FileStamp> outputStamp;
    std::optional<DocumentRefusal> refusal;
    std::optional<DocumentRequest> request;

    // The file name shown in the row.
    QString name() const;
    // The name of the folder that holds the file.
    QString folder() const;
    bool isCleanable() const { return kind.has_value() && !isBusy(state); }
    bool hasReport() const { return report != nullptr; }

    // Equal over every field; reports by value.
    bool operator==(const DocumentJob& other) const;
};

struct BatchProgress {
    std::int64_t done = 0;
    std::int64_t total = 0;
    bool isWriting = false;
    bool operator==(const BatchProgress&) const = default;
};

}  // namespace Parvelle
