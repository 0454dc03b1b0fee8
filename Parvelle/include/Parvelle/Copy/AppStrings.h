#pragma once
// Copy: every text the user reads, grouped by screen, with the option copy and
// the formatting of numbers, sizes and dates.
//
// Every user-facing text, grouped by screen. Fixed English: numbers in plain
// digits, a noun singular exactly at 1, "..." as three full stops, " · " between
// the parts of a tally, and formatter output passed through plainSpaces.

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
inline const QString copied = QStringLiteral("Copied.");
inline const QString nothingSelectedOrOnClipboard = QStringLiteral("Nothing selected, and nothing on your clipboard to clean.");
inline const QString nothingOnClipboard = QStringLiteral("Nothing on your clipboard to clean.");
inline const QString protectedClipboard = QStringLiteral("That clipboard is marked private by the app that filled it, so it was left untouched.");
inline const QString writeFailed = QStringLiteral("Couldn't put the cleaned text on the clipboard.");
inline const QString undoneToField = QStringLiteral("Original text is back on your clipboard. Press Ctrl+V to restore it.");
inline const QString undoneToClipboard = QStringLiteral("Original text restored to the clipboard.");
inline const QString loginItemRefused = QStringLiteral("The system refused the login-item change.");
inline const QString adjustedFormatting = QStringLiteral("Adjusted formatting with your Advanced switches; nothing was hiding in this text.");
inline const QString nothingHidden = QStringLiteral("Nothing was hiding in this text.");

QString cleaned(CleanTarget target, std::int64_t changed, bool didChangeText);
QString cleaned(std::int64_t changed, bool didChangeText);
QString nothingToClean(CleanTarget target);
QString disabledForApp(const QString& app);
// The hotkey could not be grabbed: which shortcut, why, and where to pick another.
QString hotkeyRefused(const QString& shortcut, GrabRefusal refusal);
}  // namespace Status

namespace Launch {
// Printed on standard error when the app is started without a display.
inline const QString noGraphicalSession =
    QStringLiteral("Parvelle needs a graphical session (X11, or XWayland), and none was found.");
}  // namespace Launch

namespace Paste {
inline const QString cleaned = QStringLiteral("Cleaned and copied");
inline const QString nothingHiding = QStringLiteral("Nothing was hiding. Copied as-is");
inline const QString nothingRemoved = QStringLiteral("Nothing needed removing. Copied as-is");
inline const QString adjustedFormatting = QStringLiteral("Adjusted formatting with your Advanced switches; nothing was hiding in this text. Copied.");
inline const QString copyFailed = QStringLiteral("Cleaned, but the clipboard could not be written, so copy it from the box by hand");

QString status(std::int64_t changed, bool didChangeText, bool hasFindings, bool didCopy);
}  // namespace Paste

namespace Shortcut {
inline const QString name = QStringLiteral("Clean selection or clipboard");
inline const QString blurbGranted = QStringLiteral("Press this anywhere. With text selected, Parvelle cleans it and gives your clipboard back untouched. With nothing selected, it cleans your clipboard and leaves the cleaned text on it, ready to paste.");
inline const QString blurbClipboardOnly = QStringLiteral("Press this anywhere. Without Accessibility permission Parvelle cleans your clipboard and leaves the cleaned text on it, ready to paste.");

QString blurb(bool isAccessibilityTrusted);

// The shortcut recorder.
inline const QString recordPrompt = QStringLiteral("Type the new shortcut");
inline const QString needsModifier = QStringLiteral("Hold Ctrl, Alt or Meta with the key.");
// The recorder's tooltip, naming the shortcut Backspace goes back to.
QString recorderHelp(const QString& defaultShortcut);
// A new shortcut was refused; `kept` is the shortcut that stays.
QString refused(const QString& shortcut, GrabRefusal refusal, const QString& kept);
// The current shortcut is not held, said under the recorder.
QString notHeld(const QString& shortcut, GrabRefusal refusal);
}  // namespace Shortcut

namespace Findings {
inline const QString empty = QStringLiteral("No hidden characters found.");
inline const QString emptyButAdjusted = QStringLiteral("Your Advanced switches still changed the formatting: spacing, line endings or normalisation. Those passes rewrite the whole text, so they have nothing to list here.");
inline const QString colWhere = QStringLiteral("Where");
inline const QString colCharacter = QStringLiteral("Character");
inline const QString colName = QStringLiteral("Unicode name");
inline const QString colAction = QStringLiteral("What we did");
inline const QString glyphInvisible = QStringLiteral("Invisible: this character draws nothing at all");
inline const QString glyphSpace = QStringLiteral("A space that is not the ordinary one");
inline const QString glyphSpacePlain = QStringLiteral("The ordinary space");
inline const QString glyphBreak = QStringLiteral("A line ending");
inline const QString glyphBreakPlain = QStringLiteral("The ordinary line ending");
inline const QString glyphLookalike = QStringLiteral("Looks exactly like the character it becomes");
inline const QString glyphBecomes = QStringLiteral("becomes");

std::optional<QString> glyphLabel(GlyphShape shape);
QString cellLabel(const Finding& finding);
QString summary(std::int64_t count);
}  // namespace Findings

