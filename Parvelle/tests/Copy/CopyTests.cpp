/*
 * Pins the user-facing wording built by AppStrings, CleanOptionCopy and Formatting. This covers
 * status and verdict sentences with their singular and plural forms, finding cell labels and glyph
 * shapes, and space normalisation for display. It also covers voice, onboarding and document
 * messages, and byte and date formatting. Rows pair an actual QString with its expected text and
 * are compared as std::string, so a mismatch prints both strings and the row index. The date test
 * swaps the ICU default locale and time zone, then restores them at the end.
 */
#include <gtest/gtest.h>

#include <tuple>

#include <QTimeZone>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Copy/CleanOptionCopy.h"
#include "Parvelle/Copy/Formatting.h"

using namespace Parvelle;
namespace S = Parvelle::AppStrings;

namespace {

// One expectation: the string under test and the exact text it must produce.
struct Row {
    QString actual;
    QString expected;
};

// Tags each mismatch with its zero-based row position, since many rows share one test and would
// otherwise look alike in the output.
void expectRows(const std::vector<Row>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].actual.toStdString(), rows[i].expected.toStdString()) << "row " << i;
    }
}

QString u8(const char* text) { return QString::fromUtf8(text); }

// Sets code point, name, kind, action and replacement; every other field keeps Finding's default
// value.
Finding finding(std::uint32_t cp, const char* name, Kind kind, CleanAction action,
                std::optional<std::string> replacement) {
    Finding f;
    f.cp = cp;
    f.name = name;
    f.kind = kind;
    f.action = action;
    f.replacement = std::move(replacement);
    return f;
}

}  // namespace

TEST(CopyTest, StatusPasteShortcutFindingsVerdict) {
    using CT = CleanTarget;
    // Count 1 takes the singular, and the target picks "on your clipboard" or "in your selection".
    // A zero count with the flag true means only formatting changed, which gets its own sentence.
    // Without a target, -1 with the flag false gives nothingHidden. Paste::status gives copyFailed
    // whenever its last argument is false, whatever the count. Findings::summary and keptNote
    // switch phrasing only at exactly 1, so 0 reads as plural. notTargetedNote also changes "it"
    // to "them" and adds "each" in the plural.
    expectRows({
        {S::Status::cleaned(CT::clipboard, 1, true), "Cleaned 1 character on your clipboard."},
        {S::Status::cleaned(CT::selection, 3, true), "Cleaned 3 characters in your selection."},
        {S::Status::cleaned(CT::selection, 0, false), "Nothing to clean in your selection."},
        {S::Status::cleaned(CT::clipboard, 0, true),
         "Adjusted formatting with your Advanced switches; nothing was hiding on your clipboard."},
        {S::Status::cleaned(1, false), "Cleaned 1 character."},
        {S::Status::cleaned(0, true), S::Status::adjustedFormatting},
        {S::Status::cleaned(-1, false), S::Status::nothingHidden},
        {S::Status::nothingToClean(CT::clipboard), "Nothing to clean on your clipboard."},
        {S::Status::disabledForApp("kitty"), "Parvelle is switched off for kitty."},
        {S::Status::undoneToField, "Original text is back on your clipboard. Press Ctrl+V to restore it."},
        {S::Status::loginItemRefused, "The system refused the login-item change."},
        {S::Paste::status(5, true, true, false), S::Paste::copyFailed},
        {S::Paste::status(0, false, false, false), S::Paste::copyFailed},
        {S::Paste::status(0, true, false, true), S::Paste::adjustedFormatting},
        {S::Paste::status(2, true, true, true), "Cleaned and copied"},
        {S::Paste::status(0, false, true, true), "Nothing needed removing. Copied as-is"},
        {S::Paste::status(0, false, false, true), "Nothing was hiding. Copied as-is"},
        {S::Shortcut::blurb(true), S::Shortcut::blurbGranted},
        {S::Shortcut::blurb(false), S::Shortcut::blurbClipboardOnly},
        {S::Findings::summary(0), "See every character we found (0)"},
        {S::Findings::summary(1), "See the 1 character we found"},
        {S::Findings::summary(12), "See every character we found (12)"},
        {S::Verdict::headline(0), "Nothing was hiding in this text."},
        {S::Verdict::headline(1), "We removed 1 hidden character."},
        {S::Verdict::headline(2), "We removed 2 hidden characters."},
        {S::Verdict::keptNote(1), "Your emoji and multilingual text are fine: we kept 1 character that was doing real work."},
        {S::Verdict::keptNote(0), "Your emoji and multilingual text are fine: we kept 0 characters that were doing real work."},
        {S::Verdict::notTargetedNote(1),
         "1 more character needs a setting turned on before we touch it. It is listed below, with the switch that handles it."},
        {S::Verdict::notTargetedNote(4),
         "4 more characters need a setting turned on before we touch them. They are listed below, each with the switch that handles it."},
        {S::Verdict::replacedNote(1), "1 visible character was replaced, because you asked for it under Advanced."},
        {S::Verdict::replacedNote(3), "3 visible characters were replaced, because you asked for it under Advanced."},
        {S::Verdict::tileReplacedNote(1), "1 replaced, not deleted"},
    });
    // A result with no findings and the change flag false is quiet. Either one finding or a true
    // flag makes it not quiet.
    EXPECT_TRUE(S::Verdict::isQuiet(CleanResult("a", {}, {}, false)));
    EXPECT_FALSE(S::Verdict::isQuiet(CleanResult("a", {}, {}, true)));
    EXPECT_FALSE(S::Verdict::isQuiet(CleanResult("a", {Finding{}}, {}, false)));
}

