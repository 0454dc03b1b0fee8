/*
 * Maps each import source to its segment title, its chooser title and its file-dialog filters, and
 * resets the per-source picks kept between steps. A value outside the switched cases gives an
 * empty title or an empty filter list.
 */
#include "Parvelle/Voice/VoiceImportChoice.h"

#include "Parvelle/Copy/AppStrings.h"

namespace Parvelle {

QString VoiceImportSources::title(VoiceImportSource source) {
    switch (source) {
    case VoiceImportSource::slack: return AppStrings::Voice::formatSlack;
    case VoiceImportSource::mail: return AppStrings::Voice::formatMbox;
    case VoiceImportSource::textFile: return AppStrings::Voice::formatText;
    case VoiceImportSource::paste: return AppStrings::Voice::formatPaste;
    case VoiceImportSource::jsonl: return AppStrings::Voice::formatJSONL;
    }
    return {};
}

QString VoiceImportSources::chooseTitle(VoiceImportSource source) {
    switch (source) {
    case VoiceImportSource::slack: return AppStrings::Voice::chooseSlack;
    case VoiceImportSource::mail: return AppStrings::Voice::chooseMailbox;
    // The text file, paste and JSONL sources share the generic choose-file title.
    default: return AppStrings::Voice::chooseFile;
    }
}

// Only Slack exports and mailboxes may be picked as a folder as well as a file.
bool VoiceImportSources::foldersSelectable(VoiceImportSource source) {
    return source == VoiceImportSource::slack || source == VoiceImportSource::mail;
}

QStringList VoiceImportSources::fileFilters(VoiceImportSource source) {
    switch (source) {
    case VoiceImportSource::slack: return {AppStrings::Voice::filterZip};
    // Mailboxes get no filter, so any file can be picked.
    case VoiceImportSource::mail: return {};
    case VoiceImportSource::textFile:
    case VoiceImportSource::paste: return {AppStrings::Voice::filterPlainText};
    case VoiceImportSource::jsonl: return {AppStrings::Voice::filterJSONL};
    }
    return {};
}

// Leaves source and the pasted text alone and clears everything found or picked for the current
// source. A readFraction of -1 marks that no read fraction is known.
void VoiceImportChoice::clearSourceChoice() {
    pendingExport.reset();
    exportUsers.clear();
    chosenUser.clear();
    exportHasNoUsers = false;
    pendingMailbox.reset();
    mailboxSenders.clear();
    chosenSender.clear();
    mailboxHasNoSenders = false;
    reading.reset();
    readFraction = -1;
}

}  // namespace Parvelle