namespace Verdict {
inline const QString changedOnlyHeadline = QStringLiteral("Your Advanced switches changed this text.");
inline const QString intactNote = QStringLiteral("Every visible word is exactly as you pasted it.");
inline const QString cleanNote = QStringLiteral("Every character in it is one you can see.");
inline const QString tileRemoved = QStringLiteral("removed");
inline const QString tileRemovedDetail = QStringLiteral("hidden");
inline const QString tileKept = QStringLiteral("kept");
inline const QString tileKeptDetail = QStringLiteral("load-bearing");
inline const QString tileNotTargeted = QStringLiteral("found");
inline const QString tileNotTargetedDetail = QStringLiteral("not targeted");

QString headline(std::int64_t removed);
QString keptNote(std::int64_t count);
QString notTargetedNote(std::int64_t count);
QString replacedNote(std::int64_t count);
QString tileReplacedNote(std::int64_t count);
bool isQuiet(const CleanResult& result);
}  // namespace Verdict

namespace Voice {
inline const QString menuRow = QStringLiteral("Rewrite in my voice");
inline const QString menuRowAccessibility = QStringLiteral("Open the rewrite window");
inline const QString menuRowNote = QStringLiteral("Rewrites a draft the way you write, on this computer.");
inline const QString clipboardRow = QStringLiteral("Rewrite clipboard in my voice");
inline const QString clipboardRowAccessibility = QStringLiteral("Rewrite what is on the clipboard in my voice");
inline const QString clipboardRowNote = QStringLiteral("Rewrites what you last copied, then hands it back for you to paste.");
inline const QString copyLastRewrite = QStringLiteral("Copy last rewrite");
inline const QString openRewrite = QStringLiteral("Open");
inline const QString openRewriteAccessibility = QStringLiteral("Open the rewrite window on this result");

inline const QString windowTitle = QStringLiteral("Rewrite in my voice");
inline const QString privacy = QStringLiteral("Your messages, your profile and every rewrite stay on this computer. The only network call this feature makes is to Ollama at 127.0.0.1.");
inline const QString checking = QStringLiteral("Checking this computer");

inline const QString ollamaTitle = QStringLiteral("Ollama is not running");
inline const QString ollamaBody = QStringLiteral("Parvelle runs the model through Ollama, a free app that keeps models on your computer. Install it, open it once, then check again.");
inline const QString ollamaGet = QStringLiteral("Get Ollama");
inline const QString checkAgain = QStringLiteral("Check again");
inline const QString memoryTitle = QStringLiteral("This computer needs 16 GB of memory");
inline const QString memoryBody = QStringLiteral("The model holds about 8 GB of memory while it writes, so a computer with less than 16 GB swaps instead. Nothing is downloaded on this computer.");
inline const QString modelTitle = QStringLiteral("Download the model");
inline const QString modelBody = QStringLiteral("Ollama downloads the model once, about 8 GB, and keeps it for every rewrite after that. It is the only thing this feature fetches.");
inline const QString modelDownload = QStringLiteral("Download");
inline const QString pullingTitle = QStringLiteral("Downloading the model");
inline const QString pullStarting = QStringLiteral("Starting the download");

inline const QString corpusTitle = QStringLiteral("Import your own messages");
inline const QString corpusBody = QStringLiteral("Your profile is built from messages you wrote. Bring them from a Slack export, from your sent mail, from a text file, or by pasting them. Every message is read and stored on this computer.");
inline const QString corpusEmpty = QStringLiteral("Nothing imported yet");
inline const QString importAppends = QStringLiteral("A second import is added to what you already have. Messages you have imported before are counted and skipped.");
inline const QString importSection = QStringLiteral("What are you importing?");
inline const QString formatSlack = QStringLiteral("Slack export");
inline const QString formatMbox = QStringLiteral("Sent mail");
inline const QString formatText = QStringLiteral("Text file");
inline const QString formatPaste = QStringLiteral("Paste");
inline const QString formatJSONL = QStringLiteral("JSONL");
inline const QString chooseSlack = QStringLiteral("Choose zip or folder...");
inline const QString chooseMailbox = QStringLiteral("Choose mailbox...");
inline const QString chooseFile = QStringLiteral("Choose file...");
inline const QString filterZip = QStringLiteral("Zip archives (*.zip)");
inline const QString filterPlainText = QStringLiteral("Plain text (*.txt *.text)");
inline const QString filterJSONL = QStringLiteral("JSON Lines (*.jsonl)");
inline const QString importing = QStringLiteral("Reading your messages");
inline const QString slackStepOpen = QStringLiteral("In a browser, open Slack, then Workspace settings, then Import and export data, then Export.");
inline const QString slackStepRange = QStringLiteral("Choose a date range and start the export.");
inline const QString slackStepWait = QStringLiteral("Slack emails you a link when it is ready, usually within minutes and sometimes within an hour.");
inline const QString slackStepChoose = QStringLiteral("Download the zip and choose it here.");
inline const QString slackAdminNote = QStringLiteral("Only a workspace owner or admin can export a Slack workspace. The other sources on this screen need nobody's permission.");
// The steps of two Linux mail clients: Evolution saves a folder as mbox, Thunderbird keeps one.
inline const QString mailStepSelect = QStringLiteral("In Evolution, open the Sent folder and select all of its messages.");
inline const QString mailStepExport = QStringLiteral("Open the File menu and choose Save as mbox.");
inline const QString mailStepChoose = QStringLiteral("Save it anywhere, then choose it here. With Thunderbird there is nothing to export: choose the file named Sent in its profile folder, under Mail or ImapMail.");
inline const QString textFileNote = QStringLiteral("A plain text file of your own messages: one message per paragraph, with a blank line between them.");
inline const QString pastePlaceholder = QStringLiteral("Paste your own messages here, one per paragraph, with a blank line between them");
inline const QString pasteImport = QStringLiteral("Import what I pasted");
inline const QString pickUserTitle = QStringLiteral("Which of these is you?");
inline const QString pickUserNote = QStringLiteral("Only the messages you wrote are read. Everybody else in the export is skipped.");
inline const QString pickUserConfirm = QStringLiteral("Import my messages");
inline const QString noUsersFound = QStringLiteral("This export does not name any users, so there is nobody to pick. Choose the zip Slack sent you, or the folder it unpacks to, the one holding users.json.");
inline const QString pickSenderTitle = QStringLiteral("Which address is yours?");
inline const QString pickSenderNote = QStringLiteral("Only the messages you sent from this address are read. Messages from anybody else are never stored.");
inline const QString noSendersFound = QStringLiteral("This file names no senders, so there is nobody to pick. Choose the Sent mailbox you exported from your mail app.");
inline const QString cancel = QStringLiteral("Cancel");

inline const QString buildingProfile = QStringLiteral("Building your profile");
inline const QString profileNote = QStringLiteral("The profile is a short description of how you write: your casing, your sentence lengths, the punctuation you reach for. It is a file on this computer and it goes nowhere else.");
inline const QString draftLabel = QStringLiteral("Your draft");
inline const QString resultDraftHeading = QStringLiteral("Your draft");
inline const QString draftPlaceholder = QStringLiteral("Type or paste the draft you want rewritten");
inline const QString rewrite = QStringLiteral("Rewrite");
inline const QString clipboardEmptyTitle = QStringLiteral("Nothing to rewrite");
inline const QString clipboardEmpty = QStringLiteral("There is no text on the clipboard to rewrite. Copy the words you want rewritten, then press this again.");

inline const QString resultRewriteHeading = QStringLiteral("The rewrite");
inline const QString resultPassed = QStringLiteral("Every fact and every name in your draft survived.");
inline const QString resultFailed = QStringLiteral("Some of your draft did not survive. What is missing is marked below. You can still copy the rewrite.");
inline const QString checkHeading = QStringLiteral("The check");
inline const QString checkFacts = QStringLiteral("Facts");
inline const QString checkSpans = QStringLiteral("Names to keep");
inline const QString checkKept = QStringLiteral("Kept");
inline const QString checkMissing = QStringLiteral("Missing");
inline const QString checkNoFacts = QStringLiteral("Your draft pinned no facts.");
inline const QString checkNoSpans = QStringLiteral("Your draft named nobody to carry across.");
inline const QString checkLengthOK = QStringLiteral("Inside the band");
inline const QString checkLengthOff = QStringLiteral("Outside the band");
inline const QString checkCleanOK = QStringLiteral("The rewrite survives our own maximum clean.");
inline const QString checkCleanOff = QStringLiteral("The rewrite holds characters our own maximum clean would change.");
inline const QString copyRewrite = QStringLiteral("Copy rewrite");
inline const QString copied = QStringLiteral("Copied");
inline const QString tryAgain = QStringLiteral("Try again");
inline const QString backToDraft = QStringLiteral("Back to draft");

inline const QString failedTitle = QStringLiteral("The rewrite did not run");
inline const QString downloadFailedTitle = QStringLiteral("The download did not finish");
inline const QString importFailedTitle = QStringLiteral("The import did not run");
inline const QString profileFailedTitle = QStringLiteral("The profile was not built");
inline const QString startOver = QStringLiteral("Start again");
inline const QString errorOllamaUnreachable = QStringLiteral("Ollama stopped answering at 127.0.0.1. Open it and try again.");
inline const QString errorDownload = QStringLiteral("The download stopped before the model was complete. Check that Ollama is running, then try again.");
inline const QString errorImportNoMessages = QStringLiteral("No messages by that person are in this export. Pick another name, or another export.");
inline const QString errorImportNotAFolder = QStringLiteral("A Slack export is the zip Slack sent you, or the folder it unpacks to. Choose one of those.");
inline const QString errorImportNotAMailbox = QStringLiteral("A sent mailbox is an mbox file, or the mbox package Mail writes when it exports one. Choose one of those.");
inline const QString errorImportUnsafeArchive = QStringLiteral("Nothing was unpacked. That zip names files that would be written outside the folder it unpacks to, so it was refused. Choose the zip Slack sent you.");
inline const QString errorImportUnreadable = QStringLiteral("That file could not be read. Check that it is the file you meant, then try again.");
inline const QString errorImportNotUTF8 = QStringLiteral("That file is not UTF-8 text, so its messages could not be read. Save it as UTF-8 in your text editor, then try again.");
inline const QString errorImport = QStringLiteral("Nothing was imported. Check that the file you chose is the one you meant, then try again.");
inline const QString errorProfile = QStringLiteral("Your profile could not be built. Check that the messages you imported are still on this computer.");
inline const QString errorRewrite = QStringLiteral("The model did not finish. Check that Ollama is running, then try again.");
inline const QString errorNotReady = QStringLiteral("Setup is not finished, so there is nothing to rewrite with yet.");

inline const QString settingsTab = QStringLiteral("Voice");
inline const QString sectionStatus = QStringLiteral("Your voice");
inline const QString statusCorpus = QStringLiteral("Messages");
inline const QString statusProfile = QStringLiteral("Profile");
inline const QString statusModel = QStringLiteral("Model");
inline const QString profileNotBuilt = QStringLiteral("Not built yet");
inline const QString modelStateUnknown = QStringLiteral("Not checked yet");
inline const QString modelStateReady = QStringLiteral("Downloaded");
inline const QString modelStateMissing = QStringLiteral("Not downloaded");
inline const QString modelStateOllamaMissing = QStringLiteral("Ollama is not running");
inline const QString modelStateMemory = QStringLiteral("This computer has under 16 GB");
inline const QString sectionPronoun = QStringLiteral("How your profile refers to you");
inline const QString pronounNote = QStringLiteral("The profile is written about you in the third person, so it needs one word for you. It is used nowhere else.");
inline const QString rebuildProfile = QStringLiteral("Rebuild profile");
inline const QString importMore = QStringLiteral("Import more messages");
inline const QString forget = QStringLiteral("Forget my voice");
inline const QString forgetConfirmTitle = QStringLiteral("Forget your voice?");
inline const QString forgetConfirmBody = QStringLiteral("This deletes the messages you imported, the counts beside them and your profile. The model stays where Ollama keeps it.");
inline const QString forgetConfirmAction = QStringLiteral("Forget");

QString menuBarRewriting(const QString& label);
QString lastRewriteSummary(std::int64_t factsKept, std::int64_t factsTotal, bool lengthOK, bool structureOK);
QString pullProgress(std::int64_t completed, std::int64_t total);
// Under the importing bar: "1 message read", "250 messages read".
QString importProgress(std::int64_t messagesRead);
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
inline const QString allowAccess = QStringLiteral("Allow access");
inline const QString next = QStringLiteral("Next");
inline const QString finish = QStringLiteral("Start using Parvelle");
inline const QString skip = QStringLiteral("Skip for now");
inline const QString back = QStringLiteral("Back");
inline const QStringList screenTitles = {QStringLiteral("What it does"), QStringLiteral("One permission"),
                                         QStringLiteral("Try the hotkey")};
inline constexpr int permissionStep = 1;
inline const QString windowTitle = QStringLiteral("Welcome to Parvelle");
inline const QString productName = QStringLiteral("Parvelle");
// The first page.
inline const QString whatItDoesTitle = QStringLiteral("Text hygiene, in every app");
inline const QString whatItDoesLead = QStringLiteral("Chat windows, CMSes and PDFs leave characters in your text that you cannot see.");
inline const QString whatItDoesNote = QStringLiteral("Parvelle removes the ones doing no job, and lists the ones your emoji and non-Latin text need.");
inline const QString sampleCaption = QStringLiteral("Try it on this line");
inline const QString cleanSample = QStringLiteral("Clean this sample");
inline const QString resetSample = QStringLiteral("Reset the sample");
}  // namespace Onboarding

