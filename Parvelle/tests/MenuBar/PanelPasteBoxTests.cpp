// The paste box: the status sentence of every outcome, what lands on the
// clipboard, adoption of a clean, Copy and Clear, and the editor that keeps the
// box's text byte for byte (a paste is taken raw from the clipboard's MIME data).
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/MenuBar/PasteBox.h"
#include "Parvelle/MenuBar/PopoverView.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Platform/fake/FakePasteboard.h"
#include "Parvelle/Design/Theme.h"
#include "QtTestSupport.h"

using namespace Parvelle;

namespace {

// Returns a prepared result and remembers the texts it was asked to clean.
struct ScriptedCleaner : TextCleaning {
    // Each text passed to clean is appended here in call order, and the member is mutable because
    // clean is const. The byte-for-byte tests compare seen[0] with the exact pasted sample.
    mutable std::vector<std::string> seen;
    mutable std::vector<CleanOptions> seenOptions;
    // When set, every call to clean returns this same result whatever text it is given. That is
    // why a case can script "ab" and then clean "input".
    std::optional<CleanResult> scripted;  // none: the text unchanged, no findings
    // Always reports no findings; the coordinator and model paths under test go through clean
    // alone.
    std::vector<Finding> find(const std::string&) const override { return {}; }
    // Both the text and the options are logged before the result is chosen, so scripted calls are
    // recorded as well.
    CleanResult clean(const std::string& text, const CleanOptions& options) const override {
        seen.push_back(text);
        seenOptions.push_back(options);
        if (scripted) return *scripted;
        // The unscripted path echoes the input as the text and leaves every other field at its
        // default.
        CleanResult result;
        result.text = text;
        return result;
    }
};

// Wires a coordinator to a fake pasteboard and a scripted cleaner, and records what the
// coordinator reports back. The coordinator is declared last, so by C++ member order it is built
// after, and destroyed before, the pasteboard and callbacks it points into.
struct Fixture {
    FakePasteboard pasteboard;
    // Held through a shared pointer that the cleaner callback hands out on each call, so a test
    // can set scripted after construction and the next clean sees it.
    std::shared_ptr<ScriptedCleaner> cleaner = std::make_shared<ScriptedCleaner>();
    // Read through a callback at each clean rather than copied at construction. For example,
    // setting f.options to none between two calls changes what the cleaner receives on the second
    // call.
    CleanOptions options = CleanOptions::none();
    // Every change count passed to pasteboardDidChange, one entry per report.
    std::vector<std::int64_t> reported;
    // The names of the two callbacks in the order the coordinator fires them, so a test can check
    // that "flush" comes before "reported".
    std::vector<std::string> events;
    std::unique_ptr<PasteBoxCoordinator> coordinator;

    Fixture() {
        PasteBoxCoordinator::Dependencies deps;
        deps.pasteboard = &pasteboard;
        // Captures this, not a copy of the pointer, so the coordinator always reaches whatever
        // cleaner the fixture holds at call time.
        deps.cleaner = [this] { return cleaner; };
        deps.options = [this] { return options; };
        // Logs the count and the event name together, so reported and events stay in step.
        deps.pasteboardDidChange = [this](std::int64_t count) {
            reported.push_back(count);
            events.push_back("reported");
        };
        // Only the event is logged; a test checks its position relative to the report.
        deps.beforeWrite = [this] { events.push_back("flush"); };
        coordinator = std::make_unique<PasteBoxCoordinator>(deps);
    }
};

// Builds a finding for U+200B, the zero-width space, with only the action varying. The status
// cases pick among removed, replaced and foundNotTargeted.
Finding finding(CleanAction action) {
    Finding f;
    f.cp = 0x200B;
    f.action = action;
    return f;
}

// Builds a result in argument order. For example, result("ab", true, 1, 0, ...) means the text
// "ab" changed, with one character removed and none replaced.
CleanResult result(std::string text, bool changed, std::int64_t removed, std::int64_t replaced,
                   std::vector<Finding> findings) {
    CleanResult r;
    r.text = std::move(text);
    r.didChangeText = changed;
    r.summary.removed = removed;
    r.summary.replaced = replaced;
    r.findings = std::move(findings);
    return r;
}

// Copies exactly size() bytes from constData(), so an embedded NUL or invalid byte does not cut
// the string short. Clipboard payloads are compared as std::string this way.
std::string bytesOf(const QByteArray& bytes) { return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())); }

}  // namespace