TEST(CopyTest, GlyphsAndCellLabels) {
    // glyphLabel gives no label for the plain character shape, while the empty shape reads as
    // invisible.
    EXPECT_FALSE(S::Findings::glyphLabel(GlyphShape::char_));
    EXPECT_EQ(S::Findings::glyphLabel(GlyphShape::void_), S::Findings::glyphInvisible);
    // Cell labels join the code point, the name, a kind description and, for replaced findings,
    // "becomes" plus a replacement description, all separated by commas. The code point prints as
    // U+ with at least four uppercase hex digits (U+00A0, U+1F468). Punct has no kind description,
    // and a found-but-not-targeted finding drops the "becomes" part. Plain space and newline
    // replacements are described in words, while other replacements print as they are.
    expectRows({
        {S::Findings::cellLabel(finding(0xA0, "NO-BREAK SPACE", Kind::space, CleanAction::replaced, " ")),
         "U+00A0, NO-BREAK SPACE, A space that is not the ordinary one, becomes, The ordinary space"},
        {S::Findings::cellLabel(finding(0x200B, "ZERO WIDTH SPACE", Kind::invisible, CleanAction::removed, std::nullopt)),
         "U+200B, ZERO WIDTH SPACE, Invisible: this character draws nothing at all"},
        {S::Findings::cellLabel(finding(0x430, "CYRILLIC SMALL LETTER A", Kind::confusable, CleanAction::replaced, "a")),
         "U+0430, CYRILLIC SMALL LETTER A, Looks exactly like the character it becomes, becomes, a"},
        {S::Findings::cellLabel(finding(0x2014, "EM DASH", Kind::punct, CleanAction::replaced, " - ")),
         "U+2014, EM DASH, becomes,  - "},
        {S::Findings::cellLabel(finding(0x2014, "EM DASH", Kind::punct, CleanAction::foundNotTargeted, " - ")),
         "U+2014, EM DASH"},
        {S::Findings::cellLabel(finding(0x2028, "LINE SEPARATOR", Kind::lineBreak, CleanAction::replaced, "\n")),
         "U+2028, LINE SEPARATOR, A line ending, becomes, The ordinary line ending"},
        {S::Findings::cellLabel(finding(0x1F468, "MAN", Kind::glue, CleanAction::keptLoadBearing, std::nullopt)),
         "U+1F468, MAN, Invisible: this character draws nothing at all"},
    });
    // Shapes and pairs.
    EXPECT_EQ(Glyphs::ofReplacement(""), GlyphShape::void_);
    // CR LF and a lone CR both count as a plain newline, and a run of two spaces still counts as a
    // plain space.
    EXPECT_EQ(Glyphs::ofReplacement("\r\n"), GlyphShape::newlinePlain);
    EXPECT_EQ(Glyphs::ofReplacement("\r"), GlyphShape::newlinePlain);
    EXPECT_EQ(Glyphs::ofReplacement("  "), GlyphShape::spacePlain);
    EXPECT_EQ(Glyphs::ofReplacement("..."), GlyphShape::char_);
    EXPECT_EQ(rawValue(GlyphShape::spacePlain), "space-plain");
    // Only a confusable replaced by "a" pairs here; the two-letter "rn" and the punct kind do not.
    EXPECT_TRUE(Glyphs::isLookalikePair(Kind::confusable, "a"));
    EXPECT_FALSE(Glyphs::isLookalikePair(Kind::confusable, "rn"));
    EXPECT_FALSE(Glyphs::isLookalikePair(Kind::punct, "a"));
    // A punct replaced by itself shows no pair; by something else it does.
    EXPECT_FALSE(Glyphs::showsReplacementPair(finding(0x2D, "HYPHEN-MINUS", Kind::punct, CleanAction::replaced, "-")));
    EXPECT_TRUE(Glyphs::showsReplacementPair(finding(0x2013, "EN DASH", Kind::punct, CleanAction::replaced, "-")));
    EXPECT_FALSE(Glyphs::showsReplacementPair(finding(0x2013, "EN DASH", Kind::punct, CleanAction::removed, "-")));
    // Same shape (space → space-plain differ), equal shapes for other kinds never pair.
    EXPECT_FALSE(Glyphs::showsReplacementPair(finding(0xAD, "SOFT HYPHEN", Kind::invisible, CleanAction::replaced, "")));
}

