/*
 * Builds the app's user-facing sentences from counts, enumerations and results. Numbers go through
 * n, which writes plain decimal digits, and fixed, which formats decimals to a set number of
 * digits through pyFormatFixed. kDot, a middle dot with a space on either side, separates the
 * parts of tallies. Most functions pick one fixed sentence or a named constant by count or by
 * situation and splice numbers and names into it. Several also decide which cases share a
 * sentence, and which case wins when more than one applies.
 */
#include "Parvelle/Copy/AppStrings.h"

#include <string>

#include "Parvelle/Copy/Formatting.h"
#include "common/Py.h"

namespace Parvelle::AppStrings {

namespace {

// Plain decimal digits, whatever the locale.
QString n(std::int64_t value) { return QString::fromStdString(std::to_string(value)); }

// Appends s for any count but 1, so plural(0, character) gives 0 characters and plural(1,
// character) gives 1 character.
QString plural(std::int64_t count, const char* noun) {
    return n(count) + QChar(u' ') + QString::fromLatin1(noun) + (count == 1 ? QString() : QStringLiteral("s"));
}

QString fixed(double value, int digits) { return QString::fromStdString(Common::pyFormatFixed(value, digits)); }

const QString kDot = QStringLiteral(" \u00B7 ");

// Any target other than selection is described as the clipboard.
QString phrase(CleanTarget target) {
    return target == CleanTarget::selection ? QStringLiteral("in your selection") : QStringLiteral("on your clipboard");
}

QString qs(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

QString plainSpaces(const QString& text) {
    // Covers the no-break, Ogham, U+2000 to U+200A, narrow no-break, medium mathematical and
    // ideographic spaces. Each is swapped for one plain space, so the length is unchanged.
    auto isSpecial = [](char16_t c) {
        return c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
               c == 0x3000;
    };
    QString out = text;
    for (QChar& c : out) {
        if (isSpecial(c.unicode())) c = QChar(u' ');
    }
    return out;
}

// Status

QString Status::cleaned(CleanTarget target, std::int64_t changed, bool didChangeText) {
    // Changed characters take precedence. With none, a changed text means only the Advanced
    // switches altered formatting. For example, 3 on the clipboard gives Cleaned 3 characters on
    // your clipboard.
    if (changed >= 1) return QStringLiteral("Cleaned ") + plural(changed, "character") + QChar(u' ') + phrase(target) + QChar(u'.');
    if (didChangeText)
        return QStringLiteral("Adjusted formatting with your Advanced switches; nothing was hiding ") + phrase(target) +
               QChar(u'.');
    return nothingToClean(target);
}

QString Status::cleaned(std::int64_t changed, bool didChangeText) {
    if (changed >= 1) return QStringLiteral("Cleaned ") + plural(changed, "character") + QChar(u'.');
    // Follows the same precedence as the targeted form, but the fallbacks are fixed strings that
    // name no target.
    return didChangeText ? adjustedFormatting : nothingHidden;
}

QString Status::nothingToClean(CleanTarget target) { return QStringLiteral("Nothing to clean ") + phrase(target) + QChar(u'.'); }

QString Status::disabledForApp(const QString& app) { return QStringLiteral("Parvelle is switched off for ") + app + QChar(u'.'); }

namespace {
// What follows a shortcut's name when its grab was refused.
QString refusedBecause(GrabRefusal refusal) {
    // noDisplay and refused share the generic ending, which also covers any value outside the
    // enumeration.
    switch (refusal) {
        case GrabRefusal::heldElsewhere: return QStringLiteral(" is already taken by another application");
        case GrabRefusal::noKey: return QStringLiteral(" needs a key this keyboard does not have");
        case GrabRefusal::noDisplay:
        case GrabRefusal::refused: break;
    }
    return QStringLiteral(" was refused by the desktop");
}
}  // namespace

QString Status::hotkeyRefused(const QString& shortcut, GrabRefusal refusal) {
    return shortcut + refusedBecause(refusal) + QStringLiteral(", so the hotkey does nothing. Pick another shortcut in Settings.");
}

// Paste

QString Paste::status(std::int64_t changed, bool didChangeText, bool hasFindings, bool didCopy) {
    // A failed copy outranks everything. A changed text with fewer than 1 changed characters means
    // formatting only. An unchanged text with findings means characters were found but none
    // removed.
    if (!didCopy) return copyFailed;
    if (didChangeText) return changed < 1 ? adjustedFormatting : cleaned;
    return hasFindings ? nothingRemoved : nothingHiding;
}

QString Shortcut::blurb(bool isAccessibilityTrusted) { return isAccessibilityTrusted ? blurbGranted : blurbClipboardOnly; }

QString Shortcut::recorderHelp(const QString& defaultShortcut) {
    return QStringLiteral("Click, then press the new shortcut. Esc cancels; Backspace goes back to %1.").arg(defaultShortcut);
}

QString Shortcut::refused(const QString& shortcut, GrabRefusal refusal, const QString& kept) {
    return shortcut + refusedBecause(refusal) + QStringLiteral(", so the shortcut stays ") + kept + QChar(u'.');
}

QString Shortcut::notHeld(const QString& shortcut, GrabRefusal refusal) {
    return shortcut + refusedBecause(refusal) + QStringLiteral(", so the hotkey does nothing. Record another one.");
}

// Findings

std::optional<QString> Findings::glyphLabel(GlyphShape shape) {
    // char_ has no label, which lets cellLabel fall through to the lookalike check.
    switch (shape) {
    case GlyphShape::char_: return std::nullopt;
    case GlyphShape::space: return glyphSpace;
    case GlyphShape::spacePlain: return glyphSpacePlain;
    case GlyphShape::newline: return glyphBreak;
    case GlyphShape::newlinePlain: return glyphBreakPlain;
    case GlyphShape::void_: return glyphInvisible;
    }
    return std::nullopt;
}

QString Findings::cellLabel(const Finding& finding) {
    QStringList parts;
    // Parts are joined with a comma and a space: code point label, name, then either the kind's
    // glyph label or, for a replaced lookalike, the lookalike marker.
    parts << qs(finding.codepointLabel()) << qs(finding.name);
    if (auto label = glyphLabel(Glyphs::of(finding.kind))) {
        parts << *label;
    } else if (finding.action == CleanAction::replaced && finding.replacement &&
               Glyphs::isLookalikePair(finding.kind, *finding.replacement)) {
        parts << glyphLookalike;
    }
    // The becomes part appears only when the finding was replaced, has a replacement and
    // showsReplacementPair agrees. The replacement is named by its glyph label when it has one and
    // is otherwise shown as itself.
    if (Glyphs::showsReplacementPair(finding) && finding.action == CleanAction::replaced && finding.replacement) {
        parts << glyphBecomes;
        auto replacementLabel = glyphLabel(Glyphs::ofReplacement(*finding.replacement));
        parts << (replacementLabel ? *replacementLabel : qs(*finding.replacement));
    }
    return parts.join(QStringLiteral(", "));
}

QString Findings::summary(std::int64_t count) {
    if (count == 1) return QStringLiteral("See the 1 character we found");
    // Any count other than 1, including 0, uses the bracketed form.
    return QStringLiteral("See every character we found (") + n(count) + QChar(u')');
}

// Verdict

QString Verdict::headline(std::int64_t removed) {
    // Zero removed reads as nothing hiding; one takes the singular.
    if (removed == 0) return QStringLiteral("Nothing was hiding in this text.");
    if (removed == 1) return QStringLiteral("We removed 1 hidden character.");
    return QStringLiteral("We removed ") + n(removed) + QStringLiteral(" hidden characters.");
}

QString Verdict::keptNote(std::int64_t count) {
    if (count == 1) return QStringLiteral("Your emoji and multilingual text are fine: we kept 1 character that was doing real work.");
    return QStringLiteral("Your emoji and multilingual text are fine: we kept ") + n(count) +
           QStringLiteral(" characters that were doing real work.");
}

QString Verdict::notTargetedNote(std::int64_t count) {
    if (count == 1)
        return QStringLiteral("1 more character needs a setting turned on before we touch it. It is listed below, with the switch that handles it.");
    return n(count) + QStringLiteral(" more characters need a setting turned on before we touch them. They are listed below, each with the switch that handles it.");
}

QString Verdict::replacedNote(std::int64_t count) {
    if (count == 1) return QStringLiteral("1 visible character was replaced, because you asked for it under Advanced.");
    return n(count) + QStringLiteral(" visible characters were replaced, because you asked for it under Advanced.");
}

QString Verdict::tileReplacedNote(std::int64_t count) { return n(count) + QStringLiteral(" replaced, not deleted"); }

// Quiet means no findings at all and no change to the text. Findings that were only kept or
// reported still make the result not quiet.
bool Verdict::isQuiet(const CleanResult& result) { return result.findings.empty() && !result.didChangeText; }

// Voice

QString Voice::menuBarRewriting(const QString& label) { return label + QStringLiteral(", rewriting"); }

QString Voice::lastRewriteSummary(std::int64_t factsKept, std::int64_t factsTotal, bool lengthOK, bool structureOK) {
    QString text;
    // Missing facts outrank the all-kept wording: 3 kept of 5 gives 2 of 5 facts missing. The
    // length clause always follows, and the structure clause is added only when the structure
    // changed.
    if (factsTotal == 0) text = QStringLiteral("No facts to keep");
    else if (factsKept < factsTotal) text = n(factsTotal - factsKept) + QStringLiteral(" of ") + n(factsTotal) + QStringLiteral(" facts missing");
    else if (factsTotal == 1) text = QStringLiteral("The one fact kept");
    else text = QStringLiteral("All ") + n(factsTotal) + QStringLiteral(" facts kept");
    text += lengthOK ? QStringLiteral(", length in band") : QStringLiteral(", length outside the band");
    if (!structureOK) text += QStringLiteral(", structure changed");
    return text;
}

QString Voice::pullProgress(std::int64_t completed, std::int64_t total) {
    // A negative completed count is shown as zero, and the total is added only when it is 1 or
    // more.
    QString text = Formatting::byteCount(completed < 0 ? 0 : completed);
    if (total >= 1) text += QStringLiteral(" of ") + Formatting::byteCount(total);
    return text;
}

QString Voice::importProgress(std::int64_t messagesRead) { return plural(messagesRead, "message") + QStringLiteral(" read"); }

QString Voice::messagesAdded(std::int64_t added) { return plural(added, "message") + QStringLiteral(" added"); }

QString Voice::corpusStatus(std::int64_t messages, std::int64_t words, std::int64_t thresholdMessages,
                            std::int64_t thresholdWords) {
    return n(messages) + QStringLiteral(" messages, ") + n(words) + QStringLiteral(" words; ready at ") +
           n(thresholdMessages) + QStringLiteral(" messages or ") + n(thresholdWords) + QStringLiteral(" words");
}

QString Voice::corpusReady(std::int64_t messages, std::int64_t words) {
    return QStringLiteral("Ready: ") + n(messages) + QStringLiteral(" messages, ") + n(words) + QStringLiteral(" words");
}

QString Voice::pasteNote(std::int64_t thresholdMessages, std::int64_t thresholdWords) {
    return QStringLiteral("What you paste is added to what you already imported. A profile is built at ") +
           n(thresholdMessages) + QStringLiteral(" messages or ") + n(thresholdWords) +
           QStringLiteral(" words, whichever you reach first.");
}

QString Voice::senderRow(const QString& address, std::int64_t messages) {
    // Gives the address followed by the pluralised message count in brackets, as in 2 messages.
    return address + QStringLiteral(" (") + plural(messages, "message") + QChar(u')');
}

QString Voice::rewritingLine(std::int64_t attempt, std::int64_t of, std::int64_t seed) {
    return QStringLiteral("Writing attempt ") + n(attempt) + QStringLiteral(" of ") + n(of) + QStringLiteral(", seed ") + n(seed);
}

QString Voice::rewritingBlockLine(std::int64_t block, std::int64_t of) {
    return QStringLiteral("Rewriting block ") + n(block) + QStringLiteral(" of ") + n(of);
}

QString Voice::checkLength(std::int64_t words, std::int64_t draftWords, double low, double high) {
    // low and high are shown with one decimal each, while the word counts are whole numbers.
    return n(words) + QStringLiteral(" words against your ") + n(draftWords) + QStringLiteral(". The band is ") +
           fixed(low, 1) + QStringLiteral(" to ") + fixed(high, 1) + QStringLiteral(" times your draft.");
}

QString Voice::checkStructureKept(const QString& structure) {
    return QStringLiteral("Structure kept: ") + (structure.isEmpty() ? QStringLiteral("nothing") : structure);
}

QString Voice::checkStructureChanged(const QString& draft, const QString& rewrite) {
    // An empty draft structure reads nothing, but an empty rewrite structure reads none.
    return QStringLiteral("Structure changed: the draft had ") + (draft.isEmpty() ? QStringLiteral("nothing") : draft) +
           QStringLiteral(", the rewrite has ") + (rewrite.isEmpty() ? QStringLiteral("none") : rewrite);
}

QString Voice::profileBuilt(const QDateTime& date) { return Formatting::dayMonthYear(date); }

QString Voice::pronounLabel(VoicePronoun pronoun) { return qs(std::string(rawValue(pronoun))); }

// Permission

QString Permission::status(bool isTrusted, bool isAwaitingAnswer) {
    // Trusted outranks the awaiting flag.
    if (isTrusted) return granted;
    return isAwaitingAnswer ? waitingForAnswer : notGrantedYet;
}

QString Permission::status(TrustSituation situation, bool isAwaitingAnswer) {
    // Under Wayland or without XTest, a pending request shows checkedAgain instead of the
    // unavailable text; x11 and xwayland ignore the flag. Values outside the enumeration fall back
    // to notGrantedYet.
    switch (situation) {
        case TrustSituation::x11: return granted;
        case TrustSituation::xwayland: return grantedX11Only;
        case TrustSituation::wayland: return isAwaitingAnswer ? checkedAgain : notAvailableWayland;
        case TrustSituation::noXTest: return isAwaitingAnswer ? checkedAgain : notAvailableNoXTest;
    }
    return notGrantedYet;
}

QString Permission::grantedNote(TrustSituation situation) {
    return situation == TrustSituation::xwayland ? x11OnlyNote : grantedFallback;
}

QString Permission::whatWorks(TrustSituation situation) {
    // Every situation other than wayland, x11 and xwayland included, gets the no-XTest text;
    // whatDoesNot and route split the same way.
    return situation == TrustSituation::wayland ? worksWayland : worksNoXTest;
}

QString Permission::whatDoesNot(TrustSituation situation) {
    return situation == TrustSituation::wayland ? doesNotWayland : doesNotNoXTest;
}

QString Permission::route(TrustSituation situation) {
    return situation == TrustSituation::wayland ? routeWayland : routeNoXTest;
}

// Privacy

const QString& Privacy::whatLeaves(bool checksForUpdates) {
    return checksForUpdates ? onlyTheUpdateCheckLeaves : nothingLeaves;
}

// Tryout

QString Tryout::modeNote(TrustSituation situation) {
    switch (situation) {
        case TrustSituation::x11: return modeTrusted;
        case TrustSituation::xwayland: return modeX11Only;
        case TrustSituation::wayland: return modeWayland;
        case TrustSituation::noXTest: return modeClipboardOnly;
    }
    // A value outside the enumeration falls back to the clipboard-only note.
    return modeClipboardOnly;
}

QString Tryout::stepAccessibility(int number, bool isDone) {
    // Adds , done only when the step is finished, as in Step 2, done.
    return QStringLiteral("Step ") + n(number) + (isDone ? QStringLiteral(", done") : QString());
}

QString Tryout::cleaned(std::int64_t removed) {
    if (removed == 1) return QStringLiteral("1 hidden character removed.");
    return n(removed) + QStringLiteral(" hidden characters removed.");
}

QString Tryout::cleanedOnCopy(std::int64_t removed) {
    // The count and noun are built together, so 1 reads 1 hidden character and 4 reads 4 hidden
    // characters.
    const QString count = removed == 1 ? QStringLiteral("1 hidden character") : n(removed) + QStringLiteral(" hidden characters");
    return QStringLiteral("Clean as you copy removed ") + count + QStringLiteral(". The shortcut does the same in any app.");
}

QString Tryout::stillHiding(std::int64_t count) {
    if (count == 1) return QStringLiteral("Still hiding: 1 character. Press the shortcut first.");
    return QStringLiteral("Still hiding: ") + n(count) + QStringLiteral(" characters. Press the shortcut first.");
}

QString Tryout::tally(const CleanSummary& s) {
    // Removed and replaced are added together and shown as removed.
    return n(s.removed + s.replaced) + QStringLiteral(" removed") + kDot + n(s.keptLoadBearing) + QStringLiteral(" kept") +
           kDot + n(s.foundNotTargeted) + QStringLiteral(" found, not targeted");
}

std::optional<QString> Tryout::headline(const TryoutVerdict& verdict) {
    return std::visit(
        [](const auto& v) -> std::optional<QString> {
            using T = std::decay_t<decltype(v)>;
            // Waiting shows no headline, and any alternative not named here shows alreadyClean.
            if constexpr (std::is_same_v<T, TryoutVerdict::Cleaned>) return cleaned(v.removed);
            else if constexpr (std::is_same_v<T, TryoutVerdict::CleanedOnCopy>) return cleanedOnCopy(v.removed);
            else if constexpr (std::is_same_v<T, TryoutVerdict::StillHiding>) return stillHiding(v.count);
            else if constexpr (std::is_same_v<T, TryoutVerdict::Waiting>) return std::nullopt;
            else return alreadyClean;
        },
        verdict.value);
}

// Updates

QString Updates::lastChecked(const QDateTime& date) {
    return QStringLiteral("Last checked ") + Formatting::mediumDateShortTime(date);
}

QString Updates::installedVersion(const QString& version) { return QStringLiteral("Parvelle ") + version; }

QString Updates::availableTitle(const QString& version) {
    return QStringLiteral("Parvelle ") + version + QStringLiteral(" is available");
}

QString Updates::installedLine(const QString& version) {
    return QStringLiteral("You have version ") + version + QStringLiteral(".");
}

QString Updates::upToDateBody(const QString& version) {
    return QStringLiteral("Version ") + version + QStringLiteral(" is the newest there is.");
}

QString Updates::feedError(AppcastError error) {
    switch (error) {
    // Several errors share a sentence, and a value outside the enumeration gives an empty string.
    case AppcastError::tooLarge: return QStringLiteral("The update server sent far more than a list of versions, so it was not read.");
    case AppcastError::notXml:
    case AppcastError::notAFeed: return QStringLiteral("The update server did not send a list of versions.");
    case AppcastError::tooDeep:
    case AppcastError::tooManyItems:
    case AppcastError::documentType: return QStringLiteral("The list of versions from the update server is not in a form Parvelle reads.");
    case AppcastError::badVersion: return QStringLiteral("The list of versions names a version number Parvelle cannot read.");
    case AppcastError::noDownloadPage: return QStringLiteral("The list of versions does not say where to download them.");
    case AppcastError::noVersions: return QStringLiteral("The list of versions from the update server is empty.");
    }
    return {};
}

QString Updates::checkFailure(const UpdateCheckResult& result) {
    // A feed error outranks the failure kind, and a result with neither is described as
    // unreachable.
    if (result.feedError) return feedError(*result.feedError);
    using Failure = UpdateCheckResult::Failure;
    switch (result.failure.value_or(Failure::unreachable)) {
    case Failure::unreachable:
        // The detail, when there is one, is appended after a colon.
        return result.detail.isEmpty() ? QStringLiteral("The update server could not be reached.")
                                       : QStringLiteral("The update server could not be reached: ") + result.detail;
    case Failure::httpStatus:
        return QStringLiteral("The update server answered with status ") + n(result.httpStatus) +
               QStringLiteral(".");
    case Failure::installedVersionUnknown:
        return QStringLiteral("This copy of Parvelle does not know its own version, so there is nothing to compare with.");
    }
    return {};
}

// Habits

QString Habits::counts(std::int64_t words, std::int64_t sentences, std::int64_t paragraphs) {
    // Each count goes through plural, so 1, 2 and 0 give 1 word · 2 sentences · 0 paragraphs.
    return plural(words, "word") + kDot + plural(sentences, "sentence") + kDot + plural(paragraphs, "paragraph");
}

QString Habits::rhythmSummary(double mean, double variation) {
    // The mean is shown with one decimal and the variation with two.
    return QStringLiteral("Average ") + fixed(mean, 1) + QStringLiteral(" words a sentence") + kDot +
           QStringLiteral("variation ") + fixed(variation, 2);
}

QString Habits::rhythmTooFew(std::int64_t sentences) {
    return QStringLiteral("Rhythm needs five sentences to mean anything; this has ") + n(sentences) + QChar(u'.');
}

QString Habits::bucketLabel(const QString& range) { return range + QStringLiteral(" words"); }

QString Habits::bucketCount(std::int64_t count) {
    if (count == 1) return QStringLiteral("1 sentence");
    return n(count) + QStringLiteral(" sentences");
}

QString Habits::ratesNeedMoreText(std::int64_t words) {
    return QStringLiteral("Rates need about ") + n(80) + QStringLiteral(" words to mean anything;") +
           QStringLiteral(" this has ") + n(words) + QChar(u'.');
}

// Prefixes a plus sign, so 3 gives +3 more.
QString Habits::more(std::int64_t count) { return QChar(u'+') + n(count) + QStringLiteral(" more"); }

QString Habits::termLabel(const ProseTerm& term) {
    // A count of 1 reads once and any other count reads as times, so 3 gives the term followed by
    // , 3 times.
    return qs(term.term) + (term.count == 1 ? QStringLiteral(", once") : QStringLiteral(", ") + n(term.count) + QStringLiteral(" times"));
}

QString Habits::observationCounts(std::int64_t high, std::int64_t medium, std::int64_t low) {
    return n(high) + QStringLiteral(" high") + kDot + n(medium) + QStringLiteral(" medium") + kDot + n(low) +
           QStringLiteral(" low");
}

// Shows the enumeration's raw string as it is.
QString Habits::severity(HabitSeverity severity) { return qs(std::string(rawValue(severity))); }

// Documents

QString Documents::menuRowBusy(std::int64_t done, std::int64_t total) {
    return QStringLiteral("Cleaning files: ") + n(done) + QStringLiteral(" of ") + n(total);
}

QString Documents::menuRowLoaded(std::int64_t count) {
    if (count == 1) return QStringLiteral("Clean files: 1 file open");
    return QStringLiteral("Clean files: ") + n(count) + QStringLiteral(" files open");
}

QString Documents::stateLabel(DocumentFileState state) {
    switch (state) {
    case DocumentFileState::queued: return QStringLiteral("Queued");
    case DocumentFileState::reading: return QStringLiteral("Reading");
    case DocumentFileState::reportReady: return QStringLiteral("Report ready");
    // The cleaning state is labelled Writing, not Cleaning.
    case DocumentFileState::cleaning: return QStringLiteral("Writing");
    case DocumentFileState::cleaned: return QStringLiteral("Cleaned");
    case DocumentFileState::refused: return QStringLiteral("Refused");
    }
    return {};
}

QString Documents::rowTally(const CleanSummary& s, bool written) {
    // written switches the first two parts between past and pending wording; the not-targeted part
    // reads the same either way.
    return n(s.removed + s.replaced) + (written ? QStringLiteral(" removed") : QStringLiteral(" to remove")) + kDot +
           n(s.keptLoadBearing) + (written ? QStringLiteral(" kept") : QStringLiteral(" to keep")) + kDot +
           n(s.foundNotTargeted) + QStringLiteral(" found, not targeted");
}

QString Documents::rowWrote(const QString& name) { return QStringLiteral("Wrote ") + name; }

QString Documents::aggregateLine(std::int64_t read, std::int64_t cleaned, std::int64_t refused) {
    // Nothing yet holds only while no file has been read or refused. Once either is 1 or more, the
    // cleaned-copies part always appears and refused is added only when it is at least 1. For
    // example, 2, 1, 0 gives 2 files read · 1 cleaned copy written.
    if (read < 1 && refused < 1) return aggregateNothingYet;
    QString text = n(read) + (read == 1 ? QStringLiteral(" file read") : QStringLiteral(" files read"));
    text += kDot + (cleaned == 1 ? QStringLiteral("1 cleaned copy written") : n(cleaned) + QStringLiteral(" cleaned copies written"));
    if (refused >= 1) text += kDot + n(refused) + QStringLiteral(" refused");
    return text;
}

QString Documents::progressLine(std::int64_t done, std::int64_t total, bool isWriting) {
    // done counts finished files, so the line names the next one: done 0 of total 3 reads Reading
    // 1 of 3...
    return (isWriting ? QStringLiteral("Writing ") : QStringLiteral("Reading ")) + n(done + 1) + QStringLiteral(" of ") +
           n(total) + QStringLiteral("...");
}

QString Documents::reportHeadline(std::int64_t hidden, bool wouldChangeText) {
    if (hidden == 1) return QStringLiteral("1 hidden character is in this document.");
    // Counts below 1 fall through to the would-change or the nothing-hidden headline.
    if (hidden >= 2) return n(hidden) + QStringLiteral(" hidden characters are in this document.");
    return wouldChangeText ? wouldChangeHeadline : rowNothingHidden;
}

QString Documents::wroteCopy(const QString& name) { return QStringLiteral("Cleaned copy written beside the original: ") + name; }

QString Documents::revealFailed(const QString& folder) {
    return QStringLiteral("No file manager opened to show the copy. It is in ") + folder + QChar(u'.');
}

QString Documents::kindName(DocumentKind kind) {
    switch (kind) {
    case DocumentKind::docx: return QStringLiteral("Word document");
    case DocumentKind::markdown: return QStringLiteral("Markdown");
    case DocumentKind::text: return QStringLiteral("Plain text");
    }
    return {};
}

// Joins the kind name and the size with the middle dot.
QString Documents::fileFacts(DocumentKind kind, std::int64_t bytes) { return kindName(kind) + kDot + fileSize(bytes); }

QString Documents::fileSize(std::int64_t bytes) { return Formatting::byteCount(bytes); }

QString Documents::partLabel(DocumentPartKind kind) {
    switch (kind) {
    case DocumentPartKind::body: return QStringLiteral("Body text");
    case DocumentPartKind::header: return QStringLiteral("Header");
    case DocumentPartKind::footer: return QStringLiteral("Footer");
    case DocumentPartKind::footnotes: return QStringLiteral("Footnotes");
    case DocumentPartKind::endnotes: return QStringLiteral("Endnotes");
    case DocumentPartKind::comments: return QStringLiteral("Comments");
    }
    return {};
}

QString Documents::partDetail(const QString& partName) {
    // Uses the last path piece without its extension, so word/header1.xml gives header1. Empty
    // pieces are skipped, and a name that splits into no pieces is used whole.
    const QStringList pieces = partName.split(QChar(u'/'), Qt::SkipEmptyParts);
    QString last = pieces.isEmpty() ? partName : pieces.last();
    const qsizetype dot = last.lastIndexOf(QChar(u'.'));
    if (dot >= 0) last.truncate(dot);
    return last;
}

QString Documents::partCount(const CleanSummary& s) {
    // Counts every finding, kept and not-targeted ones included.
    const std::int64_t sum = s.removed + s.replaced + s.keptLoadBearing + s.foundNotTargeted;
    return sum == 1 ? QStringLiteral("1 character") : n(sum) + QStringLiteral(" characters");
}

QString Documents::findingsRow(std::int64_t count) { return Findings::summary(count); }

QString Documents::refusal(const DocumentRefusal& refusal) {
    using R = DocumentRefusal;
    return std::visit(
        [](const auto& r) -> QString {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, R::UnsupportedFormat>) {
                // An empty extension gets the sentence that lists the kinds that can be read.
                if (r.extension.empty())
                    return QStringLiteral("Parvelle needs a file extension to know what a file is: .docx, .md or .txt.");
                return QStringLiteral("Parvelle does not clean ") + qs(r.extension) + QStringLiteral(" files.");
            } else if constexpr (std::is_same_v<T, R::NotPortedYet>) {
                return QStringLiteral("The app cannot clean ") + qs(r.extension) + QStringLiteral(" files yet.");
            } else if constexpr (std::is_same_v<T, R::TooLarge>) {
                // Both sizes come from byteCountsApart, and the sentence puts the file's size
                // before the limit.
                const auto [size, limit] = Formatting::byteCountsApart(r.bytes, r.limit);
                return QStringLiteral("This file is ") + size + QStringLiteral(", and Parvelle reads up to ") + limit +
                       QChar(u'.');
            } else if constexpr (std::is_same_v<T, R::Unreadable>) {
                return QStringLiteral("This file could not be read: ") + qs(r.reason) + QChar(u'.');
            } else if constexpr (std::is_same_v<T, R::DamagedPackage>) {
                return qs(r.reason);
            } else if constexpr (std::is_same_v<T, R::NotUTF8>) {
                if (!r.part) return QStringLiteral("This file is not valid UTF-8, so its text cannot be read.");
                return QStringLiteral("The part ") + qs(*r.part) +
                       QStringLiteral(" is not valid UTF-8, so rewriting it would damage the document.");
            } else if constexpr (std::is_same_v<T, R::CouldNotWrite>) {
                return QStringLiteral("The cleaned copy could not be written: ") + qs(r.reason) + QChar(u'.');
            } else if constexpr (std::is_same_v<T, R::IsFolder>) {
                return QStringLiteral("This is a folder. Drop the documents inside it instead.");
            } else {
                // Every alternative not matched above gets the sentence about 99 existing cleaned
                // copies.
                return QStringLiteral("There are already ") + n(99) +
                       QStringLiteral(" cleaned copies of this file beside it, and Parvelle will not overwrite one it did not write.");
            }
        },
        refusal.value);
}

// Settings

QString Settings::removeHelp(const QString& identifier) { return QStringLiteral("Remove ") + identifier; }

QString Settings::permissionStatus(bool isTrusted, TrustSituation situation) {
    if (isTrusted) return granted;
    // Only Wayland gets its own untrusted text; every other untrusted situation uses notGranted.
    return situation == TrustSituation::wayland ? Permission::notAvailableWayland : notGranted;
}

std::optional<QString> Settings::permissionCaption(bool isTrusted, TrustSituation situation) {
    // A trusted session has a caption only under XWayland. An untrusted one gets three lines: what
    // works, what does not, and the route.
    if (isTrusted) {
        if (situation == TrustSituation::xwayland) return Permission::x11OnlyNote;
        return std::nullopt;
    }
    return Permission::whatWorks(situation) + QChar(u'\n') + Permission::whatDoesNot(situation) + QChar(u'\n') +
           Permission::route(situation);
}

}  // namespace Parvelle::AppStrings
