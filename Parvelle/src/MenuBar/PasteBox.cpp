/*
 * Backs the paste box, where the user pastes or types text, cleans it and copies the result.
 * PasteBoxCoordinator wraps the injected cleaner, options and pasteboard. PasteBoxModel holds the
 * current text and last clean result, and its signals drive PasteSection's editor and button
 * states. PasteTextEditor keeps the exact UTF-8 string as the source of truth and shows it through
 * a map from display units to byte offsets. It turns each document edit, paste or drop back into a
 * byte-level replacement with its own undo stack. Clipboard data is taken only as strictly valid
 * UTF-8 plain text.
 */
#include "Parvelle/MenuBar/PasteBox.h"

#include <algorithm>

#include <QDateTime>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QUuid>
#include <QVBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Copy/PanelCopy.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Palette.h"
#include "Parvelle/Cleaning/PasteboardSnapshot.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

namespace {
QString utf16(const std::string& text) { return textFromUtf8(text); }
}  // namespace

// --- coordinator ---

PasteBoxCoordinator::PasteBoxCoordinator(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {
    // Missing callbacks get no-op defaults, so later code calls them without checks; cleaner and
    // pasteboard get no default.
    if (!deps_.options) deps_.options = [] { return CleanOptions::none(); };
    if (!deps_.pasteboardDidChange) deps_.pasteboardDidChange = [](std::int64_t) {};
    if (!deps_.beforeWrite) deps_.beforeWrite = [] {};
}

CleanResult PasteBoxCoordinator::clean(const std::string& text) const {
    const auto cleaner = deps_.cleaner ? deps_.cleaner() : nullptr;
    // A missing cleaner is fatal: qFatal aborts the program.
    if (!cleaner) qFatal("PasteBoxCoordinator: no cleaner");
    return cleaner->clean(text, deps_.options());
}

PasteBoxCoordinator::Written PasteBoxCoordinator::write(const std::string& text) {
    // beforeWrite runs even with no pasteboard; in that case a default-constructed Written is
    // returned.
    deps_.beforeWrite();
    if (!deps_.pasteboard) return {};
    const auto outcome =
        PasteboardSnapshot::plainText(utf16(text))
            .write(*deps_.pasteboard);
    return {outcome.didWrite, outcome.changeCount};
}

PasteBoxCoordinator::Outcome PasteBoxCoordinator::cleanPasted(const std::string& text) {
    Outcome outcome;
    outcome.result = clean(text);
    const Written written = write(outcome.result.text);
    // The change count is reported after every pasted clean, whether or not the write succeeded.
    deps_.pasteboardDidChange(written.changeCount);
    const auto& summary = outcome.result.summary;
    std::int64_t changed = 0;
    // removed + replaced saturates at INT64_MAX instead of wrapping, so the status never receives
    // a wrapped count.
    if (__builtin_add_overflow(summary.removed, summary.replaced, &changed)) changed = INT64_MAX;
    outcome.status = AppStrings::Paste::status(changed, outcome.result.didChangeText, !outcome.result.findings.empty(),
                                               written.didWrite);
    outcome.didCopy = written.didWrite;
    return outcome;
}

bool PasteBoxCoordinator::copy(const std::string& text, bool suppressingCleanOnCopy) {
    const Written written = write(text);
    // copyResult always passes true here.
    if (suppressingCleanOnCopy) deps_.pasteboardDidChange(written.changeCount);
    return written.didWrite;
}

// --- model ---

PasteBoxModel::PasteBoxModel(PasteBoxCoordinator& coordinator, QObject* parent)
    : QObject(parent), coordinator_(coordinator) {}

void PasteBoxModel::setText(const std::string& text) {
    // Equal text emits nothing, which ends the editor → model → editor round trip.
    if (text == text_) return;
    text_ = text;
    emit textChanged(text_);
}

void PasteBoxModel::setResult(std::optional<CleanResult> result, std::optional<std::string> original) {
    if (result == result_ && original == original_) return;
    result_ = std::move(result);
    original_ = std::move(original);
    emit resultChanged();
}

void PasteBoxModel::adopt(const CleanResult& result, const std::string& original) {
    // The result is stored before the text changes, so the refresh run by textChanged already sees
    // the new result.
    setResult(result, original);
    emit cleanAdopted(CleanRecord::make(original, result, CleanRecord::Source::popover, CleanRecord::WriteBack::none));
    setText(result.text);
    emit visibleCleanChanged();
}

void PasteBoxModel::didReceivePaste(const std::string& wholeText) {
    // Empty paste is ignored. Setting the text first shows the raw paste; adopt then replaces it
    // with the cleaned text once the clean and pasteboard write are done.
    if (wholeText.empty()) return;
    setText(wholeText);
    const auto outcome = coordinator_.cleanPasted(wholeText);
    adopt(outcome.result, wholeText);
    emit statusReported(outcome.status);
}

void PasteBoxModel::cleanText() {
    // With no text, any stale result is dropped instead of cleaning.
    if (text_.empty()) {
        setResult(std::nullopt, std::nullopt);
        emit visibleCleanChanged();
        return;
    }
    const std::string original = text_;
    adopt(coordinator_.clean(original), original);
    // A manual clean writes nothing to the pasteboard, so any earlier status is cleared.
    emit statusReported(std::nullopt);
}

void PasteBoxModel::copyResult() {
    if (!result_) return;
    const bool ok = coordinator_.copy(result_->text, true);
    emit statusReported(ok ? AppStrings::Status::copied : AppStrings::Paste::copyFailed);
}

void PasteBoxModel::clear() {
    setText({});
    setResult(std::nullopt, std::nullopt);
    emit statusReported(std::nullopt);
    emit visibleCleanChanged();
}

// --- raw clipboard text ---

std::optional<std::string> rawPlainText(const QMimeData& data) {
    QStringList candidates;
    for (const QString& format : data.formats()) {
        // Formats are compared lower-cased with spaces removed. The explicit UTF-8 type goes to
        // the front and bare text/plain to the back, so "text/plain; charset=UTF-8" is tried
        // first.
        const QString lower = format.toLower().remove(QLatin1Char(' '));
        if (lower == QLatin1String("text/plain;charset=utf-8")) candidates.prepend(format);
        else if (lower == QLatin1String("text/plain")) candidates.append(format);
    }
    for (const QString& format : candidates) {
        const QByteArray bytes = data.data(format);
        // Bytes are returned unchanged only if they are strictly valid UTF-8. Otherwise the next
        // candidate is tried, and if none is valid the result is nullopt.
        if (decodeUtf8Strict(bytes)) return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    return std::nullopt;
}

// --- editor ---

namespace {

// One code point of UTF-8 at `i`: its value and length (an invalid byte is U+FFFD of length 1).
std::pair<char32_t, std::size_t> decodeAt(const std::string& s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    auto cont = [&](std::size_t k) {
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    auto at = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
    // Stray continuation bytes, C0, C1 and F5–FF all fall through to U+FFFD. C2 is the lowest lead
    // byte that cannot form an overlong 2-byte sequence.
    if (b < 0x80) return {b, 1};
    if (b >= 0xC2 && b < 0xE0 && cont(1)) return {(char32_t(b & 0x1F) << 6) | at(1), 2};
    if (b >= 0xE0 && b < 0xF0 && cont(1) && cont(2)) {
        const char32_t cp = (char32_t(b & 0x0F) << 12) | (at(1) << 6) | at(2);
        // Overlong 3-byte forms below U+0800 and encoded surrogates are rejected, so E0 80 80
        // becomes U+FFFD of length 1.
        if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) return {cp, 3};
    }
    if (b >= 0xF0 && b < 0xF5 && cont(1) && cont(2) && cont(3)) {
        const char32_t cp = (char32_t(b & 0x07) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
        if (cp >= 0x10000 && cp <= 0x10FFFF) return {cp, 4};
    }
    // Only one byte is consumed, so the bytes after a bad lead are decoded afresh.
    return {0xFFFD, 1};
}

// Display text typed or changed in the document back to the string: a block
// break is a line feed; everything else is kept as it is.
std::string fromDisplay(const QString& display) {
    QString text = display;
    // A line break typed or changed in the document therefore always reaches the string as LF.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

PasteTextEditor::PasteTextEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setUndoRedoEnabled(false);  // undo runs over the exact string instead
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(false);
    // The card behind shows through (Base is transparent, see refreshColors).
    // No style sheet: it would cut the editor off from its parents' palette,
    // and with it from every change of scheme.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    document()->setDocumentMargin(4);
    setViewportMargins(0, 2, 0, 2);
    setFont(Fonts::ui(Tokens::tBody));
    // Builds the map for the empty string, so byteOffset has its end entry before any edit.
    rebuildMap();
    // Every document change, including each reload from display, passes through documentChanged.
    connect(document(), &QTextDocument::contentsChange, this, &PasteTextEditor::documentChanged);
}

void PasteTextEditor::setPlaceholder(const QString& placeholder) { setPlaceholderText(placeholder); }

void PasteTextEditor::rebuildMap() {
    // offsets_[k] is the byte where display unit k starts, followed by one final entry equal to
    // text_.size(). CR LF, a lone CR, LF and U+2029 each become one paragraph separator. A code
    // point above U+FFFF takes two UTF-16 units that share its first byte. For example, "a\r\nb"
    // gives a, ¶, b with offsets 0, 1, 3, 4.
    offsets_.clear();
    displayed_.clear();
    std::size_t i = 0;
    while (i < text_.size()) {
        const auto [cp, length] = decodeAt(text_, i);
        if (cp == U'\r' && i + 1 < text_.size() && text_[i + 1] == '\n') {
            displayed_.append(QChar::ParagraphSeparator);
            offsets_.push_back(i);
            i += 2;
            continue;
        }
        if (cp == U'\r' || cp == U'\n' || cp == 0x2029) {
            displayed_.append(QChar::ParagraphSeparator);
            offsets_.push_back(i);
        } else if (cp > 0xFFFF) {
            displayed_.append(QChar(QChar::highSurrogate(cp)));
            displayed_.append(QChar(QChar::lowSurrogate(cp)));
            offsets_.push_back(i);
            offsets_.push_back(i);
        } else {
            // An invalid byte is shown as U+FFFD but keeps its own offset, so its raw byte stays
            // in text_ untouched.
            displayed_.append(QChar(static_cast<char16_t>(cp)));
            offsets_.push_back(i);
        }
        i += length;
    }
    offsets_.push_back(text_.size());
}

std::size_t PasteTextEditor::byteOffset(int position) const {
    // Negative positions give 0 and positions past the end give text_.size(), because offsets_
    // always ends with that entry.
    if (position <= 0) return 0;
    const auto index = std::min<std::size_t>(static_cast<std::size_t>(position), offsets_.size() - 1);
    return offsets_[index];
}

int PasteTextEditor::displayPosition(std::size_t byte) const {
    // Returns the first unit whose offset is at least byte. In "a\r\nb", byte 2 (inside CR LF)
    // maps to unit 2, the b. A surrogate pair resolves to its high half.
    const auto it = std::lower_bound(offsets_.begin(), offsets_.end(), byte);
    return static_cast<int>(std::min<std::ptrdiff_t>(it - offsets_.begin(), static_cast<std::ptrdiff_t>(offsets_.size()) - 1));
}

std::size_t PasteTextEditor::cursorByte() const { return byteOffset(textCursor().position()); }

void PasteTextEditor::display(std::size_t cursorAt, std::optional<std::size_t> anchorAt) {
    rebuildMap();
    // syncing_ keeps documentChanged from treating the reload as a user edit. The anchor is set
    // first so that the KeepAnchor move selects from it.
    syncing_ = true;
    setPlainText(displayed_);
    QTextCursor cursor(document());
    if (anchorAt) cursor.setPosition(displayPosition(*anchorAt));
    cursor.setPosition(displayPosition(cursorAt), anchorAt ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
    syncing_ = false;
}

void PasteTextEditor::setText(const std::string& text) {
    if (text == text_) return;
    // The cursor byte is read through the old map before text_ changes, then clamped to the new
    // length.
    const std::size_t cursor = std::min(cursorByte(), text.size());
    text_ = text;
    display(cursor);
}

void PasteTextEditor::pushUndo() {
    undo_.push_back({text_, cursorByte()});
    // At most 200 snapshots are kept, dropping the oldest, and any new edit empties the redo
    // stack.
    if (undo_.size() > 200) undo_.erase(undo_.begin());
    redo_.clear();
}

void PasteTextEditor::undoEdit() {
    if (undo_.empty()) return;
    // The current state moves to the other stack before the snapshot is restored, and textEdited
    // passes the restored string to the model.
    redo_.push_back({text_, cursorByte()});
    Snapshot snapshot = std::move(undo_.back());
    undo_.pop_back();
    text_ = std::move(snapshot.text);
    display(snapshot.cursor);
    emit textEdited(text_);
}

void PasteTextEditor::redoEdit() {
    if (redo_.empty()) return;
    undo_.push_back({text_, cursorByte()});
    Snapshot snapshot = std::move(redo_.back());
    redo_.pop_back();
    text_ = std::move(snapshot.text);
    display(snapshot.cursor);
    emit textEdited(text_);
}

void PasteTextEditor::insertRaw(const std::string& inserted) {
    const QTextCursor cursor = textCursor();
    // Selection bounds are taken in bytes and the inserted bytes replace them verbatim, so CR LF
    // and no-break spaces survive. The cursor ends after the insertion, and display's reload is
    // skipped by documentChanged.
    const std::size_t from = byteOffset(cursor.selectionStart());
    const std::size_t to = byteOffset(cursor.selectionEnd());
    pushUndo();
    text_.replace(from, to - from, inserted);
    display(from + inserted.size());
}

std::string PasteTextEditor::selectedText() const {
    const QTextCursor cursor = textCursor();
    const std::size_t from = byteOffset(cursor.selectionStart());
    const std::size_t to = byteOffset(cursor.selectionEnd());
    return text_.substr(from, to - from);
}

QMimeData* PasteTextEditor::createMimeDataFromSelection() const {
    // The document's own copy would turn no-break spaces into spaces and CR LF
    // into line feeds: the string's bytes go out instead.
    auto* data = new QMimeData;
    const std::string selected = selectedText();
    data->setData(Pasteboard::stringType(), QByteArray(selected.data(), static_cast<qsizetype>(selected.size())));
    return data;
}

bool PasteTextEditor::canInsertFromMimeData(const QMimeData* source) const {
    // Only data holding strictly valid UTF-8 plain text may be pasted or dropped.
    return source && rawPlainText(*source).has_value();
}

void PasteTextEditor::insertFromMimeData(const QMimeData* source) {
    const auto raw = source ? rawPlainText(*source) : std::nullopt;
    if (!raw) {
        emit pasteRefused();
        return;
    }
    insertRaw(*raw);
    // A drop reports an edit; a paste reports pasted, which the section routes to the model's
    // clean-on-paste.
    if (dropping_) emit textEdited(text_);
    else emit pasted(text_);
}

void PasteTextEditor::dropEvent(QDropEvent* event) {
    // dropping_ marks the insertFromMimeData call that QPlainTextEdit's drop handling makes, so
    // the drop is not reported as a paste.
    dropping_ = true;
    QPlainTextEdit::dropEvent(event);
    dropping_ = false;
}

void PasteTextEditor::keyPressEvent(QKeyEvent* event) {
    // Undo and redo shortcuts go to the byte-level stacks, because the document's own undo is
    // turned off.
    if (event->matches(QKeySequence::Undo)) {
        undoEdit();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        redoEdit();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void PasteTextEditor::documentChanged(int position, int removed, int added) {
    Q_UNUSED(removed);
    if (syncing_) return;
    // The raw text keeps no-break spaces and shows block breaks as U+2029.
    const QString now = document()->toRawText();
    const QString& before = displayed_;
    if (now == before) return;  // a change of format only
    const qsizetype oldLen = before.size();
    const qsizetype newLen = now.size();
    // prefix counts the leading display units that are the same before and after the edit.
    qsizetype prefix = 0;
    while (prefix < oldLen && prefix < newLen && before[prefix] == now[prefix]) ++prefix;
    // The document reports where the edit happened: a run of equal characters
    // (two line breaks, one of them CR LF in the string) must be split there.
    prefix = std::min<qsizetype>(prefix, std::max(0, position));
    qsizetype suffix = 0;
    while (suffix < oldLen - prefix && suffix < newLen - prefix &&
           before[oldLen - 1 - suffix] == now[newLen - 1 - suffix])
        ++suffix;
    // The suffix is likewise kept out of the inserted run ending at position + added. If that end
    // lies past the new text the cap is skipped.
    const qsizetype editEnd = static_cast<qsizetype>(position) + added;
    if (editEnd <= newLen) suffix = std::min(suffix, newLen - editEnd);
    // Never split a surrogate pair.
    while (prefix > 0 && now[prefix - 1].isHighSurrogate()) --prefix;
    while (suffix > 0 && now[newLen - suffix].isLowSurrogate()) --suffix;
    // Both ends are turned into bytes through the old map, since rebuildMap has not yet run. Every
    // byte outside the changed span, CR LF included, is kept exactly.
    const std::size_t from = byteOffset(static_cast<int>(prefix));
    const std::size_t to = byteOffset(static_cast<int>(oldLen - suffix));
    const std::string inserted = fromDisplay(now.mid(prefix, newLen - suffix - prefix));
    pushUndo();
    text_.replace(from, to - from, inserted);
    rebuildMap();
    // The reload is queued, so it runs after this change handler returns rather than inside the
    // document's own change signal.
    if (displayed_ != now) {
        // The document holds something the string cannot show the same way: show the string.
        QMetaObject::invokeMethod(this, [this, at = from + inserted.size()] { display(at); }, Qt::QueuedConnection);
    }
    emit textEdited(text_);
}

void PasteTextEditor::refreshColors() {
    const Palette& palette = Theme::palette(this);
    QPalette qt = this->palette();
    qt.setColor(QPalette::Text, palette.ink);
    qt.setColor(QPalette::PlaceholderText, palette.ink3);
    qt.setColor(QPalette::Base, Qt::transparent);
    qt.setColor(QPalette::Highlight, Selection::fill(palette));
    qt.setColor(QPalette::HighlightedText, Selection::ink(palette));
    // setPalette is called only on a real change: it sends a PaletteChange back into changeEvent,
    // which calls this again.
    if (qt != this->palette()) setPalette(qt);
}

void PasteTextEditor::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    // A change of scheme reaches the editor as a change of its palette.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::PaletteChange)
        refreshColors();
}

void PasteTextEditor::showEvent(QShowEvent* event) {
    refreshColors();
    QPlainTextEdit::showEvent(event);
}

// --- section ---

namespace {
ColorRole role(QColor Palette::*field) { return paletteColor(field); }

class BoxCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Rounded card in the card colour with a 1-wide control border, inset by half a pixel; the
    // editor draws over it with a transparent base.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Palette& palette = Theme::palette(this);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(r, Tokens::rSm, Tokens::rSm);
        painter.fillPath(path, palette.card);
        painter.strokePath(path, QPen(palette.controlBorder, 1));
    }
};
}  // namespace

PasteSection::PasteSection(PasteBoxModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("pasteSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(Tokens::s2));
    column->addWidget(eyebrowLabel(PanelCopy::PasteBox::eyebrow));

    box_ = new BoxCard;
    // 84 for the text area plus the s2 padding set on the top and bottom below.
    box_->setFixedHeight(84 + 2 * static_cast<int>(Tokens::s2));
    auto* boxLayout = new QVBoxLayout(box_);
    const int pad = static_cast<int>(Tokens::s2);
    boxLayout->setContentsMargins(pad, pad, pad, pad);
    editor_ = new PasteTextEditor;
    editor_->setPlaceholder(PanelCopy::PasteBox::placeholder);
    editor_->setText(model_.text());
    boxLayout->addWidget(editor_);
    renderText_ = new TextLabel(QString(), Fonts::ui(Tokens::tBody), role(&Palette::ink));
    renderText_->setContentsMargins(5, 6, 5, 6);
    // Hidden until setDesignRender swaps it in for the editor.
    renderText_->hide();
    boxLayout->addWidget(renderText_, 1, Qt::AlignTop);
    column->addWidget(box_);

    auto* note = new TextLabel(PanelCopy::PasteBox::note,
                               Fonts::ui(Tokens::tSmall), role(&Palette::ink3));
    column->addWidget(note);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(static_cast<int>(Tokens::s2));
    clean_ = new ParvelleButton(PanelCopy::PasteBox::clean, ParvelleButton::Kind::primary,
                                ParvelleButton::Size::regular);
    copy_ = new ParvelleButton(PanelCopy::PasteBox::copy, ParvelleButton::Kind::secondary, ParvelleButton::Size::regular);
    clearButton_ =
        new ParvelleButton(PanelCopy::PasteBox::clear, ParvelleButton::Kind::quiet, ParvelleButton::Size::regular);
    buttons->addWidget(clean_);
    buttons->addWidget(copy_);
    buttons->addWidget(clearButton_);
    buttons->addStretch();
    column->addLayout(buttons);

    connect(clean_, &QAbstractButton::clicked, &model_, &PasteBoxModel::cleanText);
    connect(copy_, &QAbstractButton::clicked, &model_, &PasteBoxModel::copyResult);
    connect(clearButton_, &QAbstractButton::clicked, &model_, &PasteBoxModel::clear);
    // Edits flow from editor to model.setText, and textChanged flows back to editor.setText; both
    // return at once on equal text, so the loop stops.
    connect(editor_, &PasteTextEditor::textEdited, &model_, &PasteBoxModel::setText);
    connect(editor_, &PasteTextEditor::pasted, &model_, &PasteBoxModel::didReceivePaste);
    connect(&model_, &PasteBoxModel::textChanged, this, [this](const std::string& text) {
        editor_->setText(text);
        refresh();
    });
    connect(&model_, &PasteBoxModel::resultChanged, this, &PasteSection::refresh);
    refresh();
}

void PasteSection::setDesignRender(bool designRender) {
    // Swaps the editable editor for a static label. The label shows the model's text, or the
    // placeholder in the lighter ink when empty.
    editor_->setVisible(!designRender);
    renderText_->setVisible(designRender);
    refresh();
}

void PasteSection::refresh() {
    // Clean needs text, Copy needs a result, and Clear needs either one.
    const bool empty = model_.text().empty();
    const bool hasResult = model_.result().has_value();
    clean_->setEnabled(!empty);
    copy_->setEnabled(hasResult);
    clearButton_->setEnabled(!empty || hasResult);
    if (empty) {
        renderText_->setText(PanelCopy::PasteBox::placeholder);
        renderText_->setColor(role(&Palette::ink3));
    } else {
        renderText_->setText(utf16(model_.text()));
        renderText_->setColor(role(&Palette::ink));
    }
}

}  // namespace Parvelle
