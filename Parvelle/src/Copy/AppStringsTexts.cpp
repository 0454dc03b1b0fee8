// The fixed texts named in AppStrings.h. They are defined here, once: defined
// inline in the header, each file that includes it would build every one of
// them again as the program starts.
#include "Parvelle/Copy/AppStrings.h"

namespace Parvelle::AppStrings {

namespace Status {
// Each definition here is a namespace-scope const QString, so it is built during static
// initialization, before main runs. QStringLiteral puts the UTF-16 text into read-only data at
// compile time, so building each object needs no heap allocation and no conversion from another
// encoding. None of the texts goes through tr(), so Qt's translation lookup never sees them. Code
// in another file that reads one of these from its own static initializer is not guaranteed to see
// the text, because C++ leaves the order of initialization between files unspecified.
const QString copied = QStringLiteral("Copied.");
// This message and the next one differ only in whether a selection is mentioned. They are separate
// objects, so changing the wording of one leaves the other exactly as it was.
const QString nothingSelectedOrOnClipboard = QStringLiteral("Nothing selected, and nothing on your clipboard to clean.");
const QString nothingOnClipboard = QStringLiteral("Nothing on your clipboard to clean.");
const QString protectedClipboard = QStringLiteral("That clipboard is marked private by the app that filled it, so it was left untouched.");
const QString writeFailed = QStringLiteral("Couldn't put the cleaned text on the clipboard.");
// The paste key is written into the literal, so this text stays the same whatever shortcut the
// program is set to use. Its neighbour on the next line gives the same result without naming a
// key.
const QString undoneToField = QStringLiteral("Original text is back on your clipboard. Press Ctrl+V to restore it.");
const QString undoneToClipboard = QStringLiteral("Original text restored to the clipboard.");
const QString loginItemRefused = QStringLiteral("The system refused the login-item change.");
// Paste::adjustedFormatting further down holds this same sentence followed by " Copied.". Changing
// the wording here does not change that copy, so the two must be edited together.
const QString adjustedFormatting = QStringLiteral("Adjusted formatting with your Advanced switches; nothing was hiding in this text.");
const QString nothingHidden = QStringLiteral("Nothing was hiding in this text.");
}  // namespace Status

namespace Launch {
// The product name is typed straight into this and many later literals. None of them builds its
// text from Onboarding::productName, so renaming the product means editing every string that
// contains it.
const QString noGraphicalSession = QStringLiteral("Parvelle needs a graphical session (X11, or XWayland), and none was found.");
}  // namespace Launch

namespace Paste {
// Of the five Paste texts, only adjustedFormatting ends with a full stop, and it comes from its
// closing "Copied.". The others end without punctuation, so any text placed after them has to
// allow for that difference.
const QString cleaned = QStringLiteral("Cleaned and copied");
const QString nothingHiding = QStringLiteral("Nothing was hiding. Copied as-is");
const QString nothingRemoved = QStringLiteral("Nothing needed removing. Copied as-is");
const QString adjustedFormatting = QStringLiteral("Adjusted formatting with your Advanced switches; nothing was hiding in this text. Copied.");
// This is the longest of the Paste texts. It reports a partial success, where the cleaning worked
// but the clipboard write did not, and it points the reader to the box as a manual fallback.
const QString copyFailed = QStringLiteral("Cleaned, but the clipboard could not be written, so copy it from the box by hand");
}  // namespace Paste

namespace Shortcut {
const QString name = QStringLiteral("Clean selection or clipboard");
// This text and blurbClipboardOnly describe the same shortcut under two permission states. Only
// this one describes the selection path, where the selected text is cleaned and the clipboard is
// given back untouched.
const QString blurbGranted = QStringLiteral("Press this anywhere. With text selected, Parvelle cleans it and gives your clipboard back untouched. With nothing selected, it cleans your clipboard and leaves the cleaned text on it, ready to paste.");
const QString blurbClipboardOnly = QStringLiteral("Press this anywhere. Without Accessibility permission Parvelle cleans your clipboard and leaves the cleaned text on it, ready to paste.");
const QString recordPrompt = QStringLiteral("Type the new shortcut");
// The text lists three modifiers: Ctrl, Alt and Meta. Shift is not among them, so wherever a
// missing modifier is checked, this wording only matches a rule that does not count Shift alone.
const QString needsModifier = QStringLiteral("Hold Ctrl, Alt or Meta with the key.");
}  // namespace Shortcut

namespace Findings {
// empty and emptyButAdjusted are two ways of saying that no hidden characters were found. The
// second adds that the Advanced passes still rewrote the text, and explains why those passes
// produce no rows to list.
const QString empty = QStringLiteral("No hidden characters found.");
const QString emptyButAdjusted = QStringLiteral("Your Advanced switches still changed the formatting: spacing, line endings or normalisation. Those passes rewrite the whole text, so they have nothing to list here.");
// These four column headings, Where, Character, Unicode name and What we did, are separate
// strings. Their left-to-right order depends on where they are used, not on the order in which
// they are defined.
const QString colWhere = QStringLiteral("Where");
const QString colCharacter = QStringLiteral("Character");
const QString colName = QStringLiteral("Unicode name");
const QString colAction = QStringLiteral("What we did");
// The glyph texts come in pairs for spaces and line endings: one describes an unusual form and the
// other, marked Plain, describes the ordinary form.
const QString glyphInvisible = QStringLiteral("Invisible: this character draws nothing at all");
const QString glyphSpace = QStringLiteral("A space that is not the ordinary one");
const QString glyphSpacePlain = QStringLiteral("The ordinary space");
const QString glyphBreak = QStringLiteral("A line ending");
const QString glyphBreakPlain = QStringLiteral("The ordinary line ending");
const QString glyphLookalike = QStringLiteral("Looks exactly like the character it becomes");
// This single word is not a full sentence, so it only reads correctly when other text is joined to
// it, for example "X becomes Y". That English word order is fixed by whatever code does the
// joining.
const QString glyphBecomes = QStringLiteral("becomes");
}  // namespace Findings

namespace Verdict {
// The tiles come as three pairs, each a short label followed by a detail line: removed/hidden,
// kept/load-bearing and found/not targeted. The label and the detail of a pair are independent
// objects.
const QString changedOnlyHeadline = QStringLiteral("Your Advanced switches changed this text.");
const QString intactNote = QStringLiteral("Every visible word is exactly as you pasted it.");
const QString cleanNote = QStringLiteral("Every character in it is one you can see.");
const QString tileRemoved = QStringLiteral("removed");
const QString tileRemovedDetail = QStringLiteral("hidden");
const QString tileKept = QStringLiteral("kept");
const QString tileKeptDetail = QStringLiteral("load-bearing");
const QString tileNotTargeted = QStringLiteral("found");
const QString tileNotTargetedDetail = QStringLiteral("not targeted");
}  // namespace Verdict

namespace Voice {
// windowTitle further down holds the same text as this menu row. Keeping one name for the command
// and its window depends on editing both by hand.
const QString menuRow = QStringLiteral("Rewrite in my voice");
// The accessibility variants give a longer, action-stating phrase next to a short visible label.
// Voice has three of them: menuRowAccessibility, clipboardRowAccessibility and
// openRewriteAccessibility.
const QString menuRowAccessibility = QStringLiteral("Open the rewrite window");
const QString menuRowNote = QStringLiteral("Rewrites a draft the way you write, on this computer.");
const QString clipboardRow = QStringLiteral("Rewrite clipboard in my voice");
const QString clipboardRowAccessibility = QStringLiteral("Rewrite what is on the clipboard in my voice");
const QString clipboardRowNote = QStringLiteral("Rewrites what you last copied, then hands it back for you to paste.");
const QString copyLastRewrite = QStringLiteral("Copy last rewrite");
const QString openRewrite = QStringLiteral("Open");
const QString openRewriteAccessibility = QStringLiteral("Open the rewrite window on this result");
const QString windowTitle = QStringLiteral("Rewrite in my voice");
// The privacy text names one local host as the feature's only network target. That host is written
// into the literal, and errorOllamaUnreachable repeats it, so changing the host means editing both
// texts.
const QString privacy = QStringLiteral("Your messages, your profile and every rewrite stay on this computer. The only network call this feature makes is to Ollama at 127.0.0.1.");
const QString checking = QStringLiteral("Checking this computer");
const QString ollamaTitle = QStringLiteral("Ollama is not running");
const QString ollamaBody = QStringLiteral("Parvelle runs the model through Ollama, a free app that keeps models on your computer. Install it, open it once, then check again.");
const QString ollamaGet = QStringLiteral("Get Ollama");
const QString checkAgain = QStringLiteral("Check again");
// The 16 GB figure appears here and again in memoryBody and modelStateMemory, and the 8 GB model
// size appears in memoryBody and modelBody. These are plain numbers in the text, and nothing in
// this file connects them to any computed limit.
const QString memoryTitle = QStringLiteral("This computer needs 16 GB of memory");
const QString memoryBody = QStringLiteral("The model holds about 8 GB of memory while it writes, so a computer with less than 16 GB swaps instead. Nothing is downloaded on this computer.");
const QString modelTitle = QStringLiteral("Download the model");
const QString modelBody = QStringLiteral("Ollama downloads the model once, about 8 GB, and keeps it for every rewrite after that. It is the only thing this feature fetches.");
const QString modelDownload = QStringLiteral("Download");
const QString pullingTitle = QStringLiteral("Downloading the model");
const QString pullStarting = QStringLiteral("Starting the download");
const QString corpusTitle = QStringLiteral("Import your own messages");
const QString corpusBody = QStringLiteral("Your profile is built from messages you wrote. Bring them from a Slack export, from your sent mail, from a text file, or by pasting them. Every message is read and stored on this computer.");
const QString corpusEmpty = QStringLiteral("Nothing imported yet");
// The text says repeated imports add to the stored messages and that duplicates are counted and
// skipped. The import behaviour has to match this promise.
const QString importAppends = QStringLiteral("A second import is added to what you already have. Messages you have imported before are counted and skipped.");
const QString importSection = QStringLiteral("What are you importing?");
// These five format names (Slack export, Sent mail, Text file, Paste and JSONL) are independent
// strings. Their order as choices depends on where they are used.
const QString formatSlack = QStringLiteral("Slack export");
const QString formatMbox = QStringLiteral("Sent mail");
const QString formatText = QStringLiteral("Text file");
const QString formatPaste = QStringLiteral("Paste");
const QString formatJSONL = QStringLiteral("JSONL");
// These labels end in three full stops, not a single ellipsis character. The same applies to
// Documents::menuRow, choose and add.
const QString chooseSlack = QStringLiteral("Choose zip or folder...");
const QString chooseMailbox = QStringLiteral("Choose mailbox...");
const QString chooseFile = QStringLiteral("Choose file...");
const QString panelOpen = QStringLiteral("Open");
// These use Qt's file-dialog name-filter form: a description, then space-separated glob patterns
// in parentheses. For example, filterPlainText accepts both notes.txt and notes.text, but not
// notes.md.
const QString filterZip = QStringLiteral("Zip archives (*.zip)");
const QString filterPlainText = QStringLiteral("Plain text (*.txt *.text)");
const QString filterJSONL = QStringLiteral("JSON Lines (*.jsonl)");
const QString importing = QStringLiteral("Reading your messages");
// The four slackStep texts are steps in a fixed order: open the export page, pick a range, wait
// for the mail, then choose the zip. The order comes from whoever arranges the steps, since the
// names carry no numbers.
const QString slackStepOpen = QStringLiteral("In a browser, open Slack, then Workspace settings, then Import and export data, then Export.");
const QString slackStepRange = QStringLiteral("Choose a date range and start the export.");
const QString slackStepWait = QStringLiteral("Slack emails you a link when it is ready, usually within minutes and sometimes within an hour.");
const QString slackStepChoose = QStringLiteral("Download the zip and choose it here.");
const QString slackAdminNote = QStringLiteral("Only a workspace owner or admin can export a Slack workspace. The other sources on this screen need nobody's permission.");
// The three mailStep texts form a sequence like the export steps above. The last one also covers a
// client that needs no export step, because its Sent file can be chosen directly.
const QString mailStepSelect = QStringLiteral("In Evolution, open the Sent folder and select all of its messages.");
const QString mailStepExport = QStringLiteral("Open the File menu and choose Save as mbox.");
const QString mailStepChoose = QStringLiteral("Save it anywhere, then choose it here. With Thunderbird there is nothing to export: choose the file named Sent in its profile folder, under Mail or ImapMail.");
// This note and pastePlaceholder state the same splitting rule, one message per paragraph with a
// blank line between them. The text and paste importers are expected to follow that rule.
const QString textFileNote = QStringLiteral("A plain text file of your own messages: one message per paragraph, with a blank line between them.");
const QString pastePlaceholder = QStringLiteral("Paste your own messages here, one per paragraph, with a blank line between them");
const QString pasteImport = QStringLiteral("Import what I pasted");
const QString pickUserTitle = QStringLiteral("Which of these is you?");
const QString pickUserNote = QStringLiteral("Only the messages you wrote are read. Everybody else in the export is skipped.");
const QString pickUserConfirm = QStringLiteral("Import my messages");
// The text names users.json as the file that marks the right folder. That file name is part of the
// literal, so it does not follow any constant defined elsewhere.
const QString noUsersFound = QStringLiteral("This export does not name any users, so there is nobody to pick. Choose the zip Slack sent you, or the folder it unpacks to, the one holding users.json.");
const QString pickSenderTitle = QStringLiteral("Which address is yours?");
const QString pickSenderNote = QStringLiteral("Only the messages you sent from this address are read. Messages from anybody else are never stored.");
const QString readingSenders = QStringLiteral("Reading who sent the messages in this mailbox");
const QString readingUsers = QStringLiteral("Reading who wrote in this export");
const QString noSendersFound = QStringLiteral("This file names no senders, so there is nobody to pick. Choose the Sent mailbox you exported from your mail app.");
// Documents::cancel holds the same word but is a separate object, so each window's Cancel label
// can be reworded on its own.
const QString cancel = QStringLiteral("Cancel");
const QString buildingProfile = QStringLiteral("Building your profile");
const QString profileNote = QStringLiteral("The profile is a short description of how you write: your casing, your sentence lengths, the punctuation you reach for. It is a file on this computer and it goes nowhere else.");
// resultDraftHeading has the same text as draftLabel. They are two objects, so the input label and
// the result heading can drift apart if only one is edited.
const QString draftLabel = QStringLiteral("Your draft");
const QString resultDraftHeading = QStringLiteral("Your draft");
const QString draftPlaceholder = QStringLiteral("Type or paste the draft you want rewritten");
const QString rewrite = QStringLiteral("Rewrite");
const QString clipboardEmptyTitle = QStringLiteral("Nothing to rewrite");
const QString clipboardEmpty = QStringLiteral("There is no text on the clipboard to rewrite. Copy the words you want rewritten, then press this again.");
const QString resultRewriteHeading = QStringLiteral("The rewrite");
// resultPassed and resultFailed are the two overall outcomes of the check. The failing text says
// the rewrite can still be copied, so copying is described as allowed even when the check fails.
const QString resultPassed = QStringLiteral("Every fact and every name in your draft survived.");
const QString resultFailed = QStringLiteral("Some of your draft did not survive. What is missing is marked below. You can still copy the rewrite.");
const QString checkHeading = QStringLiteral("The check");
const QString checkFacts = QStringLiteral("Facts");
const QString checkSpans = QStringLiteral("Names to keep");
const QString checkKept = QStringLiteral("Kept");
const QString checkMissing = QStringLiteral("Missing");
// checkNoFacts and checkNoSpans cover the empty cases of the Facts and Names lists. They read as
// complete sentences, so they stand in place of a list rather than inside one.
const QString checkNoFacts = QStringLiteral("Your draft pinned no facts.");
const QString checkNoSpans = QStringLiteral("Your draft named nobody to carry across.");
// The band in these two texts is not defined anywhere in this file. Each text only says whether
// the length fell inside it or outside it.
const QString checkLengthOK = QStringLiteral("Inside the band");
const QString checkLengthOff = QStringLiteral("Outside the band");
// The "maximum clean" wording here uses the same word as Presets::maximum. Renaming that preset
// leaves these two sentences unchanged.
const QString checkCleanOK = QStringLiteral("The rewrite survives our own maximum clean.");
const QString checkCleanOff = QStringLiteral("The rewrite holds characters our own maximum clean would change.");
const QString copyRewrite = QStringLiteral("Copy rewrite");
const QString copied = QStringLiteral("Copied");
const QString copyFailed = QStringLiteral("The clipboard could not be written, so nothing was copied.");
const QString tryAgain = QStringLiteral("Try again");
const QString backToDraft = QStringLiteral("Back to draft");
// Each of the five failure titles (rewrite, download, import, profile and start again) pairs with
// a longer body among the error texts below.
const QString failedTitle = QStringLiteral("The rewrite did not run");
const QString downloadFailedTitle = QStringLiteral("The download did not finish");
const QString importFailedTitle = QStringLiteral("The import did not run");
const QString profileFailedTitle = QStringLiteral("The profile was not built");
const QString startOver = QStringLiteral("Start again");
// The first error text repeats the local host named in privacy. Both literals must change together
// if that host changes.
const QString errorOllamaUnreachable = QStringLiteral("Ollama stopped answering at 127.0.0.1. Open it and try again.");
const QString errorDownload = QStringLiteral("The download stopped before the model was complete. Check that Ollama is running, then try again.");
const QString errorImportNoMessages = QStringLiteral("No messages by that person are in this export. Pick another name, or another export.");
// The import errors each name one cause: not a folder, not a mailbox, unsafe archive, unreadable,
// or not UTF-8. errorImport is the general text that names none of them.
const QString errorImportNotAFolder = QStringLiteral("A Slack export is the zip Slack sent you, or the folder it unpacks to. Choose one of those.");
const QString errorImportNotAMailbox = QStringLiteral("A sent mailbox is an mbox file, or the mbox package Mail writes when it exports one. Choose one of those.");
// The text promises that nothing was unpacked when an archive entry would land outside its target
// folder. That statement is only true if the whole archive is refused before any file is written.
const QString errorImportUnsafeArchive = QStringLiteral("Nothing was unpacked. That zip names files that would be written outside the folder it unpacks to, so it was refused. Choose the zip Slack sent you.");
const QString errorImportUnreadable = QStringLiteral("That file could not be read. Check that it is the file you meant, then try again.");
const QString errorImportNotUTF8 = QStringLiteral("That file is not UTF-8 text, so its messages could not be read. Save it as UTF-8 in your text editor, then try again.");
const QString errorImport = QStringLiteral("Nothing was imported. Check that the file you chose is the one you meant, then try again.");
const QString errorProfile = QStringLiteral("Your profile could not be built. Check that the messages you imported are still on this computer.");
const QString errorRewrite = QStringLiteral("The model did not finish. Check that Ollama is running, then try again.");
const QString errorNotReady = QStringLiteral("Setup is not finished, so there is nothing to rewrite with yet.");
const QString settingsTab = QStringLiteral("Voice");
const QString sectionStatus = QStringLiteral("Your voice");
const QString statusCorpus = QStringLiteral("Messages");
const QString statusProfile = QStringLiteral("Profile");
const QString statusModel = QStringLiteral("Model");
const QString profileNotBuilt = QStringLiteral("Not built yet");
// Updates::neverChecked holds the same words, and modelStateOllamaMissing repeats ollamaTitle. The
// pairs are separate objects, so each can be reworded on its own.
const QString modelStateUnknown = QStringLiteral("Not checked yet");
const QString modelStateReady = QStringLiteral("Downloaded");
const QString modelStateMissing = QStringLiteral("Not downloaded");
const QString modelStateOllamaMissing = QStringLiteral("Ollama is not running");
const QString modelStateMemory = QStringLiteral("This computer has under 16 GB");
// Settings::pronounPickerLabel holds this same text as a separate object.
const QString sectionPronoun = QStringLiteral("How your profile refers to you");
const QString pronounNote = QStringLiteral("The profile is written about you in the third person, so it needs one word for you. It is used nowhere else.");
const QString rebuildProfile = QStringLiteral("Rebuild profile");
const QString importMore = QStringLiteral("Import more messages");
const QString forget = QStringLiteral("Forget my voice");
const QString forgetConfirmTitle = QStringLiteral("Forget your voice?");
// The text lists what is deleted (imported messages, their counts and the profile) and what stays
// (the model). Settings::forgetFailed covers the case where some of those files remain.
const QString forgetConfirmBody = QStringLiteral("This deletes the messages you imported, the counts beside them and your profile. The model stays where Ollama keeps it.");
const QString forgetConfirmAction = QStringLiteral("Forget");
}  // namespace Voice

namespace Onboarding {
const QString allowAccess = QStringLiteral("Allow access");
const QString next = QStringLiteral("Next");
const QString finish = QStringLiteral("Start using Parvelle");
const QString skip = QStringLiteral("Skip for now");
const QString back = QStringLiteral("Back");
// This QStringList has exactly three entries, in this order: index 0 is "What it does", 1 is "One
// permission" and 2 is "Try the hotkey". Unlike the QString constants, it allocates its list
// storage when it is built at start-up.
const QStringList screenTitles = {QStringLiteral("What it does"), QStringLiteral("One permission"),
                                  QStringLiteral("Try the hotkey")};
const QString windowTitle = QStringLiteral("Welcome to Parvelle");
// productName is defined once, but as noted above, none of the other literals is built from it.
const QString productName = QStringLiteral("Parvelle");
const QString whatItDoesTitle = QStringLiteral("Text hygiene, in every app");
const QString whatItDoesLead = QStringLiteral("Chat windows, CMSes and PDFs leave characters in your text that you cannot see.");
const QString whatItDoesNote = QStringLiteral("Parvelle removes the ones doing no job, and lists the ones your emoji and non-Latin text need.");
const QString sampleCaption = QStringLiteral("Try it on this line");
// cleanSample and resetSample name two opposite actions on the same sample line.
const QString cleanSample = QStringLiteral("Clean this sample");
const QString resetSample = QStringLiteral("Reset the sample");
}  // namespace Onboarding

namespace Setup {
const QString whereItLivesTitle = QStringLiteral("Parvelle lives up here.");
const QString grantedTitle = QStringLiteral("Accessibility is on.");
// resumeRow and resumeRowAccessibility form another short-label and long-phrase pair, and
// continueMessage names the tray icon as the way back into setup.
const QString continueMessage = QStringLiteral("Click the tray icon to finish setting up.");
const QString resumeRow = QStringLiteral("Finish setting up");
const QString resumeRowAccessibility = QStringLiteral("Finish setting up Parvelle");
}  // namespace Setup

namespace Permission {
const QString doesTitle = QStringLiteral("What it lets Parvelle do");
const QString doesNotTitle = QStringLiteral("What it does not do");
// granted, waitingForAnswer and notGrantedYet are three permission states. The last two say the
// display updates on its own.
const QString granted = QStringLiteral("Granted. The shortcut cleans your selection.");
const QString waitingForAnswer = QStringLiteral("Waiting for the system. This updates on its own.");
const QString notGrantedYet = QStringLiteral("Not granted yet. This updates on its own.");
const QString grantedFallback = QStringLiteral("With nothing selected it cleans your clipboard instead.");
const QString skipNote = QStringLiteral("Skip it, and the shortcut then cleans your clipboard instead.");
const QString settingsLinkNote = QStringLiteral("if the dialog does not appear.");
// This long hint gives the steps for removing and re-adding the app in the system Accessibility
// list. It is addressed to a reader who already sees the app listed there.
const QString staleGrantHint = QStringLiteral("If Settings already lists Parvelle as allowed and cleaning still does nothing, the system is remembering an older copy of the app. Remove Parvelle from the Accessibility list with the minus button, then add it again.");
// does and doesNot each hold exactly three lines, in the order written. Each line is a full
// sentence with its own closing full stop.
const QStringList does = {QStringLiteral("Read the text you selected."),
                          QStringLiteral("Write the cleaned text back."),
                          QStringLiteral("Both only on the shortcut.")};
const QStringList doesNot = {QStringLiteral("No keystroke logging, ever."), QStringLiteral("No screen reading."),
                             QStringLiteral("Nothing at any other moment.")};
const QString titleGranted = QStringLiteral("Accessibility is on");
const QString titleAsking = QStringLiteral("One permission, for one reason");
// The lead ties the selection feature to an X11 session with the XTEST extension. The Wayland and
// no-XTEST texts below each describe one way that condition fails.
const QString lead = QStringLiteral("Cleaning text you have selected in another app needs Accessibility: an X11 session whose XTEST extension lets Parvelle press Copy and Paste for you.");
const QString grantedX11Only = QStringLiteral("Granted for X11 apps. The shortcut cleans your selection there.");
const QString x11OnlyNote = QStringLiteral("This is a Wayland session, so the shortcut and its key presses reach only X11 apps. For text in other apps, paste it into the box in Parvelle's popover.");
const QString checkedAgain = QStringLiteral("Checked again just now: nothing has changed.");
// Each failure case has a matching set of texts: a notAvailable line, a works line, a doesNot line
// and a route line. The Wayland set and the NoXTest set must be chosen together.
const QString notAvailableWayland = QStringLiteral("Not available in this Wayland session.");
const QString notAvailableNoXTest = QStringLiteral("Not available: no X display with the XTEST extension.");
const QString worksWayland = QStringLiteral("What works: paste text into the box in Parvelle's popover and it comes back cleaned.");
const QString doesNotWayland = QStringLiteral("What does not: the shortcut and cleaning a selection, because a Wayland session lets no app send keys to another.");
const QString worksNoXTest = QStringLiteral("What works: the shortcut cleans your clipboard, exactly as with nothing selected.");
const QString doesNotNoXTest = QStringLiteral("What does not: cleaning a selection in place, which needs XTEST to press Copy and Paste.");
const QString routeWayland = QStringLiteral("Log out \u25B8 choose an X11 (Xorg) session at the login screen \u25B8 log in");
const QString routeNoXTest = QStringLiteral("Start an X server with the XTEST extension \u25B8 open Parvelle again");
}  // namespace Permission

namespace Relocation {
const QString windowTitle = QStringLiteral("Move Parvelle");
const QString title = QStringLiteral("Move Parvelle to your Applications folder");
// body and how describe the move and its limits, and failed repeats that the running copy is left
// untouched. The three texts make the same promise and should stay consistent with each other.
const QString body = QStringLiteral("Parvelle is running from outside your Applications folder. From there it is easily deleted along with your downloads, and launch at login stops working if the folder is moved.");
const QString how = QStringLiteral("Move it and Parvelle copies itself to Applications, quits, then opens again from the new copy. The copy you are running now is left exactly where it is.");
const QString move = QStringLiteral("Move to Applications");
const QString notNow = QStringLiteral("Not now");
const QString moving = QStringLiteral("Copying Parvelle to your Applications folder.");
const QString failedTitle = QStringLiteral("The move did not finish");
// The fallback text refers to a Files window, the same name that Documents::showInFinder uses for
// its label.
const QString failed = QStringLiteral("The copy you are running now is untouched. Open a Files window, drag Parvelle into your Applications folder yourself, then open it from there.");
const QString failedDismiss = QStringLiteral("Close");
}  // namespace Relocation

namespace Tryout {
const QString lead = QStringLiteral("Two steps, on a line with hidden characters in it.");
const QString copySample = QStringLiteral("Copy the sample");
// copySample and copySampleAgain are two labels for one button, one before a copy and one after
// it. copied and copiedAndCleaned describe what reached the clipboard in each cleaning state.
const QString copySampleAgain = QStringLiteral("Copy it again");
const QString copied = QStringLiteral("On your clipboard, hidden characters and all.");
const QString copiedAndCleaned = QStringLiteral("On your clipboard, cleaned on the way.");
const QString pasteTargetPlaceholder = QStringLiteral("Paste here");
const QString alreadyClean = QStringLiteral("Nothing was hiding in that.");
const QString setupGroup = QStringLiteral("Two things you can turn on");
const QString cleanOnCopy = QStringLiteral("Clean as you copy");
const QString launchAtLogin = QStringLiteral("Launch at login");
const QString launchAtLoginNote = QStringLiteral("Parvelle is in the system tray when your computer starts.");
// title repeats Onboarding::screenTitles entry 2, and stepOneTitle repeats copySample. Each is a
// separate object.
const QString title = QStringLiteral("Try the hotkey");
const QString stepOneTitle = QStringLiteral("Copy the sample");
// press and thenPasteBelow are fragments that only make sense around a shortcut shown between
// them, as in "Press <keys> then paste below".
const QString press = QStringLiteral("Press");
const QString thenPasteBelow = QStringLiteral("then paste below");
const QString changeShortcut = QStringLiteral("Change");
const QString doneChangingShortcut = QStringLiteral("Done");
// The four mode texts cover Accessibility on, on for X11 only, off, and off in Wayland. They match
// the permission states worded in Permission.
const QString modeTrusted = QStringLiteral("Accessibility is on, so you can also select text anywhere and press the shortcut in place.");
const QString modeX11Only = QStringLiteral("Accessibility is on for X11 apps, so in those you can also select text and press the shortcut in place.");
const QString modeClipboardOnly = QStringLiteral("Accessibility is off, so the shortcut cleans your clipboard, which is exactly these two steps.");
const QString modeWayland = QStringLiteral("Accessibility is off in this Wayland session and the shortcut cannot reach any app, so paste into the box in Parvelle's popover instead.");
}  // namespace Tryout

namespace Privacy {
// onlyTheUpdateCheckLeaves and nothingLeaves are opposite claims. At most one of them can be true
// in any build, depending on whether an update check is present.
const QString railClaim = QStringLiteral("Your text never leaves this computer.");
const QString onlyTheUpdateCheckLeaves = QStringLiteral("One thing ever leaves this computer, and it is not your text: a daily check for a new version. No account, no telemetry, no uploads.");
const QString nothingLeaves = QStringLiteral("Nothing ever leaves this computer, and your text least of all. No account, no telemetry, no uploads.");
}  // namespace Privacy

namespace Updates {
const QString section = QStringLiteral("Updates");
const QString automaticToggle = QStringLiteral("Check for new versions automatically");
const QString checkNow = QStringLiteral("Check now");
const QString nothingIsDownloaded = QStringLiteral("Nothing is downloaded or installed until you say yes.");
const QString nothingIsSent = QStringLiteral("It sends no id, no profile and nothing about your text.");
const QString manualOnly = QStringLiteral("Off, nothing is checked unless you press the button.");
// This text is identical to Voice::modelStateUnknown.
const QString neverChecked = QStringLiteral("Not checked yet");
// The text promises one check a day, and manualOnly says nothing is checked when the toggle is
// off. Both statements depend on how the update checker is scheduled.
const QString whatItDoes = QStringLiteral("Once a day, the update server is asked for the list of versions.");
const QString notSetUp = QStringLiteral("Update checks are not set up in this build of Parvelle.");
const QString resultWindowTitle = QStringLiteral("Parvelle updates");
const QString upToDateTitle = QStringLiteral("Parvelle is up to date");
const QString failedTitle = QStringLiteral("The update check did not finish");
const QString openDownloadPage = QStringLiteral("Open the download page");
// This is the same word as Relocation::failedDismiss, held in a separate object.
const QString close = QStringLiteral("Close");
const QString neverDownloads = QStringLiteral("Nothing has been downloaded. The download page opens in your browser, and what happens next is up to you.");
}  // namespace Updates

namespace Presets {
const QString label = QStringLiteral("Cleanup level");
const QString standard = QStringLiteral("Standard");
const QString maximum = QStringLiteral("Maximum");
const QString custom = QStringLiteral("Custom");
// The note defines the difference between the levels: Standard removes only invisible characters,
// while Maximum also rewrites visible ones such as look-alike letters, quotes, dashes and spacing.
// Custom has no description here.
const QString note = QStringLiteral("Standard removes only characters you cannot see. Maximum also rewrites text you can see (look-alike letters, quotes, dashes and spacing), so it is a choice, not a default.");
}  // namespace Presets

namespace Advanced {
// The text states that NFC is covered by NFKC. That holds in the Unicode standard, since NFKC
// applies compatibility decomposition and then canonical composition.
const QString nfcIncluded = QStringLiteral("Included in compatibility normalisation (NFKC)");
}  // namespace Advanced

namespace Habits {
const QString disclosureRow = QStringLiteral("See your prose habits");
const QString onYourOwnText = QStringLiteral("Counted in your text as it was, before the clean.");
const QString noScore = QStringLiteral("No score and no verdict. Habits, and what to change.");
const QString empty = QStringLiteral("There is nothing here to read yet.");
const QString rhythmHeading = QStringLiteral("Sentence rhythm");
// The 0.35 threshold is a literal in the hint. Nothing in this file ties it to the value the
// rhythm measure actually uses.
const QString rhythmHint = QStringLiteral("Under 0.35 means they are all about the same length.");
// Rates are per 1000 words, so a text of 500 words with 2 hedges would show a Hedges rate of 4.
const QString perThousandHeading = QStringLiteral("Per 1000 words");
const QString inThisTextHeading = QStringLiteral("In this text");
const QString tellsHeading = QStringLiteral("Tell words and phrases");
const QString tellsNote = QStringLiteral("Over-represented in generated prose. One is nothing.");
const QString tellsEmpty = QStringLiteral("None of the tracked tell words or phrases are here.");
const QString openersHeading = QStringLiteral("Sentence openers");
const QString openersEmpty = QStringLiteral("No sentence opens with a stock transition.");
const QString observationsHeading = QStringLiteral("What stood out");
const QString observationsNote = QStringLiteral("Each names a habit and what to change about it.");
const QString observationsNone = QStringLiteral("Nothing stood out. That is not proof of anything either.");
const QString observationsTooShort = QStringLiteral("Too little text for the habit checks to say anything.");
// rowTells holds the same text as tellsHeading, as a separate object.
const QString rowTells = QStringLiteral("Tell words and phrases");
const QString rowDashes = QStringLiteral("Em and en dashes");
const QString rowHedges = QStringLiteral("Hedges");
const QString rowContractions = QStringLiteral("Contractions");
const QString rowFirstPerson = QStringLiteral("First person");
const QString rowNumbers = QStringLiteral("Numbers");
const QString rowProperNouns = QStringLiteral("Proper nouns");
const QString rowTricolons = QStringLiteral("Three-item lists");
// The backslashes escape the inner double quotes, so the label shows the words Not X, but Y inside
// quotation marks.
const QString rowNotXButY = QStringLiteral("\"Not X, but Y\" framings");
const QString rowBullets = QStringLiteral("Bullets");
const QString rowHeadings = QStringLiteral("Headings");
const QString rowBoldLeads = QStringLiteral("Bold-lead bullets");
}  // namespace Habits

namespace Documents {
const QString menuRow = QStringLiteral("Clean files...");
const QString menuRowAccessibility = QStringLiteral("Open the file cleaning window");
const QString menuRowNote = QStringLiteral("Word, Markdown and plain text. Drop them on the window.");
const QString windowTitle = QStringLiteral("Clean files");
const QString emptyTitle = QStringLiteral("Drop your files here");
const QString emptyNote = QStringLiteral("Word (.docx), Markdown (.md) and plain text (.txt).");
const QString privacyNote = QStringLiteral("Nothing is uploaded. Every file is read and cleaned on this computer.");
// The escaped quotes show the output name pattern: the original base name, then " (cleaned)", then
// the extension, written beside the source. The text also promises the source file is left
// unchanged.
const QString outputNote = QStringLiteral("A cleaned copy is written beside the original as \"Name (cleaned).docx\". Your file is never changed.");
const QString choose = QStringLiteral("Choose files...");
const QString add = QStringLiteral("Add files...");
const QString cleanAll = QStringLiteral("Clean all");
const QString clean = QStringLiteral("Clean");
const QString cleanAgain = QStringLiteral("Clean again");
const QString stop = QStringLiteral("Stop");
const QString cancel = QStringLiteral("Cancel");
const QString remove = QStringLiteral("Remove");
const QString clear = QStringLiteral("Clear the list");
const QString openReport = QStringLiteral("Report");
const QString openReportAccessibility = QStringLiteral("Open this file's report");
const QString back = QStringLiteral("All files");
// The visible text is "Show in Files", whatever the constant's name suggests, and
// Relocation::failed uses the same Files wording.
const QString showInFinder = QStringLiteral("Show in Files");
// rowQueued, rowReading and rowWriting describe the three stages of a file, in the order waiting,
// reading, writing. rowNothingHidden is a possible result after reading.
const QString rowQueued = QStringLiteral("Waiting to be read.");
const QString rowReading = QStringLiteral("Reading this file...");
const QString rowWriting = QStringLiteral("Writing the cleaned copy...");
const QString rowNothingHidden = QStringLiteral("Nothing is hiding in this document.");
const QString tileToRemove = QStringLiteral("to remove");
const QString tileToKeep = QStringLiteral("to keep");
const QString aggregateEyebrow = QStringLiteral("Across your files");
const QString aggregateNothingYet = QStringLiteral("Nothing read yet.");
const QString reportEyebrow = QStringLiteral("This document");
// wouldChangeHeadline uses the conditional "would change", while Verdict::changedOnlyHeadline says
// "changed". This matches nothingWritten, because at the report stage no copy has been written
// yet.
const QString wouldChangeHeadline = QStringLiteral("Your Advanced switches would change this document.");
const QString nothingWritten = QStringLiteral("Nothing has been written. Cleaning writes a separate copy and leaves this file exactly as it is.");
const QString wroteIdenticalCopy = QStringLiteral("Nothing needed removing, so the copy is identical to your file.");
const QString partsHeading = QStringLiteral("Where they are");
}  // namespace Documents

namespace Settings {
const QString windowTitle = QStringLiteral("Parvelle Settings");
const QString generalTab = QStringLiteral("General");
const QString shortcutTab = QStringLiteral("Shortcut");
const QString cleaningTab = QStringLiteral("Cleaning");
const QString appsTab = QStringLiteral("Apps");
const QString launchAtLogin = QStringLiteral("Launch Parvelle at login");
const QString cleanOnCopySection = QStringLiteral("Clean on copy");
const QString cleanOnCopyToggle = QStringLiteral("Clean text automatically when I copy it");
// The caption promises that rich text, images and files are left alone, and that private
// clipboards are never read. Clean on copy has to hold to both promises.
const QString cleanOnCopyCaption = QStringLiteral("Watches the clipboard and cleans plain text as you copy it. Rich text, images and files are left alone, and clipboards marked private by password managers are never read at all.");
const QString permissionsSection = QStringLiteral("Permissions");
const QString accessibility = QStringLiteral("Accessibility");
const QString granted = QStringLiteral("Granted");
const QString notGranted = QStringLiteral("Not granted: clipboard-only mode");
const QString showWelcomeAgain = QStringLiteral("Show the welcome screens again");
const QString shortcutSection = QStringLiteral("Global shortcut");
const QString appsIntro = QStringLiteral("The hotkey and clean-on-copy do nothing in these apps. Terminals and password managers are excluded out of the box, because silently rewriting text there is at best surprising.");
const QString excludedSection = QStringLiteral("Excluded apps");
const QString noneExcluded = QStringLiteral("None.");
// XTerm here is only an example window class shown as a placeholder. It is not added to the
// excluded list by this text.
const QString identifierPlaceholder = QStringLiteral("XTerm");
const QString identifierFieldName = QStringLiteral("Window class");
const QString add = QStringLiteral("Add");
// WM_CLASS holds two strings, an instance and a class. This note tells the reader to enter the
// class part, as the xprop tool prints it.
const QString identifierNote = QStringLiteral("Window class: the class part of an app's WM_CLASS, as xprop shows it. An app picker replaces this field in a later build.");
const QString pronounPickerLabel = QStringLiteral("How your profile refers to you");
const QString forgetFailed = QStringLiteral("Some of your voice files could not be deleted. What is left is counted above.");
}  // namespace Settings

}  // namespace Parvelle::AppStrings
