#pragma once
// The voice work that runs on a worker thread: an import and a profile build
// each write their files into a staging folder inside the voice folder, and
// the coordinator moves them into place on the main thread, or throws them
// away when "Forget my voice" came first. Only values cross threads.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "Parvelle/Voice/VoicePronoun.h"
#include "Parvelle/Voice/VoiceProfileStore.h"
#include "Parvelle/Voice/VoiceState.h"

namespace Parvelle::VoiceStaging {

// Staging folders are "<voice folder>/.staging-<uuid>".
inline const QString folderPrefix = QStringLiteral(".staging-");

struct ImportOutcome {
    QString folder;  // the staging folder, when one was made
    std::optional<VoiceCorpusMeta> meta;
    std::optional<VoiceError> error;
};

// Imports the source into a copy of the corpus (appending copies the stored
// corpus first), telling the progress of the reader.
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
// Removes a staging folder with what it holds; an empty path does nothing.
void discard(const QString& folder);
// Removes every staging folder of the voice folder; false when one stays.
bool discardAll(const QString& voiceDirectory);

}  // namespace Parvelle::VoiceStaging
