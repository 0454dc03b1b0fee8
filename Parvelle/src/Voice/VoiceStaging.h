#pragma once
// The voice work that runs on a worker thread: an import and a profile build
// each write their files into a staging folder inside the voice folder, and
// the coordinator moves them into place on the main thread, or throws them
// away when "Forget my voice" came first. Only values cross threads. A staging
// folder never outlives the coordinator: a worker that ends after it removes
// its own (Handover), and a coordinator that starts removes any left behind.

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "Parvelle/Voice/VoicePronoun.h"
#include "Parvelle/Voice/VoiceProfileStore.h"
#include "Parvelle/Voice/VoiceState.h"

namespace Parvelle::VoiceStaging {

// Staging folders are "<voice folder>/.staging-<uuid>".
inline const QString folderPrefix = QStringLiteral(".staging-");

// Which file a path names, as far as telling a replaced or changed file apart
// from the one seen before: device, inode, size and modification time.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity identityOf(const QString& path);

// The stored corpus files as an import found them when it took its copy.
struct CorpusBasis {
    FileIdentity corpus;
    FileIdentity meta;
    bool operator==(const CorpusBasis&) const = default;
};
CorpusBasis corpusBasis(const QString& voiceDirectory);

struct ImportOutcome {
    QString folder;  // the staging folder, when one was made
    std::optional<VoiceCorpusMeta> meta;
    std::optional<VoiceError> error;
    CorpusBasis basis;       // the stored files the staged corpus was made from
    std::int64_t added = 0;  // the messages the import adds to the corpus
};

// Imports the source into a copy of the corpus (appending copies the stored
// corpus first), telling the progress of the reader. A progress callback that
// throws stops the import.
ImportOutcome importMessages(const QString& voiceDirectory, const std::filesystem::path& from,
                             VoiceEngine::VoiceImportFormat format, const std::optional<std::string>& user,
                             bool appending, std::optional<VoiceEngine::VoiceRegister> reg,
                             const VoiceEngine::VoiceImportProgress& progress = {});

struct ProfileOutcome {
    QString folder;
    std::optional<VoiceProfileStamp> stamp;
};

// Builds the profile text from the stored corpus and writes it with its stamp.
ProfileOutcome buildProfile(const QString& voiceDirectory, const std::string& fingerprint, VoicePronoun pronoun,
                            const std::function<QDateTime()>& now);

// The error the user sees for an exception of the corpus store.
VoiceError importError(std::exception_ptr error);

// Moves the named files of the staging folder into the voice folder, in
// order, then removes the staging folder; false when a move failed.
bool commit(const QString& folder, const QString& voiceDirectory, const QStringList& names);
// An import's commit: refused (the staging folder removed, false) when the
// stored corpus files are no longer those the import copied.
bool commitImport(const ImportOutcome& outcome, const QString& voiceDirectory);
// Removes a staging folder with what it holds; an empty path does nothing.
void discard(const QString& folder);
// Removes every staging folder of the voice folder; false when one stays.
bool discardAll(const QString& voiceDirectory);

// The staging folders workers hand back to the coordinator, shared by both.
// While the coordinator lives it takes each folder to commit or discard it;
// once it has closed the handover, the folders handed back and not taken are
// removed, and a worker that ends later removes its own.
class Handover {
public:
    // A worker's end: true when the coordinator will take the folder; false
    // (the folder removed) once the coordinator is gone.
    bool handBack(const QString& folder);
    // The coordinator takes a folder handed back (it commits or discards it).
    void take(const QString& folder);
    // False once the coordinator is gone: work still running may stop.
    bool isOpen() const;
    // The coordinator's end.
    void close();

private:
    mutable std::mutex mutex_;
    bool open_ = true;
    QStringList folders_;
};

}  // namespace Parvelle::VoiceStaging