TEST(CopyTest, PlainSpaces) {
    // Each listed space code point, U+202F and U+00A0 through U+3000, becomes one ASCII space.
    // U+200B and U+2028 pass through unchanged.
    EXPECT_EQ(S::plainSpaces(""), "");
    EXPECT_EQ(S::plainSpaces(u8("12\u202FKB")), "12 KB");
    EXPECT_EQ(S::plainSpaces(u8("a\u00A0b\u1680c\u2000d\u200Ae\u205Ff\u3000g")), "a b c d e f g");
    EXPECT_EQ(S::plainSpaces(u8("a\u200Bb\u2028c")), u8("a\u200Bb\u2028c"));
}

TEST(CopyTest, Voice) {
    // lastRewriteSummary counts missing facts as total minus kept, so 2 of 3 gives "1 of 3 facts
    // missing". It has special wording for zero facts and for one fact, and a false last argument
    // adds "structure changed". pullProgress drops the "of" part when the total is 0 and prints a
    // negative received count as "Zero KB". corpusReady keeps the plural even at 1. checkLength
    // prints the band bounds with one decimal, so 0.75 and 1.25 come out as 0.8 and 1.2. Empty
    // structure descriptions read "nothing" for the draft and "none" for the rewrite.
    expectRows({
        {S::Voice::lastRewriteSummary(3, 3, true, true), "All 3 facts kept, length in band"},
        {S::Voice::lastRewriteSummary(2, 3, false, false), "1 of 3 facts missing, length outside the band, structure changed"},
        {S::Voice::lastRewriteSummary(0, 0, true, true), "No facts to keep, length in band"},
        {S::Voice::lastRewriteSummary(1, 1, true, true), "The one fact kept, length in band"},
        {S::Voice::pullProgress(1500, 0), "2 KB"},
        {S::Voice::pullProgress(-5, 8000000000), "Zero KB of 8 GB"},
        {S::Voice::pullProgress(26214400, 4661000000), "26.2 MB of 4.66 GB"},
        {S::Voice::senderRow("me@example.com", 1), "me@example.com (1 message)"},
        {S::Voice::senderRow("me@example.com", 2), "me@example.com (2 messages)"},
        {S::Voice::corpusStatus(12, 340, 200, 5000), "12 messages, 340 words; ready at 200 messages or 5000 words"},
        {S::Voice::corpusReady(1, 1), "Ready: 1 messages, 1 words"},
        {S::Voice::pasteNote(200, 5000),
         "What you paste is added to what you already imported. A profile is built at 200 messages or 5000 words, whichever you reach first."},
        {S::Voice::rewritingLine(2, 3, 42), "Writing attempt 2 of 3, seed 42"},
        {S::Voice::rewritingBlockLine(1, 4), "Rewriting block 1 of 4"},
        {S::Voice::checkLength(90, 100, 0.5, 1.5), "90 words against your 100. The band is 0.5 to 1.5 times your draft."},
        {S::Voice::checkLength(1, 2, 0.75, 1.25), "1 words against your 2. The band is 0.8 to 1.2 times your draft."},
        {S::Voice::checkStructureKept(""), "Structure kept: nothing"},
        {S::Voice::checkStructureKept("3 bullets"), "Structure kept: 3 bullets"},
        {S::Voice::checkStructureChanged("", ""), "Structure changed: the draft had nothing, the rewrite has none"},
        {S::Voice::checkStructureChanged("2 paragraphs", "1 paragraph"),
         "Structure changed: the draft had 2 paragraphs, the rewrite has 1 paragraph"},
        {S::Voice::menuBarRewriting("Parvelle"), "Parvelle, rewriting"},
        {S::Voice::pronounLabel(VoicePronoun::she), "she"},
        {S::Voice::pronounLabel(VoicePronoun::they), "they"},
        {S::Voice::menuRowNote, "Rewrites a draft the way you write, on this computer."},
        {S::Voice::memoryTitle, "This computer needs 16 GB of memory"},
    });
    // These pairs of names share one text and must stay equal.
    EXPECT_EQ(S::Voice::windowTitle, S::Voice::menuRow);
    EXPECT_EQ(S::Voice::draftLabel, S::Voice::resultDraftHeading);
    EXPECT_EQ(S::Voice::ollamaTitle, S::Voice::modelStateOllamaMissing);
}

