#pragma once
// The popover's paste box: the coordinator that cleans a paste and writes it to
// the clipboard, the box's state (text, last result, the text it came from),
// the editor, and the popover section that holds them.
//
// The box's text is a UTF-8 string that only this code changes. Qt's text
// widgets rewrite exactly the characters the app exists to find when their text
// is read back (no-break spaces become spaces, U+2028/U+2029 and CR LF become
// line feeds), so the editor never reports its own text: a paste is taken raw
// from the clipboard's MIME data and spliced into the string, typing is spliced
// in from the document's change notices, and the editor only displays the string.
// A copy, cut or drag out of the editor takes the selected bytes of that string,
// so text leaves the app's own editors with exactly the characters it holds.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPlainTextEdit>
#include <QWidget>

#include "Parvelle/Cleaning/CleanModel.h"
#include "Parvelle/Cleaning/CleanRecord.h"
#include "Parvelle/Platform/Pasteboard.h"
#include "Parvelle/Cleaning/TextCleaning.h"

class QMimeData;

namespace Parvelle {

class ParvelleButton;
class TextLabel;

class PasteBoxCoordinator : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        CleanResult result;
        QString status;
        bool didCopy = false;
        bool operator==(const Outcome&) const = default;
    };

    struct Dependencies {
        Pasteboard* pasteboard = nullptr;  // the clipboard written to (not owned)
        std::function<std::shared_ptr<const TextCleaning>()> cleaner;
        std::function<CleanOptions()> options;
        // Told the clipboard's change count after a write of the app's own.
        std::function<void(std::int64_t)> pasteboardDidChange;
        // Run before every write: gives back a clipboard that a selection clean
        // borrowed, so that the box's write is never overwritten by that restore
        // (the app passes CleanSelectionCoordinator::flushPendingRestore).
        std::function<void()> beforeWrite;
    };

    explicit PasteBoxCoordinator(Dependencies dependencies, QObject* parent = nullptr);

    const Dependencies& dependencies() const { return deps_; }

    // The current cleaner's clean with the current options; touches no clipboard.
    CleanResult clean(const std::string& text) const;
    // Cleans, writes the result as plain text, reports the change count (also
    // when the write failed) and composes the status sentence.
    Outcome cleanPasted(const std::string& text);
    // Writes the text as plain text; reports the change count only when
    // suppressing clean-on-copy. True when the clipboard took the write.
    bool copy(const std::string& text, bool suppressingCleanOnCopy);

private:
    struct Written {
        bool didWrite = false;
        std::int64_t changeCount = 0;
    };
    Written write(const std::string& text);

    Dependencies deps_;
};

// The paste box's state and its actions. The app model owns one, forwards
// statusReported to its status line and cleanAdopted to its last record (and
// refreshes the prose habits on either adoption or clear).
class PasteBoxModel : public QObject {
    Q_OBJECT
public:
    explicit PasteBoxModel(PasteBoxCoordinator& coordinator, QObject* parent = nullptr);

    const std::string& text() const { return text_; }
    // Notifies only when the text changes.
    void setText(const std::string& text);
    const std::optional<CleanResult>& result() const { return result_; }
    const std::optional<std::string>& original() const { return original_; }

    // The pair the popover shows, when both are there.
    bool hasClean() const { return result_.has_value() && original_.has_value(); }

    // A paste landed: the whole text of the box after it. Empty does nothing.
    void didReceivePaste(const std::string& wholeText);
    // "Clean text": cleans the box without writing the clipboard.
    void cleanText();
    // "Copy": writes the last clean's text (not the editor's) with suppression.
    void copyResult();
    // "Clear": empties the box and drops the result.
    void clear();

signals:
    void textChanged(const std::string& text);
    void resultChanged();
    // The status line's new text; nullopt clears it.
    void statusReported(const std::optional<QString>& status);
    // A clean of the box became the last clean (not pushed on the undo stack).
    void cleanAdopted(const Parvelle::CleanRecord& record);
    // The text on show changed: the host refreshes the prose-habits report.
    void visibleCleanChanged();

private:
    void adopt(const CleanResult& result, const std::string& original);
    void setResult(std::optional<CleanResult> result, std::optional<std::string> original);

    PasteBoxCoordinator& coordinator_;
    std::string text_;
    std::optional<CleanResult> result_;
    std::optional<std::string> original_;
};

// The plain text of clipboard MIME data, byte for byte: the first text/plain
// representation (UTF-8, or without a charset) whose bytes are valid UTF-8,
// kept as they are (a leading byte-order mark included). Nothing when there is
// no such representation.
std::optional<std::string> rawPlainText(const QMimeData& data);

// Displays a UTF-8 string and reports each edit as a splice of that string.
// Every display position maps to a range of the string, so a line break shown
// for CR LF covers both bytes. A copy of a selection is that range of the
// string, byte for byte. Its colours follow the palette of the scheme it is
// shown in, also when the scheme changes while it is on screen.
class PasteTextEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit PasteTextEditor(QWidget* parent = nullptr);

    // The string shown; the selection is kept where it still fits.
    void setText(const std::string& text);
    const std::string& text() const { return text_; }
    void setPlaceholder(const QString& placeholder);

    // Replaces the current selection with the string (what a paste does) and
    // reports it. Exposed for the try-out and for tests.
    void insertRaw(const std::string& inserted);

    // Undo and redo of the editor's own edits, over the exact string.
    void undoEdit();
    void redoEdit();

    // The bytes of the string that the current selection covers.
    std::string selectedText() const;

signals:
    // The whole string after a user edit (typing, deleting, undo).
    void textEdited(const std::string& text);
    // The whole string after a paste.
    void pasted(const std::string& text);
    // A paste whose clipboard held no valid UTF-8 text: nothing was changed.
    void pasteRefused();

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void display(std::size_t cursorByte, std::optional<std::size_t> anchorByte = std::nullopt);
    void rebuildMap();
    void documentChanged(int position, int removed, int added);
    std::size_t byteOffset(int displayPosition) const;
    int displayPosition(std::size_t byteOffset) const;
    std::size_t cursorByte() const;
    void pushUndo();
    void refreshColors();

    struct Snapshot {
        std::string text;
        std::size_t cursor = 0;
    };

    std::string text_;
    // The byte offset in text_ of each display position (one past the end included).
    std::vector<std::size_t> offsets_;
    QString displayed_;
    bool syncing_ = false;
    bool dropping_ = false;
    std::vector<Snapshot> undo_;
    std::vector<Snapshot> redo_;
};

// The popover's paste section: eyebrow, the editor in its card, the privacy
// note and the buttons "Clean text", "Copy" and "Clear". It shows a
// PasteBoxModel and calls its actions.
class PasteSection : public QWidget {
    Q_OBJECT
public:
    explicit PasteSection(PasteBoxModel& model, QWidget* parent = nullptr);

    PasteTextEditor* editor() const { return editor_; }
    ParvelleButton* cleanButton() const { return clean_; }
    ParvelleButton* copyButton() const { return copy_; }
    ParvelleButton* clearButton() const { return clearButton_; }
    // The design render shows a plain text in place of the editor.
    void setDesignRender(bool designRender);

private:
    void refresh();

    PasteBoxModel& model_;
    PasteTextEditor* editor_;
    TextLabel* renderText_;
    QWidget* box_;
    ParvelleButton* clean_;
    ParvelleButton* copy_;
    ParvelleButton* clearButton_;
};

}  // namespace Parvelle