namespace Setup {
inline const QString whereItLivesTitle = QStringLiteral("Parvelle lives up here.");
inline const QString grantedTitle = QStringLiteral("Accessibility is on.");
inline const QString continueMessage = QStringLiteral("Click the menu bar icon to finish setting up.");
inline const QString resumeRow = QStringLiteral("Finish setting up");
inline const QString resumeRowAccessibility = QStringLiteral("Finish setting up Parvelle");
}  // namespace Setup

namespace Permission {
inline const QString doesTitle = QStringLiteral("What it lets Parvelle do");
inline const QString doesNotTitle = QStringLiteral("What it does not do");
inline const QString granted = QStringLiteral("Granted. The shortcut cleans your selection.");
inline const QString waitingForAnswer = QStringLiteral("Waiting for the system. This updates on its own.");
inline const QString notGrantedYet = QStringLiteral("Not granted yet. This updates on its own.");
inline const QString grantedFallback = QStringLiteral("With nothing selected it cleans your clipboard instead.");
inline const QString skipNote = QStringLiteral("Skip it, and the shortcut then cleans your clipboard instead.");
inline const QString settingsLinkNote = QStringLiteral("if the dialog does not appear.");
inline const QString staleGrantHint = QStringLiteral("If Settings already lists Parvelle as allowed and cleaning still does nothing, the system is remembering an older copy of the app. Remove Parvelle from the Accessibility list with the minus button, then add it again.");
inline const QStringList does = {QStringLiteral("Read the text you selected."),
                                 QStringLiteral("Write the cleaned text back."),
                                 QStringLiteral("Both only on the shortcut.")};
inline const QStringList doesNot = {QStringLiteral("No keystroke logging, ever."), QStringLiteral("No screen reading."),
                                    QStringLiteral("Nothing at any other moment.")};

QString status(bool isTrusted, bool isAwaitingAnswer);

// The onboarding's permission page on this desktop, where trust is an X11
// display with the XTEST extension and nothing can be granted by a prompt.
inline const QString titleGranted = QStringLiteral("Accessibility is on");
inline const QString titleAsking = QStringLiteral("One permission, for one reason");
inline const QString lead = QStringLiteral("Cleaning text you have selected in another app needs Accessibility: an X11 session whose XTEST extension lets Parvelle press Copy and Paste for you.");
inline const QString grantedX11Only = QStringLiteral("Granted for X11 apps. The shortcut cleans your selection there.");
inline const QString x11OnlyNote = QStringLiteral("This is a Wayland session, so the shortcut and its key presses reach only X11 apps. For text in other apps, paste it into the box in Parvelle's popover.");
inline const QString checkedAgain = QStringLiteral("Checked again just now: nothing has changed.");
inline const QString notAvailableWayland = QStringLiteral("Not available in this Wayland session.");
inline const QString notAvailableNoXTest = QStringLiteral("Not available: no X display with the XTEST extension.");
inline const QString worksWayland = QStringLiteral("What works: paste text into the box in Parvelle's popover and it comes back cleaned.");
inline const QString doesNotWayland = QStringLiteral("What does not: the shortcut and cleaning a selection, because a Wayland session lets no app send keys to another.");
inline const QString worksNoXTest = QStringLiteral("What works: the shortcut cleans your clipboard, exactly as with nothing selected.");
inline const QString doesNotNoXTest = QStringLiteral("What does not: cleaning a selection in place, which needs XTEST to press Copy and Paste.");
inline const QString routeWayland = QStringLiteral("Log out \u25B8 choose an X11 (Xorg) session at the login screen \u25B8 log in");
inline const QString routeNoXTest = QStringLiteral("Start an X server with the XTEST extension \u25B8 open Parvelle again");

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
inline const QString windowTitle = QStringLiteral("Move Parvelle");
inline const QString title = QStringLiteral("Move Parvelle to your Applications folder");
inline const QString body = QStringLiteral("Parvelle is running from outside your Applications folder. From there an update can fail to install, and the system can forget the Accessibility permission whenever the app is replaced or moved.");
inline const QString how = QStringLiteral("Move it and Parvelle copies itself to Applications, quits, then opens again from the new copy. The copy you are running now is left exactly where it is.");
inline const QString move = QStringLiteral("Move to Applications");
inline const QString notNow = QStringLiteral("Not now");
inline const QString moving = QStringLiteral("Copying Parvelle to your Applications folder.");
inline const QString failedTitle = QStringLiteral("The move did not finish");
inline const QString failed = QStringLiteral("The copy you are running now is untouched. Open a Files window, drag Parvelle into your Applications folder yourself, then open it from there.");
inline const QString failedDismiss = QStringLiteral("Close");
}  // namespace Relocation