TEST(CopyTest, OnboardingSetupPermissionTryout) {
    // Tryout::headline returns an optional, dereferenced here. It uses the singular at 1 and the
    // plural otherwise, including for cleaned(0). tally adds the first two summary fields into
    // "removed", so {2, 1, 0, 4} reads 3 removed, 0 kept, 4 found. Permission::status with both
    // flags true gives the granted text, with only the second true gives the waiting text, and
    // with neither gives notGrantedYet.
    expectRows({
        {*S::Tryout::headline(TryoutVerdict::alreadyClean()), "Nothing was hiding in that."},
        {*S::Tryout::headline(TryoutVerdict::cleaned(1)), "1 hidden character removed."},
        {*S::Tryout::headline(TryoutVerdict::cleaned(0)), "0 hidden characters removed."},
        {*S::Tryout::headline(TryoutVerdict::stillHiding(1)), "Still hiding: 1 character. Press the shortcut first."},
        {*S::Tryout::headline(TryoutVerdict::stillHiding(3)), "Still hiding: 3 characters. Press the shortcut first."},
        {S::Tryout::cleanedOnCopy(1), "Clean as you copy removed 1 hidden character. The shortcut does the same in any app."},
        {S::Tryout::cleanedOnCopy(2), "Clean as you copy removed 2 hidden characters. The shortcut does the same in any app."},
        {S::Tryout::tally(CleanSummary{2, 1, 0, 4}), u8("3 removed \u00B7 0 kept \u00B7 4 found, not targeted")},
        {S::Permission::status(true, true), S::Permission::granted},
        {S::Permission::status(false, true), "Waiting for the system. This updates on its own."},
        {S::Permission::status(false, false), S::Permission::notGrantedYet},
        {S::Updates::installedVersion("1.2.0"), "Parvelle 1.2.0"},
        {S::Privacy::railClaim, "Your text never leaves this computer."},
        {S::Relocation::body,
         "Parvelle is running from outside your Applications folder. From there it is easily deleted along with your downloads, and launch at login stops working if the folder is moved."},
        {S::Relocation::failed,
         "The copy you are running now is untouched. Open a Files window, drag Parvelle into your Applications folder yourself, then open it from there."},
    });
    // The waiting verdict has no headline at all, so the optional is empty.
    EXPECT_FALSE(S::Tryout::headline(TryoutVerdict::waiting()));
    EXPECT_EQ(S::Onboarding::screenTitles, (QStringList{"What it does", "One permission", "Try the hotkey"}));
    // permissionStep indexes screenTitles and must point at the permission screen's title.
    EXPECT_EQ(S::Onboarding::screenTitles[S::Onboarding::permissionStep], "One permission");
    EXPECT_EQ(S::Permission::does.size(), 3);
    EXPECT_EQ(S::Permission::doesNot.last(), "Nothing at any other moment.");
}

