#pragma once
// Batch: the app side of document cleaning (document model, report, refusals,
// the engine-backed cleaner, the file store and the names of cleaned copies).
//
// How the document queue reaches the document formats and the file system:
// the cleaner and file-store interfaces, the file-system store, the engine-backed
// cleaner, and the names of cleaned copies.
//
// Failures are thrown: a DocumentRefusal (Batch/DocumentRefusal.h) by value
// for every failure the document formats report, a DocumentFileError for a file
// the store could not read or write; anything else is an unexpected error.

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <QString>

#include "Parvelle/Cleaning/CleanModel.h"
#include "Parvelle/Batch/DocumentJob.h"
#include "Parvelle/Batch/DocumentModel.h"

namespace Parvelle {

class DocumentCleaning {
public:
    virtual ~DocumentCleaning() = default;
    // The report of the document whose bytes are `data`; `fileName` tells its kind.
    virtual DocumentReport analyze(std::span<const std::uint8_t> data, const std::string& fileName,
                                   const CleanOptions& options) const = 0;
    // The same, with the whole cleaned document.
    virtual CleanedDocumentBytes clean(std::span<const std::uint8_t> data, const std::string& fileName,
                                       const CleanOptions& options) const = 0;
};

// A file that could not be read or written, with the system's reason.
class DocumentFileError : public std::runtime_error {
public:
    // alreadyExists: a new file's name was taken; changed: a copy to be replaced
    // is no longer the file that was written there.
    enum class Reason { other, alreadyExists, changed };
    explicit DocumentFileError(const std::string& message, Reason reason = Reason::other)
        : std::runtime_error(message), reason_(reason) {}
    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

class DocumentFileStore {
public:
    virtual ~DocumentFileStore() = default;
    // The file's bytes, at most maxDocumentFileBytes + 1 of them: a longer file is
    // cut there, which is enough to tell it is too large. Anything that is not a
    // regular file (a named pipe, a device, a socket, a folder) is refused at
    // once, without waiting for it, with DocumentFileError.
    virtual std::vector<std::uint8_t> read(const QString& path) const = 0;
    // Replaces a copy the batch itself wrote earlier with exactly these bytes,
    // atomically, and answers the stamp of the new file. Only while the file at
    // the path is still the one `written` describes (a regular file of that size,
    // modification time and digest); otherwise nothing is written and
    // DocumentFileError with Reason::changed is thrown.
    virtual FileStamp write(std::span<const std::uint8_t> data, const QString& path, const FileStamp& written) const = 0;
    // Creates a new file with exactly these bytes, atomically and exclusively, and
    // answers its stamp: when anything exists at the path (even one that appeared
    // a moment ago) nothing is written and DocumentFileError with
    // Reason::alreadyExists is thrown.
    virtual FileStamp create(std::span<const std::uint8_t> data, const QString& path) const = 0;
    // Whether anything (file or folder) exists at the path.
    virtual bool exists(const QString& path) const = 0;
    // The file's size, or nothing when it cannot be determined.
    virtual std::optional<std::int64_t> size(const QString& path) const = 0;
};

class FileSystemDocumentStore final : public DocumentFileStore {
public:
    std::vector<std::uint8_t> read(const QString& path) const override;
    FileStamp write(std::span<const std::uint8_t> data, const QString& path, const FileStamp& written) const override;
    FileStamp create(std::span<const std::uint8_t> data, const QString& path) const override;
    // Whether the file at the path (not a link to one) is the one the stamp describes.
    static bool matches(const QString& path, const FileStamp& stamp);
    bool exists(const QString& path) const override;
    std::optional<std::int64_t> size(const QString& path) const override;
};

// The engine-backed cleaner over the document formats.
class EngineDocumentCleaner final : public DocumentCleaning {
public:
    // The prose habits of a document's text; by default the engine's style
    // analysis (ProseHabits::analyze).
    using HabitsFunction = std::function<ProseHabitsReport(const std::string& text)>;

    explicit EngineDocumentCleaner(HabitsFunction habits = {});

    DocumentReport analyze(std::span<const std::uint8_t> data, const std::string& fileName,
                           const CleanOptions& options) const override;
    CleanedDocumentBytes clean(std::span<const std::uint8_t> data, const std::string& fileName,
                               const CleanOptions& options) const override;

private:
    // The habits of a text, from the memory of recent long texts when the same
    // text was measured before: a document's clean measures the text its
    // analysis measured, and a long text takes seconds.
    ProseHabitsReport habitsOf(const std::string& text) const;
    // The same, on a thread of its own for a long text (none without a habits function).
    std::future<ProseHabitsReport> habitsBeside(const std::string& text) const;

    HabitsFunction habits_;
    class HabitsMemory;
    std::shared_ptr<HabitsMemory> memory_;
};

namespace DocumentCleanerFactory {
std::unique_ptr<DocumentCleaning> live(EngineDocumentCleaner::HabitsFunction habits = {});
}

namespace DocumentClassification {
// The kind of a supported name, or the refusal for any other.
std::variant<DocumentKind, DocumentRefusal> kind(const std::string& fileName);
}  // namespace DocumentClassification

namespace DocumentOutputName {
inline const QString marker = QStringLiteral("cleaned");
inline constexpr int maxAttempts = 99;

// "report (cleaned).docx", "report (cleaned 2).docx", ..., "notes (cleaned)".
QString fileName(const QString& name, int attempt);
// The candidate beside the source.
QString path(const QString& source, int attempt);
// The earlier copy of this source when it is one of the candidates; otherwise the
// first candidate that is not the source and for which `exists` is false; nothing
// when all 99 are taken.
std::optional<QString> destination(const QString& source, const std::optional<QString>& previous,
                                   const std::function<bool(const QString&)>& exists);
}  // namespace DocumentOutputName

}  // namespace Parvelle