namespace Tryout {
inline const QString lead = QStringLiteral("Two steps, on a line with hidden characters in it.");
inline const QString copySample = QStringLiteral("Copy the sample");
inline const QString copySampleAgain = QStringLiteral("Copy it again");
inline const QString copied = QStringLiteral("On your clipboard, hidden characters and all.");
inline const QString copiedAndCleaned = QStringLiteral("On your clipboard, cleaned on the way.");
inline const QString pasteTargetPlaceholder = QStringLiteral("Paste here");
inline const QString alreadyClean = QStringLiteral("Nothing was hiding in that.");
inline const QString setupGroup = QStringLiteral("Two things you can turn on");
inline const QString cleanOnCopy = QStringLiteral("Clean as you copy");
inline const QString launchAtLogin = QStringLiteral("Launch at login");
inline const QString launchAtLoginNote = QStringLiteral("Parvelle is in the menu bar when your computer starts.");

QString cleaned(std::int64_t removed);
QString cleanedOnCopy(std::int64_t removed);
QString stillHiding(std::int64_t count);
QString tally(const CleanSummary& summary);
std::optional<QString> headline(const TryoutVerdict& verdict);

inline const QString title = QStringLiteral("Try the hotkey");
inline const QString stepOneTitle = QStringLiteral("Copy the sample");
inline const QString press = QStringLiteral("Press");
inline const QString thenPasteBelow = QStringLiteral("then paste below");
inline const QString changeShortcut = QStringLiteral("Change");
inline const QString doneChangingShortcut = QStringLiteral("Done");
inline const QString modeTrusted = QStringLiteral("Accessibility is on, so you can also select text anywhere and press the shortcut in place.");
inline const QString modeX11Only = QStringLiteral("Accessibility is on for X11 apps, so in those you can also select text and press the shortcut in place.");
inline const QString modeClipboardOnly = QStringLiteral("Accessibility is off, so the shortcut cleans your clipboard, which is exactly these two steps.");
inline const QString modeWayland = QStringLiteral("Accessibility is off in this Wayland session and the shortcut cannot reach any app, so paste into the box in Parvelle's popover instead.");

// The note under the two steps, by where synthesised keys reach.
QString modeNote(TrustSituation situation);
// "Step 2", with ", done" while the step is done.
QString stepAccessibility(int number, bool isDone);
}  // namespace Tryout

