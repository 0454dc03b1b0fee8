#pragma once
// Copy: every text the user reads, grouped by screen, with the option copy and
// the formatting of numbers, sizes and dates.
//
// Every user-facing text, grouped by screen. Fixed English: numbers in plain
// digits, a noun singular exactly at 1, "..." as three full stops, " · " between
// the parts of a tally, and formatter output passed through plainSpaces.
// The fixed texts are defined once, in AppStringsTexts.cpp.

#include <cstdint>
#include <optional>
#include <string>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "Parvelle/Cleaning/CleanModel.h"
#include "Parvelle/Cleaning/CleanTarget.h"
#include "Parvelle/Batch/DocumentKind.h"
#include "Parvelle/Batch/DocumentRefusal.h"
#include "Parvelle/Design/GlyphShape.h"
#include "Parvelle/Onboarding/TryoutVerdict.h"
#include "Parvelle/Platform/GrabRefusal.h"
#include "Parvelle/Platform/Accessibility.h"
#include "Parvelle/Cleaning/ProseHabits.h"
#include "Parvelle/Updates/Appcast.h"
#include "Parvelle/Voice/VoicePronoun.h"

namespace Parvelle::AppStrings {

// Each no-break and typographic space (U+00A0, U+1680, U+2000-U+200A, U+202F,
// U+205F, U+3000) becomes an ordinary space.
QString plainSpaces(const QString& text);

namespace Status {
extern const QString copied;
extern const QString nothingSelectedOrOnClipboard;
extern const QString nothingOnClipboard;
extern const QString protectedClipboard;
extern const QString writeFailed;
extern const QString undoneToField;
extern const QString undoneToClipboard;
extern const QString loginItemRefused;
extern const QString adjustedFormatting;
extern const QString nothingHidden;

QString cleaned(CleanTarget target, std::int64_t changed, bool didChangeText);
QString cleaned(std::int64_t changed, bool didChangeText);
QString nothingToClean(CleanTarget target);
QString disabledForApp(const QString& app);
// The hotkey could not be grabbed: which shortcut, why, and where to pick another.
QString hotkeyRefused(const QString& shortcut, GrabRefusal refusal);
}  // namespace Status

namespace Launch {
// Printed on standard error when the app is started without a display.
extern const QString noGraphicalSession;
}  // namespace Launch

namespace Paste {
extern const QString cleaned;
extern const QString nothingHiding;
extern const QString nothingRemoved;
extern const QString adjustedFormatting;
extern const QString copyFailed;

QString status(std::int64_t changed, bool didChangeText, bool hasFindings, bool didCopy);
}  // namespace Paste

namespace Shortcut {
extern const QString name;
extern const QString blurbGranted;
extern const QString blurbClipboardOnly;

QString blurb(bool isAccessibilityTrusted);

// The shortcut recorder.
extern const QString recordPrompt;
extern const QString needsModifier;
// The recorder's tooltip, naming the shortcut Backspace goes back to.
QString recorderHelp(const QString& defaultShortcut);
// A new shortcut was refused; `kept` is the shortcut that stays.
QString refused(const QString& shortcut, GrabRefusal refusal, const QString& kept);
// The current shortcut is not held, said under the recorder.
QString notHeld(const QString& shortcut, GrabRefusal refusal);
}  // namespace Shortcut

namespace Findings {
extern const QString empty;
extern const QString emptyButAdjusted;
extern const QString colWhere;
extern const QString colCharacter;
extern const QString colName;
extern const QString colAction;
extern const QString glyphInvisible;
extern const QString glyphSpace;
extern const QString glyphSpacePlain;
extern const QString glyphBreak;
extern const QString glyphBreakPlain;
extern const QString glyphLookalike;
extern const QString glyphBecomes;

std::optional<QString> glyphLabel(GlyphShape shape);
QString cellLabel(const Finding& finding);
QString summary(std::int64_t count);
}  // namespace Findings

namespace Verdict {
extern const QString changedOnlyHeadline;
extern const QString intactNote;
extern const QString cleanNote;
extern const QString tileRemoved;
extern const QString tileRemovedDetail;
extern const QString tileKept;
extern const QString tileKeptDetail;
extern const QString tileNotTargeted;
extern const QString tileNotTargetedDetail;

QString headline(std::int64_t removed);
QString keptNote(std::int64_t count);
QString notTargetedNote(std::int64_t count);
QString replacedNote(std::int64_t count);
QString tileReplacedNote(std::int64_t count);
bool isQuiet(const CleanResult& result);
}  // namespace Verdict

namespace Voice {
extern const QString menuRow;
extern const QString menuRowAccessibility;
extern const QString menuRowNote;
extern const QString clipboardRow;
extern const QString clipboardRowAccessibility;
extern const QString clipboardRowNote;
extern const QString copyLastRewrite;
extern const QString openRewrite;
extern const QString openRewriteAccessibility;

extern const QString windowTitle;
extern const QString privacy;
extern const QString checking;

extern const QString ollamaTitle;
extern const QString ollamaBody;
extern const QString ollamaGet;
extern const QString checkAgain;
extern const QString memoryTitle;
extern const QString memoryBody;
extern const QString modelTitle;
extern const QString modelBody;
extern const QString modelDownload;
extern const QString pullingTitle;
extern const QString pullStarting;

extern const QString corpusTitle;
extern const QString corpusBody;
extern const QString corpusEmpty;
extern const QString importAppends;
extern const QString importSection;
extern const QString formatSlack;
extern const QString formatMbox;
extern const QString formatText;
extern const QString formatPaste;
extern const QString formatJSONL;
extern const QString chooseSlack;
extern const QString chooseMailbox;
extern const QString chooseFile;
// The open panel's button that opens a folder (or takes a file) where a source's choose button chooses.
extern const QString panelOpen;
extern const QString filterZip;
extern const QString filterPlainText;
extern const QString filterJSONL;
extern const QString importing;
extern const QString slackStepOpen;
extern const QString slackStepRange;
extern const QString slackStepWait;
extern const QString slackStepChoose;
extern const QString slackAdminNote;
// The steps of two Linux mail clients: Evolution saves a folder as mbox, Thunderbird keeps one.
extern const QString mailStepSelect;
extern const QString mailStepExport;
extern const QString mailStepChoose;
extern const QString textFileNote;
extern const QString pastePlaceholder;
extern const QString pasteImport;
extern const QString pickUserTitle;
extern const QString pickUserNote;
extern const QString pickUserConfirm;
extern const QString noUsersFound;
extern const QString pickSenderTitle;
extern const QString pickSenderNote;
extern const QString readingSenders;
extern const QString readingUsers;
extern const QString noSendersFound;
extern const QString cancel;

extern const QString buildingProfile;
extern const QString profileNote;
extern const QString draftLabel;
extern const QString resultDraftHeading;
extern const QString draftPlaceholder;
extern const QString rewrite;
extern const QString clipboardEmptyTitle;
extern const QString clipboardEmpty;

extern const QString resultRewriteHeading;
extern const QString resultPassed;
extern const QString resultFailed;
extern const QString checkHeading;
extern const QString checkFacts;
extern const QString checkSpans;
extern const QString checkKept;
extern const QString checkMissing;
extern const QString checkNoFacts;
extern const QString checkNoSpans;
extern const QString checkLengthOK;
extern const QString checkLengthOff;
extern const QString checkCleanOK;
extern const QString checkCleanOff;
extern const QString copyRewrite;
extern const QString copied;
extern const QString copyFailed;
extern const QString tryAgain;
extern const QString backToDraft;

extern const QString failedTitle;
extern const QString downloadFailedTitle;
extern const QString importFailedTitle;
extern const QString profileFailedTitle;
extern const QString startOver;
extern const QString errorOllamaUnreachable;
extern const QString errorDownload;
extern const QString errorImportNoMessages;
extern const QString errorImportNotAFolder;
extern const QString errorImportNotAMailbox;
extern const QString errorImportUnsafeArchive;
extern const QString errorImportUnreadable;
extern const QString errorImportNotUTF8;
extern const QString errorImport;
extern const QString errorProfile;
extern const QString errorRewrite;
extern const QString errorNotReady;

extern const QString settingsTab;
extern const QString sectionStatus;
extern const QString statusCorpus;
extern const QString statusProfile;
extern const QString statusModel;
extern const QString profileNotBuilt;
extern const QString modelStateUnknown;
extern const QString modelStateReady;
extern const QString modelStateMissing;
extern const QString modelStateOllamaMissing;
extern const QString modelStateMemory;
extern const QString sectionPronoun;
extern const QString pronounNote;
extern const QString rebuildProfile;
extern const QString importMore;
extern const QString forget;
extern const QString forgetConfirmTitle;
extern const QString forgetConfirmBody;
extern const QString forgetConfirmAction;

QString menuBarRewriting(const QString& label);
QString lastRewriteSummary(std::int64_t factsKept, std::int64_t factsTotal, bool lengthOK, bool structureOK);
QString pullProgress(std::int64_t completed, std::int64_t total);
// Under the importing bar: "1 message read", "250 messages read".
QString importProgress(std::int64_t messagesRead);
// On the page after an import: "1 message added", "0 messages added".
QString messagesAdded(std::int64_t added);
QString corpusStatus(std::int64_t messages, std::int64_t words, std::int64_t thresholdMessages,
                     std::int64_t thresholdWords);
QString corpusReady(std::int64_t messages, std::int64_t words);
QString pasteNote(std::int64_t thresholdMessages, std::int64_t thresholdWords);
QString senderRow(const QString& address, std::int64_t messages);
QString rewritingLine(std::int64_t attempt, std::int64_t of, std::int64_t seed);
QString rewritingBlockLine(std::int64_t block, std::int64_t of);
QString checkLength(std::int64_t words, std::int64_t draftWords, double low, double high);
QString checkStructureKept(const QString& structure);
QString checkStructureChanged(const QString& draft, const QString& rewrite);
QString profileBuilt(const QDateTime& date);
QString pronounLabel(VoicePronoun pronoun);
}  // namespace Voice

namespace Onboarding {
extern const QString allowAccess;
extern const QString next;
extern const QString finish;
extern const QString skip;
extern const QString back;
extern const QStringList screenTitles;
inline constexpr int permissionStep = 1;
extern const QString windowTitle;
extern const QString productName;
// The first page.
extern const QString whatItDoesTitle;
extern const QString whatItDoesLead;
extern const QString whatItDoesNote;
extern const QString sampleCaption;
extern const QString cleanSample;
extern const QString resetSample;
}  // namespace Onboarding

namespace Setup {
extern const QString whereItLivesTitle;
extern const QString grantedTitle;
extern const QString continueMessage;
extern const QString resumeRow;
extern const QString resumeRowAccessibility;
}  // namespace Setup

namespace Permission {
extern const QString doesTitle;
extern const QString doesNotTitle;
extern const QString granted;
extern const QString waitingForAnswer;
extern const QString notGrantedYet;
extern const QString grantedFallback;
extern const QString skipNote;
extern const QString settingsLinkNote;
extern const QString staleGrantHint;
extern const QStringList does;
extern const QStringList doesNot;

QString status(bool isTrusted, bool isAwaitingAnswer);

// The onboarding's permission page on this desktop, where trust is an X11
// display with the XTEST extension and nothing can be granted by a prompt.
extern const QString titleGranted;
extern const QString titleAsking;
extern const QString lead;
extern const QString grantedX11Only;
extern const QString x11OnlyNote;
extern const QString checkedAgain;
extern const QString notAvailableWayland;
extern const QString notAvailableNoXTest;
extern const QString worksWayland;
extern const QString doesNotWayland;
extern const QString worksNoXTest;
extern const QString doesNotNoXTest;
extern const QString routeWayland;
extern const QString routeNoXTest;

// The status line: granted where keys reach every window or X11 windows
// only; else what was found, or that a check found nothing new.
QString status(TrustSituation situation, bool isAwaitingAnswer);
// The note under a granted status.
QString grantedNote(TrustSituation situation);
// What still works, what does not, and what would change it, while not trusted.
QString whatWorks(TrustSituation situation);
QString whatDoesNot(TrustSituation situation);
QString route(TrustSituation situation);
}  // namespace Permission

namespace Relocation {
extern const QString windowTitle;
extern const QString title;
extern const QString body;
extern const QString how;
extern const QString move;
extern const QString notNow;
extern const QString moving;
extern const QString failedTitle;
extern const QString failed;
extern const QString failedDismiss;
}  // namespace Relocation

namespace Tryout {
extern const QString lead;
extern const QString copySample;
extern const QString copySampleAgain;
extern const QString copied;
extern const QString copiedAndCleaned;
extern const QString pasteTargetPlaceholder;
extern const QString alreadyClean;
extern const QString setupGroup;
extern const QString cleanOnCopy;
extern const QString launchAtLogin;
extern const QString launchAtLoginNote;

QString cleaned(std::int64_t removed);
QString cleanedOnCopy(std::int64_t removed);
QString stillHiding(std::int64_t count);
QString tally(const CleanSummary& summary);
std::optional<QString> headline(const TryoutVerdict& verdict);

extern const QString title;
extern const QString stepOneTitle;
extern const QString press;
extern const QString thenPasteBelow;
extern const QString changeShortcut;
extern const QString doneChangingShortcut;
extern const QString modeTrusted;
extern const QString modeX11Only;
extern const QString modeClipboardOnly;
extern const QString modeWayland;

// The note under the two steps, by where synthesised keys reach.
QString modeNote(TrustSituation situation);
// "Step 2", with ", done" while the step is done.
QString stepAccessibility(int number, bool isDone);
}  // namespace Tryout

namespace Privacy {
extern const QString railClaim;
extern const QString onlyTheUpdateCheckLeaves;
// The same line for a build without update checks, which sends nothing at all.
extern const QString nothingLeaves;
// The first page's privacy line: the daily check is named only where update checks are set up.
const QString& whatLeaves(bool checksForUpdates);
}  // namespace Privacy

namespace Updates {
extern const QString section;
extern const QString automaticToggle;
extern const QString checkNow;
extern const QString nothingIsDownloaded;
extern const QString nothingIsSent;
extern const QString manualOnly;
extern const QString neverChecked;
extern const QString whatItDoes;

QString lastChecked(const QDateTime& date);
QString installedVersion(const QString& version);

// The update check's own window and the section's words when the build has no feed.
extern const QString notSetUp;
extern const QString resultWindowTitle;
extern const QString upToDateTitle;
extern const QString failedTitle;
extern const QString openDownloadPage;
extern const QString close;
extern const QString neverDownloads;

QString availableTitle(const QString& version);
QString installedLine(const QString& version);
QString upToDateBody(const QString& version);
QString feedError(AppcastError error);
QString checkFailure(const UpdateCheckResult& result);
}  // namespace Updates

namespace Presets {
extern const QString label;
extern const QString standard;
extern const QString maximum;
extern const QString custom;
extern const QString note;
}  // namespace Presets

namespace Advanced {
extern const QString nfcIncluded;
}  // namespace Advanced

namespace Habits {
extern const QString disclosureRow;
extern const QString onYourOwnText;
extern const QString noScore;
extern const QString empty;
extern const QString rhythmHeading;
extern const QString rhythmHint;
extern const QString perThousandHeading;
extern const QString inThisTextHeading;
extern const QString tellsHeading;
extern const QString tellsNote;
extern const QString tellsEmpty;
extern const QString openersHeading;
extern const QString openersEmpty;
extern const QString observationsHeading;
extern const QString observationsNote;
extern const QString observationsNone;
extern const QString observationsTooShort;

extern const QString rowTells;
extern const QString rowDashes;
extern const QString rowHedges;
extern const QString rowContractions;
extern const QString rowFirstPerson;
extern const QString rowNumbers;
extern const QString rowProperNouns;
extern const QString rowTricolons;
extern const QString rowNotXButY;
extern const QString rowBullets;
extern const QString rowHeadings;
extern const QString rowBoldLeads;

QString counts(std::int64_t words, std::int64_t sentences, std::int64_t paragraphs);
QString rhythmSummary(double mean, double variation);
QString rhythmTooFew(std::int64_t sentences);
QString bucketLabel(const QString& range);
QString bucketCount(std::int64_t count);
QString ratesNeedMoreText(std::int64_t words);
QString more(std::int64_t count);
QString termLabel(const ProseTerm& term);
QString observationCounts(std::int64_t high, std::int64_t medium, std::int64_t low);
QString severity(HabitSeverity severity);
}  // namespace Habits

namespace Documents {
extern const QString menuRow;
extern const QString menuRowAccessibility;
extern const QString menuRowNote;

extern const QString windowTitle;
extern const QString emptyTitle;
extern const QString emptyNote;
extern const QString privacyNote;
extern const QString outputNote;
extern const QString choose;
extern const QString add;
extern const QString cleanAll;
extern const QString clean;
extern const QString cleanAgain;
extern const QString stop;
extern const QString cancel;
extern const QString remove;
extern const QString clear;
extern const QString openReport;
extern const QString openReportAccessibility;
extern const QString back;
extern const QString showInFinder;

extern const QString rowQueued;
extern const QString rowReading;
extern const QString rowWriting;
extern const QString rowNothingHidden;
extern const QString tileToRemove;
extern const QString tileToKeep;
extern const QString aggregateEyebrow;
extern const QString aggregateNothingYet;
extern const QString reportEyebrow;
extern const QString wouldChangeHeadline;
extern const QString nothingWritten;
extern const QString wroteIdenticalCopy;
extern const QString partsHeading;

QString menuRowBusy(std::int64_t done, std::int64_t total);
QString menuRowLoaded(std::int64_t count);
QString stateLabel(DocumentFileState state);
QString rowTally(const CleanSummary& summary, bool written);
QString rowWrote(const QString& name);
QString aggregateLine(std::int64_t read, std::int64_t cleaned, std::int64_t refused);
QString progressLine(std::int64_t done, std::int64_t total, bool isWriting);
QString reportHeadline(std::int64_t hidden, bool wouldChangeText);
QString wroteCopy(const QString& name);
// Under "Show in Files" when no file manager could show the copy: where it is.
QString revealFailed(const QString& folder);
QString kindName(DocumentKind kind);
QString fileFacts(DocumentKind kind, std::int64_t bytes);
QString fileSize(std::int64_t bytes);
QString partLabel(DocumentPartKind kind);
QString partDetail(const QString& partName);
QString partCount(const CleanSummary& summary);
QString findingsRow(std::int64_t count);
QString refusal(const DocumentRefusal& refusal);
}  // namespace Documents

namespace Settings {
extern const QString windowTitle;
extern const QString generalTab;
extern const QString shortcutTab;
extern const QString cleaningTab;
extern const QString appsTab;

// General
extern const QString launchAtLogin;
extern const QString cleanOnCopySection;
extern const QString cleanOnCopyToggle;
extern const QString cleanOnCopyCaption;
extern const QString permissionsSection;
extern const QString accessibility;
extern const QString granted;
extern const QString notGranted;
extern const QString showWelcomeAgain;
// The Accessibility row: granted, not granted (clipboard-only), or not available
// at all in a Wayland session without an X display.
QString permissionStatus(bool isTrusted, TrustSituation situation);
// Under the row: the onboarding's what-works, what-does-not and route while not
// trusted; the X11-only note while trusted inside a Wayland session; else none.
std::optional<QString> permissionCaption(bool isTrusted, TrustSituation situation);

// Shortcut
extern const QString shortcutSection;

// Apps: the excluded applications are named by the class of their windows.
extern const QString appsIntro;
extern const QString excludedSection;
extern const QString noneExcluded;
extern const QString identifierPlaceholder;
// What a screen reader names the field: the placeholder is only an example.
extern const QString identifierFieldName;
extern const QString add;
extern const QString identifierNote;
QString removeHelp(const QString& identifier);

// Voice
extern const QString pronounPickerLabel;
extern const QString forgetFailed;
}  // namespace Settings

}  // namespace Parvelle::AppStrings
