/*
 * Stages voice work off the main thread. Each import or profile build makes its own private
 * staging folder inside the voice folder, writes its files there, and returns an outcome that
 * names the folder. An import records the identities of the stored corpus files before it reads
 * them, and commitImport checks them again before moving anything, so a corpus that changed in
 * between is not overwritten. commit renames staged files over the stored ones. Handover decides
 * under a mutex whether a finished worker's folder goes to the coordinator or is removed at once.
 */
#include "VoiceStaging.h"

#include <stdexcept>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QUuid>

#include "VoiceEngine/CorpusStore.h"
#include "VoiceEngine/ProfileStatistics.h"
#include "VoiceEngine/ProfileText.h"
#include "common/Files.h"

namespace Parvelle::VoiceStaging {

namespace fs = std::filesystem;

namespace {

fs::path pathOf(const QString& path) { return fs::path(path.toStdString()); }

// A new, empty staging folder in the voice folder, both the user's alone;
// empty when it cannot be made.
QString makeFolder(const QString& voiceDirectory) {
    // A truthy result from Common::makePrivateFolder is taken as failure and ends with an empty
    // path. The voice folder is seen to first, so the staging folder has a parent.
    if (Common::makePrivateFolder(pathOf(voiceDirectory))) return {};
    // A random UUID after folderPrefix gives each call a folder of its own, and discardAll can
    // find every one of them by the prefix.
    const QString folder =
        QDir(voiceDirectory).filePath(folderPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (Common::makePrivateFolder(pathOf(folder))) return {};
    return folder;
}

}  // namespace

// Any stat failure, a missing file included, gives the default identity with exists false, so two
// failed looks compare equal. The modification time is folded into nanoseconds: 12 s and 345 ns
// give 12000000345.
FileIdentity identityOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
    return {true, info.st_dev, info.st_ino, info.st_size,
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

CorpusBasis corpusBasis(const QString& voiceDirectory) {
    const VoiceEngine::VoiceCorpusStore stored(pathOf(voiceDirectory));
    return {identityOf(QString::fromStdString(stored.corpusURL().string())),
            identityOf(QString::fromStdString(stored.metaURL().string()))};
}

// Both unresolvedUser and noMessagesForUser show as importNoMessages. Any other exception type
// falls through to importFailed, including filesystem errors and the runtime_error thrown when the
// corpus changes during the copy.
VoiceError importError(std::exception_ptr error) {
    using Case = VoiceEngine::VoiceImportError::Case;
    try {
        std::rethrow_exception(error);
    } catch (const VoiceEngine::VoiceImportError& e) {
        switch (e.which()) {
            case Case::unresolvedUser: return VoiceError::importNoMessages;
            case Case::notADirectory: return VoiceError::importNotAFolder;
            case Case::notAMailbox: return VoiceError::importNotAMailbox;
            case Case::unsafeArchiveEntry: return VoiceError::importUnsafeArchive;
            case Case::noMessagesForUser: return VoiceError::importNoMessages;
            case Case::unreadable: return VoiceError::importUnreadable;
            case Case::notUTF8: return VoiceError::importNotUTF8;
        }
    } catch (...) {
    }
    return VoiceError::importFailed;
}

ImportOutcome importMessages(const QString& voiceDirectory, const fs::path& from,
                             VoiceEngine::VoiceImportFormat format, const std::optional<std::string>& user,
                             bool appending, std::optional<VoiceEngine::VoiceRegister> reg,
                             const VoiceEngine::VoiceImportProgress& progress) {
    // The folder is set as soon as it exists, even when the import then fails, so the caller must
    // discard it however the import ends.
    ImportOutcome outcome;
    outcome.folder = makeFolder(voiceDirectory);
    if (outcome.folder.isEmpty()) {
        outcome.error = VoiceError::importFailed;
        return outcome;
    }
    try {
        const VoiceEngine::VoiceCorpusStore stored(pathOf(voiceDirectory));
        const VoiceEngine::VoiceCorpusStore staged(pathOf(outcome.folder));
        // The basis is taken before any copy, and also when not appending. commitImport compares
        // it again, so a stored corpus that changed during a replacing import is not overwritten
        // either.
        outcome.basis = corpusBasis(voiceDirectory);
        if (appending) {
            std::error_code missing;
            // A stored file that is missing is not copied. copy_file throws on failure, and the
            // catch below turns that into importFailed.
            if (fs::exists(stored.corpusURL(), missing)) fs::copy_file(stored.corpusURL(), staged.corpusURL());
            if (fs::exists(stored.metaURL(), missing)) fs::copy_file(stored.metaURL(), staged.metaURL());
            // The copies take the stored files' modes: they are the user's alone too.
            Common::tightenFolder(pathOf(outcome.folder));
            // Copied while they changed: the copy is of no one state of the corpus.
            if (corpusBasis(voiceDirectory) != outcome.basis) throw std::runtime_error("the corpus changed");
        }
        // The staged store works only on the copies, so the stored corpus stays untouched until
        // commit renames the staged files over it.
        const auto imported = staged.importMessages(from, format, user, {}, appending, std::nullopt, reg, progress);
        outcome.meta = imported.meta;
        outcome.added = imported.report.filters.kept;
    } catch (...) {
        outcome.error = importError(std::current_exception());
    }
    return outcome;
}

// The corpus is loaded and the profile is rendered before any folder is made, so a failure there
// leaves nothing to discard. A failure in write leaves the folder set but with no stamp.
ProfileOutcome buildProfile(const QString& voiceDirectory, const std::string& fingerprint, VoicePronoun pronoun,
                            const std::function<QDateTime()>& now) {
    ProfileOutcome outcome;
    try {
        std::vector<std::string> texts;
        {
            const auto rows = VoiceEngine::VoiceCorpusStore(pathOf(voiceDirectory)).load();
            texts.reserve(rows.size());
            for (const auto& row : rows) texts.push_back(row.text);
        }
        // A pronoun whose raw value the engine does not know becomes they.
        const auto enginePronoun = VoiceEngine::voicePronoun(rawValue(pronoun)).value_or(VoiceEngine::VoicePronoun::they);
        const auto stats = VoiceEngine::VoiceStats::profileStats(texts);
        const std::string text =
            VoiceEngine::VoiceProfile::render(VoiceEngine::VoiceProfile::sections(stats, std::nullopt, enginePronoun, std::nullopt));
        outcome.folder = makeFolder(voiceDirectory);
        if (outcome.folder.isEmpty()) return outcome;
        outcome.stamp = VoiceProfileStore(outcome.folder).write(text, fingerprint, std::string(rawValue(pronoun)), now());
    } catch (...) {
        outcome.stamp.reset();
    }
    return outcome;
}

// Files move in the given order, and the loop stops at the first rename that fails; files moved
// before it stay moved. The staging folder, with anything left in it, is removed in every case.
bool commit(const QString& folder, const QString& voiceDirectory, const QStringList& names) {
    bool moved = true;
    for (const QString& name : names) {
        std::error_code error;
        fs::rename(pathOf(QDir(folder).filePath(name)), pathOf(QDir(voiceDirectory).filePath(name)), error);
        if (error) {
            moved = false;
            break;
        }
    }
    discard(folder);
    return moved;
}

bool commitImport(const ImportOutcome& outcome, const QString& voiceDirectory) {
    if (corpusBasis(voiceDirectory) != outcome.basis) {
        discard(outcome.folder);
        return false;
    }
    return commit(outcome.folder, voiceDirectory, {QStringLiteral("corpus.jsonl"), QStringLiteral("corpus.meta.json")});
}

void discard(const QString& folder) {
    // The empty check matters: QDir of an empty path names the current directory, which
    // removeRecursively would then clear.
    if (!folder.isEmpty()) QDir(folder).removeRecursively();
}

bool discardAll(const QString& voiceDirectory) {
    const QDir dir(voiceDirectory);
    bool removed = true;
    // Hidden is needed because the folder names begin with a dot. A failed removal makes the
    // result false, but the remaining folders are still tried.
    const auto entries = dir.entryList({folderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        if (!QDir(dir.filePath(name)).removeRecursively()) removed = false;
    }
    return removed;
}

// Under the lock, handBack and close cannot interleave. A folder is either recorded before close
// sweeps the list, or it finds the handover closed and is removed here. An empty path is not
// recorded but still returns true.
bool Handover::handBack(const QString& folder) {
    const std::lock_guard lock(mutex_);
    if (open_) {
        if (!folder.isEmpty()) folders_ << folder;
        return true;
    }
    discard(folder);
    return false;
}

void Handover::take(const QString& folder) {
    const std::lock_guard lock(mutex_);
    // Once a folder is taken, close no longer removes it; the coordinator then owns it.
    folders_.removeOne(folder);
}

bool Handover::isOpen() const {
    const std::lock_guard lock(mutex_);
    return open_;
}

void Handover::close() {
    const std::lock_guard lock(mutex_);
    open_ = false;
    for (const QString& folder : folders_) discard(folder);
    folders_.clear();
}

}  // namespace Parvelle::VoiceStaging