// Each case gets a fresh fixture, so reported and events hold only that case's single write.
TEST(PasteBoxCoordinator, StatusOfEachOutcome) {
    struct Case {
        CleanResult result;
        bool refuse;
        QString status;
    };
    // The six rows run through removed, replaced, changed with no findings (formatting only),
    // found but not targeted, nothing found, and a removal whose clipboard write is refused. The
    // last row keeps the result but swaps in the hand-copy sentence.
    const std::vector<Case> cases{
        {result("ab", true, 1, 0, {finding(CleanAction::removed)}), false, "Cleaned and copied"},
        {result("ab", true, 0, 2, {finding(CleanAction::replaced)}), false, "Cleaned and copied"},
        {result("a b", true, 0, 0, {}), false,
         "Adjusted formatting with your Advanced switches; nothing was hiding in this text. Copied."},
        {result("a\u00A0b", false, 0, 0, {finding(CleanAction::foundNotTargeted)}), false,
         "Nothing needed removing. Copied as-is"},
        {result("abc", false, 0, 0, {}), false, "Nothing was hiding. Copied as-is"},
        {result("ab", true, 1, 0, {finding(CleanAction::removed)}), true,
         "Cleaned, but the clipboard could not be written, so copy it from the box by hand"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.cleaner->scripted = c.result;
        // refuseWrites makes the fake pasteboard fail the write, and that one row drives didCopy
        // to false.
        f.pasteboard.refuseWrites = c.refuse;
        const auto outcome = f.coordinator->cleanPasted("input");
        EXPECT_EQ(outcome.status, c.status);
        // didCopy is true exactly when the write was not refused.
        EXPECT_EQ(outcome.didCopy, !c.refuse);
        EXPECT_EQ(outcome.result, c.result);
        // The change count is reported after every write, failed or not, once.
        ASSERT_EQ(f.reported.size(), 1u);
        // The reported number must equal the fake's change count after the write, whether the
        // write failed or not.
        EXPECT_EQ(f.reported[0], f.pasteboard.changeCount());
        // A pending restore of a selection clean runs before the write.
        EXPECT_EQ(f.events, (std::vector<std::string>{"flush", "reported"}));
    }
}

// The clipboard first holds a rich item with HTML and plain string types. After cleanPasted it
// must hold a single item carrying only the string type.
TEST(PasteBoxCoordinator, WritesOnePlainTextItemAndCleansWithTheCurrentOptions) {
    Fixture f;
    PasteboardItemData rich;
    rich.types = {QStringLiteral("text/html"), Pasteboard::stringType()};
    rich.payloads.insert(QStringLiteral("text/html"), "<b>x</b>");
    rich.payloads.insert(Pasteboard::stringType(), "x");
    // simulateCopy stands in for another app's copy, so the rich item can be seen to be replaced.
    f.pasteboard.simulateCopy({rich});
    f.options = CleanOptions::max();
    const auto outcome = f.coordinator->cleanPasted("abc");
    EXPECT_EQ(outcome.status, QStringLiteral("Nothing was hiding. Copied as-is"));
    ASSERT_EQ(f.pasteboard.items.size(), 1u);
    EXPECT_EQ(f.pasteboard.items[0].types, QStringList{Pasteboard::stringType()});
    EXPECT_EQ(f.pasteboard.items[0].payloads.value(Pasteboard::stringType()), QByteArray("abc"));
    // The options the cleaner received come from the fixture's callback at the time of the clean,
    // here max.
    EXPECT_EQ(f.cleaner->seenOptions.back(), CleanOptions::max());
    // A changed option takes effect at the next clean.
    f.options = CleanOptions::none();
    // clean, unlike cleanPasted, only runs the cleaner. Hence the report count stays at the one
    // from the earlier write.
    f.coordinator->clean("x");
    EXPECT_EQ(f.cleaner->seenOptions.back(), CleanOptions::none());
    EXPECT_EQ(f.reported.size(), 1u);  // clean() touches no clipboard
}

// The boolean argument decides whether the change count is reported. True reports once, false does
// not, and a refused write with true still reports while copy returns false.
TEST(PasteBoxCoordinator, CopyReportsTheCountOnlyWhenSuppressing) {
    Fixture f;
    EXPECT_TRUE(f.coordinator->copy("one", true));
    EXPECT_EQ(f.reported, std::vector<std::int64_t>{f.pasteboard.changeCount()});
    // The second copy overwrites item 0 with "two" but adds nothing to reported.
    EXPECT_TRUE(f.coordinator->copy("two", false));
    EXPECT_EQ(f.reported.size(), 1u);
    EXPECT_EQ(f.pasteboard.items[0].payloads.value(Pasteboard::stringType()), QByteArray("two"));
    f.pasteboard.refuseWrites = true;
    // Refused write, so the return value is false, yet the count is still reported, bringing it to
    // two.
    EXPECT_FALSE(f.coordinator->copy("three", true));
    EXPECT_EQ(f.reported.size(), 2u);
}

TEST(PasteBoxModel, PasteAdoptsTheCleanAndReportsTheStatus) {
    Fixture f;
    f.cleaner->scripted = result("ab", true, 1, 0, {finding(CleanAction::removed)});
    // The model takes the coordinator by reference; the fixture must outlive it, which local order
    // here ensures.
    PasteBoxModel model(*f.coordinator);
    QSignalSpy statuses(&model, &PasteBoxModel::statusReported);
    QSignalSpy adopted(&model, &PasteBoxModel::cleanAdopted);
    QSignalSpy visible(&model, &PasteBoxModel::visibleCleanChanged);

    model.didReceivePaste("");  // an empty paste changes nothing
    EXPECT_EQ(statuses.count(), 0);
    EXPECT_TRUE(f.cleaner->seen.empty());

    // The input holds a zero-width space, and the scripted result turns it into "ab" whatever the
    // input.
    model.didReceivePaste("a\u200Bb");
    EXPECT_EQ(model.text(), "ab");
    // Asserted rather than expected because both optionals are dereferenced on the lines below.
    ASSERT_TRUE(model.result() && model.original());
    EXPECT_EQ(model.result()->text, "ab");
    EXPECT_EQ(*model.original(), "a\u200Bb");
    ASSERT_EQ(adopted.count(), 1);
    // The adopted record keeps the original text, marks the popover as its source, and asks for no
    // write-back.
    const auto record = adopted[0][0].value<CleanRecord>();
    EXPECT_EQ(record.original, "a\u200Bb");
    EXPECT_EQ(record.source, CleanRecord::Source::popover);
    EXPECT_EQ(record.writeBack, CleanRecord::WriteBack::none);
    EXPECT_FALSE(record.id.isNull());
    ASSERT_EQ(statuses.count(), 1);
    // Statuses travel as optional<QString>, so a cleared status can be sent as nullopt, as the
    // next test relies on.
    EXPECT_EQ(statuses[0][0].value<std::optional<QString>>(), std::optional<QString>(QStringLiteral("Cleaned and copied")));
    EXPECT_EQ(visible.count(), 1);
}

// Exercises the three buttons' actions on the model, plus the case where Clean text meets an empty
// box.
TEST(PasteBoxModel, CleanTextCopyAndClear) {
    Fixture f;
    PasteBoxModel model(*f.coordinator);
    QSignalSpy statuses(&model, &PasteBoxModel::statusReported);
    auto lastStatus = [&] { return statuses.last()[0].value<std::optional<QString>>(); };

    // Copy without a result does nothing.
    model.copyResult();
    EXPECT_EQ(statuses.count(), 0);

    model.setText("typed");
    // Scripted after setText, so cleanText is the first clean to return "TYPED".
    f.cleaner->scripted = result("TYPED", true, 0, 1, {finding(CleanAction::replaced)});
    const auto writesBefore = f.pasteboard.writeCount;
    model.cleanText();
    // writeCount is unchanged, which separates cleanText from cleanPasted, which writes.
    EXPECT_EQ(f.pasteboard.writeCount, writesBefore);  // Clean text writes no clipboard
    EXPECT_EQ(model.text(), "TYPED");
    EXPECT_EQ(*model.original(), "typed");
    // cleanText sends a status of nullopt; statuses.last() would fail had nothing been sent since
    // the empty count above.
    EXPECT_EQ(lastStatus(), std::nullopt);

    // Typing after a clean, then Copy: the clean's text goes on the clipboard.
    model.setText("TYPED and more");
    // Copy uses the clean's text, "TYPED", not the edited box text "TYPED and more".
    model.copyResult();
    EXPECT_EQ(f.pasteboard.items[0].payloads.value(Pasteboard::stringType()), QByteArray("TYPED"));
    EXPECT_EQ(lastStatus(), std::optional<QString>(QStringLiteral("Copied.")));
    EXPECT_EQ(f.reported.back(), f.pasteboard.changeCount());
    f.pasteboard.refuseWrites = true;
    model.copyResult();
    // A refused write gives the copy-failed sentence from AppStrings rather than "Copied.".
    EXPECT_EQ(lastStatus(), std::optional<QString>(AppStrings::Paste::copyFailed));

    // Clean text with an empty box drops the result and leaves the status.
    const int before = statuses.count();
    model.setText("");
    model.cleanText();
    EXPECT_FALSE(model.result().has_value());
    EXPECT_FALSE(model.original().has_value());
    EXPECT_EQ(statuses.count(), before);

    model.setText("x");
    model.cleanText();
    // Clear empties the box, drops the result and sends a nullopt status.
    model.clear();
    EXPECT_EQ(model.text(), "");
    EXPECT_FALSE(model.result().has_value());
    EXPECT_EQ(lastStatus(), std::nullopt);
}

// The characters a text widget changes when its text is read back.
TEST(PasteTextEditor, RawPasteKeepsEveryCharacterByteForByte) {
    // A QApplication must exist before any widget or the clipboard is used.
    ParvelleTest::app();
    const std::vector<std::string> samples{
        "a\u00A0b",            // no-break space
        "a\u2028b",            // line separator
        "a\u2029b",            // paragraph separator
        "a\r\nb",              // CR LF
        "a\rb",                // lone CR
        "\uFEFFbom first",     // a leading byte-order mark
        "a\u202Fb\u200Bc",     // narrow no-break space, zero-width space
        "x\r\n\r\ny\n\u2029z", // breaks of every kind in a row
        "emoji \U0001F468\u200D\U0001F469 tab\tend",
    };
    // Fresh fixture and section per sample, so seen holds only that paste's text.
    for (const auto& sample : samples) {
        Fixture f;
        PasteBoxModel model(*f.coordinator);
        PasteSection section(model);
        // Allocated with new because the clipboard takes ownership of mime data given to
        // setMimeData.
        auto* mime = new QMimeData;
        // The sample's raw bytes go under text/plain, so the paste path must read bytes rather
        // than a converted string.
        mime->setData(QStringLiteral("text/plain"), QByteArray::fromStdString(sample));
        QApplication::clipboard()->setMimeData(mime);
        section.editor()->paste();
        ASSERT_EQ(f.cleaner->seen.size(), 1u) << sample;
        EXPECT_EQ(f.cleaner->seen[0], sample);
        EXPECT_EQ(model.text(), sample);
        EXPECT_EQ(section.editor()->text(), sample);
        // at(0) throws if the coordinator never wrote, and the bytes written must match the sample
        // exactly.
        EXPECT_EQ(bytesOf(f.pasteboard.items.at(0).payloads.value(Pasteboard::stringType())), sample);
    }
}

TEST(PasteTextEditor, CopyAndCutTakeTheSelectedCharactersExactly) {
    ParvelleTest::app();
    // Each text, and the display range selected in it, with the bytes that range covers.
    struct Case {
        std::string text;
        int from, to;
        std::string copied;
    };
    // In the emoji row, 2..7 spans the man's surrogate pair (2,3), the joiner (4) and the woman's
    // pair (5,6).
    const Case cases[] = {
        {"a\u00A0b", 0, 3, "a\u00A0b"},                  // a no-break space stays one
        {"sample\u00A0\u200Bline\u2060.", 6, 9, "\u00A0\u200Bl"},
        {"one\r\ntwo", 2, 5, "e\r\nt"},                   // the shown break is the whole CR LF
        {"a\u2028b\u2029c\rd", 0, 7, "a\u2028b\u2029c\rd"},  // separators and a lone CR as they were
        {"\uFEFFbom", 0, 2, "\uFEFFb"},
        {"x \U0001F468\u200D\U0001F469 y", 2, 7, "\U0001F468\u200D\U0001F469"},
        {"a\u202Fb", 1, 1, ""},                          // nothing selected: nothing
    };
    for (const Case& c : cases) {
        PasteTextEditor editor;
        editor.setText(c.text);
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(c.from);
        cursor.setPosition(c.to, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
        EXPECT_EQ(editor.selectedText(), c.copied) << c.text;
        // An empty selection is checked only through selectedText; no copy is made.
        if (c.copied.empty()) continue;
        // Clearing first keeps a payload left from an earlier case from passing the check.
        QApplication::clipboard()->clear();
        editor.copy();
        const QMimeData* data = QApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(bytesOf(data->data(Pasteboard::stringType())), c.copied) << c.text;
        // rawPlainText reads the copied data back the way a paste would, so copy and paste agree
        // on the bytes.
        EXPECT_EQ(rawPlainText(*data), std::optional<std::string>(c.copied)) << c.text;
    }

    // A cut takes the same bytes and leaves the rest of the string as it was.
    PasteTextEditor editor;
    QSignalSpy edited(&editor, &PasteTextEditor::textEdited);
    editor.setText("keep\u00A0this\r\nand that");
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(4);
    cursor.setPosition(10, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    editor.cut();
    EXPECT_EQ(bytesOf(QApplication::clipboard()->mimeData()->data(Pasteboard::stringType())), "\u00A0this\r\n");
    EXPECT_EQ(editor.text(), "keepand that");
    // One cut emits exactly one textEdited.
    EXPECT_EQ(edited.count(), 1);
}

TEST(PasteTextEditor, ItsTextFollowsASchemeSwitchOnScreen) {
    ParvelleTest::app();
    SystemAppearance& appearance = SystemAppearance::instance();
    // SystemAppearance is a shared instance, so its scheme is saved here and restored at the end
    // for later tests.
    const ColorScheme before = appearance.colorScheme();
    appearance.setColorScheme(ColorScheme::light);
    QWidget root;
    // The editor is a child of root, so it picks up the scheme that root follows.
    Theme::followSystem(&root);
    auto* editor = new PasteTextEditor(&root);
    editor->setText("Text that stays readable");
    editor->setPlaceholder(QStringLiteral("Paste here"));
    root.resize(300, 80);
    editor->resize(300, 80);
    root.show();
    EXPECT_EQ(editor->palette().color(QPalette::Text), Palette::light().ink);
    // The desktop turns dark, and back: the editor's ink follows each time.
    for (ColorScheme scheme : {ColorScheme::dark, ColorScheme::light, ColorScheme::dark}) {
        appearance.setColorScheme(scheme);
        EXPECT_EQ(editor->palette().color(QPalette::Text), Palette::of(scheme).ink) << static_cast<int>(scheme);
        EXPECT_EQ(editor->palette().color(QPalette::PlaceholderText), Palette::of(scheme).ink3)
            << static_cast<int>(scheme);
    }
    root.hide();
    appearance.setColorScheme(before);
}

TEST(PasteTextEditor, PasteReplacesTheSelectionAndTypingKeepsTheRest) {
    ParvelleTest::app();
    Fixture f;
    PasteBoxModel model(*f.coordinator);
    PasteSection section(model);
    PasteTextEditor* editor = section.editor();
    model.setText("one\r\ntwo\u00A0three");
    EXPECT_EQ(editor->text(), "one\r\ntwo\u00A0three");
    // The document shows CR LF as one U+2029 paragraph separator, which is why display positions
    // and bytes differ below.
    EXPECT_EQ(editor->document()->toRawText(), QStringLiteral("one\u2029two\u00A0three"));

    // Select "two" (display positions 4..7) and paste over it.
    QTextCursor cursor = editor->textCursor();
    // Positions o0 n1 e2 break3 t4 w5 o6, so 4..7 selects "two".
    cursor.setPosition(4);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    auto* mime = new QMimeData;
    // Pastes "2" followed by a line separator, which must land as those bytes.
    mime->setData(QStringLiteral("text/plain"), QByteArray("2\u2028"));
    QApplication::clipboard()->setMimeData(mime);
    editor->paste();
    // The cleaner gets the whole box after the splice, not only the pasted piece.
    EXPECT_EQ(f.cleaner->seen.back(), "one\r\n2\u2028\u00A0three");  // the whole box is cleaned
    EXPECT_EQ(model.text(), "one\r\n2\u2028\u00A0three");

    // Typing at the end and an Enter in the middle splice into the exact string.
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral("!"));
    EXPECT_EQ(model.text(), "one\r\n2\u2028\u00A0three!");
    cursor = editor->textCursor();
    cursor.setPosition(3);  // before the CR LF
    editor->setTextCursor(cursor);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(model.text(), "one\n\r\n2\u2028\u00A0three!");
    // Backspace removes only the inserted "\n", leaving the original CR LF.
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(model.text(), "one\r\n2\u2028\u00A0three!");
    // Deleting the CR LF takes both bytes.
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(model.text(), "one2\u2028\u00A0three!");
    // Undo runs over the exact string.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(model.text(), "one\r\n2\u2028\u00A0three!");
    // Typing after a clean keeps the result.
    EXPECT_TRUE(model.result().has_value());
}

TEST(PasteTextEditor, InvalidUtf8OrNoPlainTextChangesNothing) {
    ParvelleTest::app();
    Fixture f;
    PasteBoxModel model(*f.coordinator);
    PasteSection section(model);
    QSignalSpy refused(section.editor(), &PasteTextEditor::pasteRefused);
    model.setText("keep");
    auto* bad = new QMimeData;
    // The literal is split so that the hex escape \xFF does not swallow the following "b" as
    // another hex digit. The 0xFF byte never occurs in UTF-8.
    bad->setData(QStringLiteral("text/plain"), QByteArray("a\xFF" "b"));
    QApplication::clipboard()->setMimeData(bad);
    section.editor()->paste();
    EXPECT_EQ(model.text(), "keep");
    EXPECT_TRUE(f.cleaner->seen.empty());

    // Rich text comes in as its plain text only; HTML alone is not taken.
    QMimeData rich;
    rich.setData(QStringLiteral("text/html"), "<b>bold</b>");
    EXPECT_FALSE(rawPlainText(rich).has_value());
    // A text/plain type with a charset parameter is still taken as plain text.
    rich.setData(QStringLiteral("text/plain;charset=utf-8"), "bold");
    EXPECT_EQ(rawPlainText(rich), std::optional<std::string>("bold"));
}

// Files dragged onto the paste box are the popover's, as anywhere else on it:
// they go to the clean-files queue and are never typed into the box as their
// paths (file managers send the paths as text too). Text and links are still
// the box's.
TEST(PasteSection, FilesDroppedOnTheBoxGoToThePopoverAndTextStaysTheBoxs) {
    ParvelleTest::app();
    Fixture f;
    PasteBoxModel model(*f.coordinator);
    PopoverView popover;
    auto* section = new PasteSection(model);
    popover.setPasteSection(section);
    popover.resize(PopoverView::fixedWidth, 400);
    // Drag events go to the editor's viewport, as they do for a Qt text edit.
    QWidget* box = section->editor()->viewport();
    QSignalSpy dropped(&popover, &PopoverView::filesDropped);

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/notes.md"))});
    // The paths are also put in as text, as file managers send them.
    files.setText(QStringLiteral("file:///tmp/notes.md"));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(popover.isFileDropTargeted());
    // Leaving clears the popover's drop-target state, which the first enter set.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(box, &leave);
    EXPECT_FALSE(popover.isFileDropTargeted());
    // Entering again before the drop mirrors a real drag, where a drop follows an enter.
    QCoreApplication::sendEvent(box, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).value<QList<QUrl>>(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/notes.md"))});
    // After the drop the target state is cleared and the box stays empty, so no path was typed in.
    EXPECT_FALSE(popover.isFileDropTargeted());
    EXPECT_EQ(model.text(), "");

    // A dragged text, or a link from a browser, is left to the box.
    QMimeData text;
    text.setText(QStringLiteral("dragged words"));
    QMimeData link;
    // A link carries URLs too, but not local files, so it must stay with the box.
    link.setUrls({QUrl(QStringLiteral("https://example.invalid/page"))});
    link.setText(QStringLiteral("https://example.invalid/page"));
    for (QMimeData* mime : {&text, &link}) {
        QDragEnterEvent other(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &other);
        EXPECT_TRUE(other.isAccepted()) << mime->text().toStdString();
        EXPECT_FALSE(popover.isFileDropTargeted());
        QDropEvent textDrop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &textDrop);
    }
    // Still one emission, from the file drop alone.
    EXPECT_EQ(dropped.count(), 1);
}

TEST(PasteSection, ButtonsFollowTheBox) {
    ParvelleTest::app();
    Fixture f;
    PasteBoxModel model(*f.coordinator);
    PasteSection section(model);
    EXPECT_FALSE(section.cleanButton()->isEnabled());
    EXPECT_FALSE(section.copyButton()->isEnabled());
    EXPECT_FALSE(section.clearButton()->isEnabled());
    // A single space already counts as text, so Clean and Clear become enabled.
    model.setText(" ");
    EXPECT_TRUE(section.cleanButton()->isEnabled());
    EXPECT_TRUE(section.clearButton()->isEnabled());
    section.cleanButton()->click();
    EXPECT_TRUE(section.copyButton()->isEnabled());
    // With the box emptied, Clean turns off while the result keeps Clear on.
    model.setText("");
    // Clear stays enabled while a result is still shown.
    EXPECT_TRUE(section.clearButton()->isEnabled());
    EXPECT_FALSE(section.cleanButton()->isEnabled());
    section.clearButton()->click();
    EXPECT_FALSE(section.clearButton()->isEnabled());
    EXPECT_EQ(section.editor()->placeholderText(), QStringLiteral("Paste or type here"));

    model.setText("Some text pasted\u00A0here.");
    const QString dir = QDir::tempPath() + QStringLiteral("/parvelle-panel-renders");
    QDir().mkpath(dir);
    // The height comes from sizeHint at that width, and processEvents lets the show take effect
    // before the document is checked.
    section.resize(368, section.sizeHint().height());
    section.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(section.editor()->document()->toRawText(), QStringLiteral("Some text pasted\u00A0here."));
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        Theme::setScheme(&section, scheme);
        QCoreApplication::processEvents();
        section.grab().toImage().save(dir + (scheme == ColorScheme::dark ? QStringLiteral("/paste-dark.png")
                                                                          : QStringLiteral("/paste-light.png")));
    }
}

// Design render hides the editor and shows its text or placeholder through TextLabel children. The
// texts lambda collects only the visible ones.
TEST(PasteSection, DesignRenderShowsPlainText) {
    ParvelleTest::app();
    Fixture f;
    PasteBoxModel model(*f.coordinator);
    PasteSection section(model);
    section.setDesignRender(true);
    EXPECT_TRUE(section.editor()->isHidden());
    auto texts = [&] {
        QStringList shown;
        for (auto* label : section.findChildren<TextLabel*>())
            if (!label->isHidden()) shown << label->text();
        return shown;
    };
    EXPECT_TRUE(texts().contains(QStringLiteral("Paste or type here")));
    // The leading byte-order mark must reach the label unchanged.
    model.setText("\uFEFFhello");
    EXPECT_TRUE(texts().contains(QStringLiteral("\uFEFFhello")));
    section.setDesignRender(false);
    EXPECT_FALSE(section.editor()->isHidden());
}