TEST(CopyTest, CleanOptionCopy) {
    using K = CleanOptionKey;
    using G = CleanOptionCopy::Group;
    EXPECT_FALSE(CleanOptionCopy::switchName(Flag::default_));
    // Every Flag except default_ needs a switch name; a failure prints the flag's raw value.
    for (Flag flag : allCases<Flag>()) {
        if (flag == Flag::default_) continue;
        ASSERT_TRUE(CleanOptionCopy::switchName(flag)) << rawValue(flag);
    }
    // switchName returns an optional, dereferenced here once the loop above has shown it is set.
    expectRows({
        {*CleanOptionCopy::switchName(Flag::aggressive), "Joiners"},
        {*CleanOptionCopy::switchName(Flag::gutters), "Quote bars"},
        {*CleanOptionCopy::switchName(Flag::confusables), "Look-alike letters"},
        {CleanOptionCopy::label(K::bidi), "Remove bidi marks (LRM/RLM)"},
        {CleanOptionCopy::short_(K::trailing), "Trailing whitespace"},
        {CleanOptionCopy::heading(G::deep), "Deep cleaning: rare, technical"},
    });
    EXPECT_EQ(CleanOptionCopy::group(K::gutters), G::whitespace);
    EXPECT_EQ(CleanOptionCopy::group(K::aggressive), G::deep);
    // Keys summed over every group must total 13, and the loop below requires each key to have a
    // group.
    int members = 0;
    for (G g : allCases<G>()) members += static_cast<int>(CleanOptionCopy::keys(g).size());
    EXPECT_EQ(members, 13);
    for (K key : allCases<K>()) EXPECT_TRUE(CleanOptionCopy::group(key)) << rawValue(key);
    // fromRaw matches raw names exactly, so a capitalised name gives nothing.
    EXPECT_EQ(fromRaw<G>("lookalikes"), G::lookalikes);
    EXPECT_FALSE(fromRaw<G>("Lookalikes"));
    EXPECT_EQ(CleanOptionCopy::prepassOnlyKeys(), (std::set<K>{K::nfc, K::nfkc, K::trailing, K::collapse}));

    // Non-ASCII inside the reasons: two Cyrillic a's; the five-scalar family; one precomposed é.
    auto nonAscii = [](const QString& text) {
        // Goes through toUcs4, so a character outside the BMP counts once rather than as two
        // UTF-16 units.
        std::vector<char32_t> out;
        for (char32_t c : text.toUcs4()) if (c > 0x7F) out.push_back(c);
        return out;
    };
    EXPECT_EQ(nonAscii(CleanOptionCopy::why(K::confusables)), (std::vector<char32_t>{0x430, 0x430}));
    EXPECT_EQ(nonAscii(CleanOptionCopy::why(K::aggressive)),
              (std::vector<char32_t>{0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467}));
    EXPECT_EQ(nonAscii(CleanOptionCopy::why(K::nfc)), (std::vector<char32_t>{0xE9}));
    // Every other reason must be pure ASCII.
    for (K key : allCases<K>()) {
        if (key != K::confusables && key != K::aggressive && key != K::nfc) {
            EXPECT_TRUE(nonAscii(CleanOptionCopy::why(key)).empty()) << rawValue(key);
        }
    }
    EXPECT_TRUE(CleanOptionCopy::why(K::punct).contains("an \"AI tell\""));
}

