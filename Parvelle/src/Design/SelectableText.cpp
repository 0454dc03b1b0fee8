/*
 * Shows plain text read-only in a borderless, transparent, wrapping text edit that can be selected
 * by mouse and by keyboard. It reports height-for-width by measuring a clone of its document.
 * Copying and dragging hand out the stored original string instead of the document's own rendering
 * of the selection. Its text, highlight and highlight-text colours are taken from the current
 * theme palette. color_ is a pointer to a Palette member, and it is re-read on parent, style and
 * palette changes, on show, and before every paint.
 */
#include "Parvelle/Design/SelectableText.h"

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include "Parvelle/Design/Theme.h"

namespace Parvelle {

SelectableText::SelectableText(const QString& text, const QFont& font, QColor Palette::*color, QWidget* parent)
    : QTextEdit(parent), color_(color) {
    // Being read-only with only the two selection flags allows selection and copying but no
    // editing or link activation.
    setReadOnly(true);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Together with the scroll bars being off, wrapping at the widget's width makes the widget's
    // height, from heightForWidth, responsible for showing all the text.
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // With a zero document margin, the text starts at the widget's edge and the measured sizes are
    // the text's alone.
    document()->setDocumentMargin(0);
    setFont(font);
    document()->setDefaultFont(font);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setText(text);
}

void SelectableText::setText(const QString& text) {
    // The empty-document check lets a repeated call go through when the document holds nothing.
    if (text == text_ && !document()->isEmpty()) return;
    text_ = text;
    setPlainText(text);
    updateGeometry();
}

QString SelectableText::selectedOriginal() const {
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) return {};
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // A document position counts one per character of the string as long as the
    // string holds no line breaks, which become block separators.
    if (document()->blockCount() == 1 && end <= text_.size()) return text_.mid(start, end - start);
    return cursor.selection().toPlainText();
}

QMimeData* SelectableText::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    // Only a text format is placed in the mime data, so a paste never receives rich text.
    data->setText(selectedOriginal());
    return data;
}

int SelectableText::heightForWidth(int width) const {
    // Measuring on a clone leaves the visible document's text width, and so its current layout,
    // untouched. A width of 0 or less is measured as 1.
    QTextDocument* doc = document()->clone();
    doc->setTextWidth(std::max(1, width));
    const int height = static_cast<int>(std::ceil(doc->size().height()));
    delete doc;
    return height;
}

QSize SelectableText::sizeHint() const {
    // As wide as the text on one line, and as tall as that.
    QTextDocument* doc = document()->clone();
    // A text width of -1 turns off wrapping, so idealWidth becomes the width of the longest
    // unwrapped line.
    doc->setTextWidth(-1);
    const int w = static_cast<int>(std::ceil(doc->idealWidth()));
    delete doc;
    return {w, heightForWidth(w)};
}

QSize SelectableText::minimumSizeHint() const { return {40, QFontMetrics(font()).height()}; }

void SelectableText::refreshColors() {
    const Palette& palette = Theme::palette(this);
    QPalette qt = this->palette();
    // color_ selects which Palette field becomes the text colour.
    qt.setColor(QPalette::Text, palette.*color_);
    qt.setColor(QPalette::Base, Qt::transparent);
    qt.setColor(QPalette::Highlight, Selection::fill(palette));
    qt.setColor(QPalette::HighlightedText, Selection::ink(palette));
    // setPalette raises a PaletteChange, which calls back into this function through changeEvent.
    // Skipping the call when nothing differs ends that loop after a single pass.
    if (qt != this->palette()) setPalette(qt);
}

void SelectableText::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::PaletteChange)
        refreshColors();
}

void SelectableText::paintEvent(QPaintEvent* event) {
    // Drawn in the colours of the scheme it is drawn in, also where no change
    // of palette reached it (a picture of a tree that is not on screen).
    refreshColors();
    QTextEdit::paintEvent(event);
}

void SelectableText::showEvent(QShowEvent* event) {
    refreshColors();
    QTextEdit::showEvent(event);
}

}  // namespace Parvelle