namespace Privacy {
inline const QString railClaim = QStringLiteral("Your text never leaves this computer.");
inline const QString nothingLeavesThisMac = QStringLiteral("One thing ever leaves this computer, and it is not your text: a daily check for a new version. No account, no telemetry, no uploads.");
}  // namespace Privacy

namespace Updates {
inline const QString section = QStringLiteral("Updates");
inline const QString automaticToggle = QStringLiteral("Check for new versions automatically");
inline const QString checkNow = QStringLiteral("Check now");
inline const QString nothingIsDownloaded = QStringLiteral("Nothing is downloaded or installed until you say yes.");
inline const QString nothingIsSent = QStringLiteral("It sends no id, no profile and nothing about your text.");
inline const QString manualOnly = QStringLiteral("Off, nothing is checked unless you press the button.");
inline const QString neverChecked = QStringLiteral("Not checked yet");
inline const QString whatItDoes = QStringLiteral("Once a day, the update server is asked for the list of versions.");

QString lastChecked(const QDateTime& date);
QString installedVersion(const QString& version);

// The update check's own window and the section's words when the build has no feed.
inline const QString notSetUp = QStringLiteral("Update checks are not set up in this build of Parvelle.");
inline const QString resultWindowTitle = QStringLiteral("Parvelle updates");
inline const QString upToDateTitle = QStringLiteral("Parvelle is up to date");
inline const QString failedTitle = QStringLiteral("The update check did not finish");
inline const QString openDownloadPage = QStringLiteral("Open the download page");
inline const QString close = QStringLiteral("Close");
inline const QString neverDownloads = QStringLiteral("Nothing has been downloaded. The download page opens in your browser, and what happens next is up to you.");

QString availableTitle(const QString& version);
QString installedLine(const QString& version);
QString upToDateBody(const QString& version);
QString feedError(AppcastError error);
QString checkFailure(const UpdateCheckResult& result);
}  // namespace Updates