TEST(CopyTest, HabitsAndDocuments) {
    using DS = DocumentFileState;
    using R = DocumentRefusal;
    const QString dot = u8(" \u00B7 ");
    // Habits strings use the singular at 1, print the mean with one decimal and the variation with
    // two (0.456 becomes 0.46), and say "once" for a single occurrence. rowTally sums the first
    // two summary fields, and its flag switches "removed/kept" to "to remove/to keep".
    // aggregateLine reads "Nothing read yet." when all counts are zero and adds the refused count
    // only when it is nonzero. progressLine takes a zero-based index, so 0 of 3 reads "1 of 3".
    // partDetail keeps the last non-empty path piece without ".xml".
    expectRows({
        {S::Habits::counts(1, 2, 1), "1 word" + dot + "2 sentences" + dot + "1 paragraph"},
        {S::Habits::counts(0, 1, 0), "0 words" + dot + "1 sentence" + dot + "0 paragraphs"},
        {S::Habits::rhythmSummary(12.34, 0.456), "Average 12.3 words a sentence" + dot + "variation 0.46"},
        {S::Habits::rhythmSummary(7, 0), "Average 7.0 words a sentence" + dot + "variation 0.00"},
        {S::Habits::rhythmTooFew(4), "Rhythm needs five sentences to mean anything; this has 4."},
        {S::Habits::bucketLabel("1-8"), "1-8 words"},
        {S::Habits::bucketCount(1), "1 sentence"},
        {S::Habits::bucketCount(0), "0 sentences"},
        {S::Habits::ratesNeedMoreText(42), "Rates need about 80 words to mean anything; this has 42."},
        {S::Habits::more(3), "+3 more"},
        {S::Habits::termLabel({"delve", 1}), "delve, once"},
        {S::Habits::termLabel({"delve", 0}), "delve, 0 times"},
        {S::Habits::termLabel({"in conclusion", 3}), "in conclusion, 3 times"},
        {S::Habits::observationCounts(1, 2, 3), "1 high" + dot + "2 medium" + dot + "3 low"},
        {S::Habits::severity(HabitSeverity::medium), "medium"},
        {S::Habits::rowNotXButY, "\"Not X, but Y\" framings"},
        {S::Documents::menuRowBusy(1, 3), "Cleaning files: 1 of 3"},
        {S::Documents::menuRowLoaded(1), "Clean files: 1 file open"},
        {S::Documents::menuRowLoaded(2), "Clean files: 2 files open"},
        {S::Documents::stateLabel(DS::cleaning), "Writing"},
        {S::Documents::stateLabel(DS::reportReady), "Report ready"},
        {S::Documents::rowTally(CleanSummary{2, 1, 1, 0}, true), "3 removed" + dot + "1 kept" + dot + "0 found, not targeted"},
        {S::Documents::rowTally(CleanSummary{1, 0, 0, 1}, false), "1 to remove" + dot + "0 to keep" + dot + "1 found, not targeted"},
        {S::Documents::rowWrote("a (cleaned).docx"), "Wrote a (cleaned).docx"},
        {S::Documents::aggregateLine(0, 0, 0), "Nothing read yet."},
        {S::Documents::aggregateLine(1, 0, 0), "1 file read" + dot + "0 cleaned copies written"},
        {S::Documents::aggregateLine(0, 0, 2), "0 files read" + dot + "0 cleaned copies written" + dot + "2 refused"},
        {S::Documents::aggregateLine(3, 1, 1), "3 files read" + dot + "1 cleaned copy written" + dot + "1 refused"},
        {S::Documents::progressLine(0, 3, false), "Reading 1 of 3..."},
        {S::Documents::progressLine(1, 3, true), "Writing 2 of 3..."},
        {S::Documents::reportHeadline(0, false), S::Documents::rowNothingHidden},
        {S::Documents::reportHeadline(0, true), S::Documents::wouldChangeHeadline},
        {S::Documents::reportHeadline(1, false), "1 hidden character is in this document."},
        {S::Documents::reportHeadline(5, false), "5 hidden characters are in this document."},
        {S::Documents::wroteCopy("x.md"), "Cleaned copy written beside the original: x.md"},
        {S::Documents::fileFacts(DocumentKind::docx, 1500), "Word document" + dot + "2 KB"},
        {S::Documents::fileFacts(DocumentKind::text, 1), "Plain text" + dot + "1 byte"},
        {S::Documents::partLabel(DocumentPartKind::body), "Body text"},
        {S::Documents::partDetail("word/footnotes.xml"), "footnotes"},
        {S::Documents::partDetail("footer2"), "footer2"},
        {S::Documents::partDetail("a//b.c.xml/"), "b.c"},
        {S::Documents::partDetail("/"), "/"},  // no piece: the whole name
        {S::Documents::partCount(CleanSummary{1, 0, 0, 0}), "1 character"},
        {S::Documents::partCount(CleanSummary{1, 1, 1, 1}), "4 characters"},
        {S::Documents::findingsRow(2), S::Findings::summary(2)},
        {S::Documents::refusal({R::UnsupportedFormat{""}}),
         "Parvelle needs a file extension to know what a file is: .docx, .md or .txt."},
        {S::Documents::refusal({R::UnsupportedFormat{".pdf"}}), "Parvelle does not clean .pdf files."},
        {S::Documents::refusal({R::NotPortedYet{".rtf"}}), "The app cannot clean .rtf files yet."},
        {S::Documents::refusal({R::TooLarge{30000000, 26214400}}), "This file is 30 MB, and Parvelle reads up to 26.2 MB."},
        // Sizes that would read alike get the digits that tell them apart.
        {S::Documents::refusal({R::TooLarge{26214401, 26214400}}),
         "This file is 26.214401 MB, and Parvelle reads up to 26.2144 MB."},
        {S::Documents::refusal({R::TooLarge{26240000, 26214400}}),
         "This file is 26.24 MB, and Parvelle reads up to 26.21 MB."},
        {S::Documents::refusal({R::Unreadable{"permission denied"}}), "This file could not be read: permission denied."},
        {S::Documents::refusal({R::DamagedPackage{"The package ends early."}}), "The package ends early."},
        {S::Documents::refusal({R::NotUTF8{}}), "This file is not valid UTF-8, so its text cannot be read."},
        {S::Documents::refusal({R::NotUTF8{"word/document.xml"}}),
         "The part word/document.xml is not valid UTF-8, so rewriting it would damage the document."},
        {S::Documents::refusal({R::CouldNotWrite{"disk full"}}), "The cleaned copy could not be written: disk full."},
        {S::Documents::refusal({R::IsFolder{}}), "This is a folder. Drop the documents inside it instead."},
        {S::Documents::refusal({R::NoFreeName{}}),
         "There are already 99 cleaned copies of this file beside it, and Parvelle will not overwrite one it did not write."},
        {S::Documents::showInFinder, "Show in Files"},
    });
    // The tells row label and the tells heading share one text.
    EXPECT_EQ(S::Habits::rowTells, S::Habits::tellsHeading);
}

TEST(FormattingTest, ByteCounts) {
    // Below 1000 the count is given in bytes, with the singular at 1, except 0, which reads "Zero
    // KB". Units step by 1000. KB round to whole numbers, so 1499 gives 1 and 1500 gives 2, and
    // 999500 rolls into the next unit as 1 MB. MB keep one decimal (1250000 gives 1.3) and GB up
    // to two. Trailing zeros are dropped, so 1200000000 reads "1.2 GB" and 8000000000 reads "8
    // GB".
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "Zero KB"}, {1, "1 byte"}, {2, "2 bytes"}, {999, "999 bytes"}, {1000, "1 KB"}, {1499, "1 KB"},
        {1500, "2 KB"}, {999499, "999 KB"}, {999500, "1 MB"}, {1000000, "1 MB"}, {1250000, "1.3 MB"},
        {26214400, "26.2 MB"}, {999949999, "999.9 MB"}, {999950000, "1 GB"}, {8000000000, "8 GB"},
        {1234567890, "1.23 GB"}, {1200000000, "1.2 GB"}, {2500000000000, "2.5 TB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(Formatting::byteCount(bytes).toStdString(), text) << bytes;
}

// Two counts that the plain form writes alike get more decimals, in the unit it
// picks, until they differ; counts that differ already, or are equal, stay plain.
TEST(FormattingTest, ByteCountsApart) {
    // 26214401 and 26214400 both plainly read "26.2 MB", so they come out as 26.214401 and
    // 26.2144, with trailing zeros dropped from the second. 1501 and 1500 both plainly read "2
    // KB", so they become 1.501 and 1.5.
    const std::tuple<std::int64_t, std::int64_t, const char*, const char*> cases[] = {
        {26214401, 26214400, "26.214401 MB", "26.2144 MB"},
        {30000000, 26214400, "30 MB", "26.2 MB"},
        {26214400, 26214400, "26.2 MB", "26.2 MB"},
        {1501, 1500, "1.501 KB", "1.5 KB"},
        {1000000001, 1000000000, "1.000000001 GB", "1 GB"},
        {999, 998, "999 bytes", "998 bytes"},
    };
    for (const auto& [a, b, first, second] : cases) {
        const auto [x, y] = Formatting::byteCountsApart(a, b);
        EXPECT_EQ(x.toStdString(), first) << a;
        EXPECT_EQ(y.toStdString(), second) << b;
    }
}

TEST(FormattingTest, DatesInTheUsersLocale) {
    // Saves the ICU default locale and the default zone that createDefault returns. The formatting
    // under test follows ICU's defaults, and later tests must not see the changes.
    icu::Locale saved = icu::Locale::getDefault();
    icu::TimeZone* savedZone = icu::TimeZone::createDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));

    const QDateTime date(QDate(2026, 12, 14), QTime(9, 30), Qt::UTC);
    // EXPECT rather than ASSERT keeps a failure from skipping the restoring lines at the end.
    EXPECT_EQ(S::Updates::lastChecked(date).toStdString(), "Last checked Dec 14, 2026, 9:30 AM");
    EXPECT_EQ(S::Voice::profileBuilt(date).toStdString(), "December 14, 2026");
    // Switching only the locale changes the long date to German order and month name, so the
    // locale is read on each call.
    icu::Locale::setDefault(icu::Locale("de_DE"), status);
    EXPECT_EQ(S::Voice::profileBuilt(date).toStdString(), "14. Dezember 2026");

    icu::Locale::setDefault(saved, status);
    // adoptDefault takes ownership of the saved zone, so it is handed back here rather than
    // deleted.
    icu::TimeZone::adoptDefault(savedZone);
}