namespace Presets {
inline const QString label = QStringLiteral("Cleanup level");
inline const QString standard = QStringLiteral("Standard");
inline const QString maximum = QStringLiteral("Maximum");
inline const QString custom = QStringLiteral("Custom");
inline const QString note = QStringLiteral("Standard removes only characters you cannot see. Maximum also rewrites text you can see (look-alike letters, quotes, dashes and spacing), so it is a choice, not a default.");
}  // namespace Presets

namespace Advanced {
inline const QString nfcIncluded = QStringLiteral("Included in compatibility normalisation (NFKC)");
}  // namespace Advanced

namespace Habits {
inline const QString disclosureRow = QStringLiteral("See your prose habits");
inline const QString onYourOwnText = QStringLiteral("Counted in your text as it was, before the clean.");
inline const QString noScore = QStringLiteral("No score and no verdict. Habits, and what to change.");
inline const QString empty = QStringLiteral("There is nothing here to read yet.");
inline const QString rhythmHeading = QStringLiteral("Sentence rhythm");
inline const QString rhythmHint = QStringLiteral("Under 0.35 means they are all about the same length.");
inline const QString perThousandHeading = QStringLiteral("Per 1000 words");
inline const QString inThisTextHeading = QStringLiteral("In this text");
inline const QString tellsHeading = QStringLiteral("Tell words and phrases");
inline const QString tellsNote = QStringLiteral("Over-represented in generated prose. One is nothing.");
inline const QString tellsEmpty = QStringLiteral("None of the tracked tell words or phrases are here.");
inline const QString openersHeading = QStringLiteral("Sentence openers");
inline const QString openersEmpty = QStringLiteral("No sentence opens with a stock transition.");
inline const QString observationsHeading = QStringLiteral("What stood out");
inline const QString observationsNote = QStringLiteral("Each names a habit and what to change about it.");
inline const QString observationsNone = QStringLiteral("Nothing stood out. That is not proof of anything either.");
inline const QString observationsTooShort = QStringLiteral("Too little text for the habit checks to say anything.");

inline const QString rowTells = QStringLiteral("Tell words and phrases");
inline const QString rowDashes = QStringLiteral("Em and en dashes");
inline const QString rowHedges = QStringLiteral("Hedges");
inline const QString rowContractions = QStringLiteral("Contractions");
inline const QString rowFirstPerson = QStringLiteral("First person");
inline const QString rowNumbers = QStringLiteral("Numbers");
inline const QString rowProperNouns = QStringLiteral("Proper nouns");
inline const QString rowTricolons = QStringLiteral("Three-item lists");
inline const QString rowNotXButY = QStringLiteral("\"Not X, but Y\" framings");
inline const QString rowBullets = QStringLiteral("Bullets");
inline const QString rowHeadings = QStringLiteral("Headings");
inline const QString rowBoldLeads = QStringLiteral("Bold-lead bullets");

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
inline const QString menuRow = QStringLiteral("Clean files...");
inline const QString menuRowAccessibility = QStringLiteral("Open the file cleaning window");
inline const QString menuRowNote = QStringLiteral("Word, Markdown and plain text. Drop them on the window.");

inline const QString windowTitle = QStringLiteral("Clean files");
inline const QString emptyTitle = QStringLiteral("Drop your files here");
inline const QString emptyNote = QStringLiteral("Word (.docx), Markdown (.md) and plain text (.txt).");
inline const QString privacyNote = QStringLiteral("Nothing is uploaded. Every file is read and cleaned on this computer.");
inline const QString outputNote = QStringLiteral("A cleaned copy is written beside the original as \"Name (cleaned).docx\". Your file is never changed.");
inline const QString choose = QStringLiteral("Choose files...");
inline const QString add = QStringLiteral("Add files...");
inline const QString cleanAll = QStringLiteral("Clean all");
inline const QString clean = QStringLiteral("Clean");
inline const QString cleanAgain = QStringLiteral("Clean again");
inline const QString stop = QStringLiteral("Stop");
inline const QString cancel = QStringLiteral("Cancel");
inline const QString remove = QStringLiteral("Remove");
inline const QString clear = QStringLiteral("Clear the list");
inline const QString openReport = QStringLiteral("Report");
inline const QString openReportAccessibility = QStringLiteral("Open this file's report");
inline const QString back = QStringLiteral("All files");
inline const QString showInFinder = QStringLiteral("Show in Files");

inline const QString rowQueued = QStringLiteral("Waiting to be read.");
inline const QString rowReading = QStringLiteral("Reading this file...");
inline const QString rowWriting = QStringLiteral("Writing the cleaned copy...");
inline const QString rowNothingHidden = QStringLiteral("Nothing is hiding in this document.");
inline const QString tileToRemove = QStringLiteral("to remove");
inline const QString tileToKeep = QStringLiteral("to keep");
inline const QString aggregateEyebrow = QStringLiteral("Across your files");
inline const QString aggregateNothingYet = QStringLiteral("Nothing read yet.");
inline const QString reportEyebrow = QStringLiteral("This document");
inline const QString wouldChangeHeadline = QStringLiteral("Your Advanced switches would change this document.");
inline const QString nothingWritten = QStringLiteral("Nothing has been written. Cleaning writes a separate copy and leaves this file exactly as it is.");
inline const QString wroteIdenticalCopy = QStringLiteral("Nothing needed removing, so the copy is identical to your file.");
inline const QString partsHeading = QStringLiteral("Where they are");

QString menuRowBusy(std::int64_t done, std::int64_t total);
QString menuRowLoaded(std::int64_t count);
QString stateLabel(DocumentFileState state);
QString rowTally(const CleanSummary& summary, bool written);
QString rowWrote(const QString& name);
QString aggregateLine(std::int64_t read, std::int64_t cleaned, std::int64_t refused);
QString progressLine(std::int64_t done, std::int64_t total, bool isWriting);
QString reportHeadline(std::int64_t hidden, bool wouldChangeText);
QString wroteCopy(const QString& name);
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
inline const QString windowTitle = QStringLiteral("Parvelle Settings");
inline const QString generalTab = QStringLiteral("General");
inline const QString shortcutTab = QStringLiteral("Shortcut");
inline const QString cleaningTab = QStringLiteral("Cleaning");
inline const QString appsTab = QStringLiteral("Apps");

// General
inline const QString launchAtLogin = QStringLiteral("Launch Parvelle at login");
inline const QString cleanOnCopySection = QStringLiteral("Clean on copy");
inline const QString cleanOnCopyToggle = QStringLiteral("Clean text automatically when I copy it");
inline const QString cleanOnCopyCaption = QStringLiteral("Watches the clipboard and cleans plain text as you copy it. Rich text, images and files are left alone, and clipboards marked private by password managers are never read at all.");
inline const QString permissionsSection = QStringLiteral("Permissions");
inline const QString accessibility = QStringLiteral("Accessibility");
inline const QString granted = QStringLiteral("Granted");
inline const QString notGranted = QStringLiteral("Not granted: clipboard-only mode");
inline const QString openSettings = QStringLiteral("Open Settings");
inline const QString showWelcomeAgain = QStringLiteral("Show the welcome screens again");
// The Accessibility row: granted, not granted (clipboard-only), or not available
// at all in a Wayland session without an X display.
QString permissionStatus(bool isTrusted, TrustSituation situation);
// Under the row: the onboarding's what-works, what-does-not and route while not
// trusted; the X11-only note while trusted inside a Wayland session; else none.
std::optional<QString> permissionCaption(bool isTrusted, TrustSituation situation);

// Shortcut
inline const QString shortcutSection = QStringLiteral("Global shortcut");

// Apps: the excluded applications are named by the class of their windows.
inline const QString appsIntro = QStringLiteral("The hotkey and clean-on-copy do nothing in these apps. Terminals and password managers are excluded out of the box, because silently rewriting text there is at best surprising.");
inline const QString excludedSection = QStringLiteral("Excluded apps");
inline const QString noneExcluded = QStringLiteral("None.");
inline const QString identifierPlaceholder = QStringLiteral("org.example.App");
inline const QString add = QStringLiteral("Add");
inline const QString identifierNote = QStringLiteral("Window class: the class part of an app's WM_CLASS, as xprop shows it. An app picker replaces this field in a later build.");
QString removeHelp(const QString& identifier);

// Voice
inline const QString pronounPickerLabel = QStringLiteral("How your profile refers to you");
inline const QString forgetFailed = QStringLiteral("Some of your voice files could not be deleted. What is left is counted above.");
}  // namespace Settings

}  // namespace Parvelle::AppStrings
