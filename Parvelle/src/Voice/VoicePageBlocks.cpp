/*
 * Builds the shared widget pieces that the voice pages assemble. The helpers lay out rows and
 * columns with no margins, and make labels styled from theme fonts and palette entries. On top of
 * those sit the larger pieces: a setup frame (symbol, title, body, optional controls and privacy
 * note), a progress column, the importing and building pages, a padded draft editor and a picker
 * card. ReadOnlyProse is a panel holding an unframed, non-editable text view that it places
 * itself. It reports a height that fits its wrapped text at whatever width it is given.
 */
#include "Parvelle/Voice/VoicePageBlocks.h"

#include <algorithm>
#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QBoxLayout>
#include <QFontMetricsF>
#include <QTextDocument>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ProgressIndicators.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/MenuBar/PasteBox.h"

namespace Parvelle::VoiceBlocks {

namespace {

// Vertical padding, in pixels, above and below the spinner row built by working().
constexpr int kWorkingPad = 20;
constexpr int kPrivacyGap = 4;

// Every plain label here goes through this: the UI font at the given size and weight, coloured by
// the palette member passed to paletteColor.
TextLabel* text(const QString& value, double size, QFont::Weight weight, QColor Palette::*color) {
    return new TextLabel(value, Fonts::ui(size, weight), paletteColor(color));
}

}  // namespace

// Margins are zeroed so nested hosts add no padding of their own; callers that want padding, such
// as working() and privacyNote(), set it afterwards.
QBoxLayout* column(QWidget* host, int spacing) {
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QBoxLayout* row(QWidget* host, int spacing) {
    auto* layout = new QHBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The trailing stretch keeps the control at its own width, pinned to the left, instead of letting
// it widen to the column.
QWidget* leading(QWidget* control) {
    auto* host = new QWidget;
    auto* layout = row(host, 0);
    layout->addWidget(control);
    layout->addStretch(1);
    return host;
}

// With no corpus metadata this shows the empty-corpus text; otherwise it reports messages and
// words against their thresholds.
QString counterText(const std::optional<VoiceEngine::VoiceCorpusMeta>& meta) {
    if (!meta) return AppStrings::Voice::corpusEmpty;
    return AppStrings::Voice::corpusStatus(meta->messages, meta->words, meta->thresholdMessages,
                                           meta->thresholdWords);
}

TextLabel* counter(const std::optional<VoiceEngine::VoiceCorpusMeta>& meta) {
    auto* label = text(counterText(meta), Tokens::tBody, QFont::DemiBold, &Palette::ink);
    // The object name lets the label be found with findChild, as with the other named pieces here.
    label->setObjectName(QStringLiteral("counter"));
    return label;
}

TextLabel* note(const QString& value) {
    auto* label = text(value, Tokens::tSmall, QFont::Normal, &Palette::ink3);
    label->setObjectName(QStringLiteral("note"));
    return label;
}

TextLabel* warning(const QString& value) {
    auto* label = text(value, Tokens::tSmall, QFont::Normal, &Palette::amberInk);
    label->setObjectName(QStringLiteral("warning"));
    return label;
}

// Builds a numbered list: each entry is a row of a number label ("1.", "2.", … from index plus
// one) with stretch 0 and the entry text with stretch 1, so the text takes the remaining width and
// wraps there.
QWidget* steps(const QStringList& texts) {
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("steps"));
    auto* rows = column(host, 4);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto* line = new QWidget;
        auto* layout = row(line, 8);
        // Both texts are 11.5 points, so top alignment puts them on one baseline.
        layout->addWidget(text(decimal(i + 1) + QLatin1Char('.'), Tokens::tSmall, QFont::DemiBold, &Palette::ink3), 0,
                          Qt::AlignTop);
        layout->addWidget(text(texts[i], Tokens::tSmall, QFont::Normal, &Palette::ink2), 1, Qt::AlignTop);
        rows->addWidget(line);
    }
    // An empty list still has a host widget; a fixed height of zero keeps it from taking any
    // vertical space.
    if (texts.isEmpty()) host->setFixedHeight(0);
    return host;
}

QWidget* working(const QString& value) {
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("working"));
    auto* layout = row(host, 8);
    // This replaces the zero margins set by row() with kWorkingPad above and below only.
    layout->setContentsMargins(0, kWorkingPad, 0, kWorkingPad);
    layout->addWidget(new ActivitySpinner, 0, Qt::AlignVCenter);
    auto* line = text(value, Tokens::tBody, QFont::Normal, &Palette::ink2);
    line->setObjectName(QStringLiteral("workingLine"));
    layout->addWidget(line, 1, Qt::AlignVCenter);
    return host;
}

QWidget* privacyNote() {
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("privacyNote"));
    auto* layout = column(host, 0);
    // The top margin of kPrivacyGap separates the note from whatever sits above it in the frame.
    layout->setContentsMargins(0, kPrivacyGap, 0, 0);
    layout->addWidget(text(AppStrings::Voice::privacy, Tokens::tSmall, QFont::Normal, &Palette::ink3));
    return host;
}

// Stacks header, body, the caller's controls when given, and the privacy note, with Tokens::s4
// between them.
SetupFrame::SetupFrame(const QString& symbol, const QString& title, const QString& body, QWidget* controls,
                       QWidget* parent)
    : QWidget(parent), symbol_(symbol), controls_(controls) {
    setObjectName(QStringLiteral("setupFrame"));
    auto* layout = column(this, static_cast<int>(Tokens::s4));

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("setupHeader"));
    auto* headerRow = row(header, 8);
    QFont titleFont = Fonts::rounded(Tokens::tLead, QFont::ExtraBold);
    // A small negative absolute spacing tightens the rounded title font.
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.35);
    title_ = new TextLabel(title, titleFont, paletteColor(&Palette::ink));
    title_->setObjectName(QStringLiteral("setupTitle"));
    // The symbol sits on the title's first line, centred on it, as a baseline row would place it.
    const double side = Symbols::sideForFont(Tokens::tHeading);
    auto* mark = new SymbolView(symbol, side, paletteColor(&Palette::primary));
    const double lineHeight = QFontMetricsF(titleFont).height();
    auto* markHost = new QWidget;
    auto* markColumn = column(markHost, 0);
    // Half the gap between title line height and symbol side, rounded, becomes the top margin: a
    // 24-pixel line and a 16-pixel symbol give 4. A symbol taller than the line would give a
    // negative value, which is clamped to 0.
    markColumn->setContentsMargins(0, std::max(0, static_cast<int>(std::lround((lineHeight - side) / 2))), 0, 0);
    markColumn->addWidget(mark);
    // Both cells are top-aligned so the symbol stays level with the first line when the title
    // wraps.
    headerRow->addWidget(markHost, 0, Qt::AlignTop);
    headerRow->addWidget(title_, 1, Qt::AlignTop);
    layout->addWidget(header);

    body_ = text(body, Tokens::tBody, QFont::Normal, &Palette::ink2);
    body_->setObjectName(QStringLiteral("setupBody"));
    layout->addWidget(body_);
    // A null controls widget is skipped, as memoryGate does.
    if (controls_) layout->addWidget(controls_);
    layout->addWidget(privacyNote());
}

// Returns the host, bar and line separately so callers can keep the bar and line to update later
// while adding only the host to a layout. The host's width is capped at 360.
ProgressColumn progressColumn() {
    ProgressColumn parts{new QWidget, new ProgressBar, text(QString(), Tokens::tSmall, QFont::Normal, &Palette::ink2)};
    parts.host->setMaximumWidth(360);
    auto* layout = column(parts.host, static_cast<int>(Tokens::s2));
    layout->addWidget(parts.bar);
    layout->addWidget(parts.line);
    return parts;
}

// The constructor ends by calling setProgress, so the first state is drawn the same way later
// updates are.
ImportingPage::ImportingPage(double fraction, std::int64_t messagesRead, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("importingPage"));
    auto* layout = column(this, static_cast<int>(Tokens::s3));
    layout->addWidget(working(AppStrings::Voice::importing));
    const ProgressColumn progress = progressColumn();
    bar_ = progress.bar;
    line_ = progress.line;
    line_->setObjectName(QStringLiteral("importLine"));
    layout->addWidget(progress.host);
    setProgress(fraction, messagesRead);
}

void ImportingPage::setProgress(double fraction, std::int64_t messagesRead) {
    bar_->setFraction(fraction);
    // A count of zero or less leaves the line empty and hides it, so no stale or zero count is
    // shown.
    const QString read = messagesRead > 0 ? AppStrings::Voice::importProgress(messagesRead) : QString();
    line_->setText(read);
    // Updated often: assistive tools read it as a live value.
    line_->setAccessibleDescription(read);
    line_->setVisible(messagesRead > 0);
}

QWidget* buildingPage() {
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("buildingPage"));
    auto* layout = column(host, static_cast<int>(Tokens::s3));
    layout->addWidget(working(AppStrings::Voice::buildingProfile));
    layout->addWidget(text(AppStrings::Voice::profileNote, Tokens::tSmall, QFont::Normal, &Palette::ink2));
    return host;
}

// The panel's fixed height is the editor height plus the padding on both sides, so the editor
// keeps exactly the height asked for.
DraftBox::DraftBox(const QString& placeholder, int height, QWidget* parent)
    : Panel(paletteColor(&Palette::card), paletteColor(&Palette::controlBorder), Tokens::rSm, parent) {
    setObjectName(QStringLiteral("draftBox"));
    const int pad = static_cast<int>(Tokens::s2);
    setFixedHeight(height + 2 * pad);
    auto* layout = column(this, 0);
    layout->setContentsMargins(pad, pad, pad, pad);
    editor_ = new PasteTextEditor;
    editor_->setPlaceholder(placeholder);
    editor_->setFont(Fonts::ui(Tokens::tBody));
    editor_->setFixedHeight(height);
    layout->addWidget(editor_);
    // Typing and pasting both re-emit as edited, so listeners need only one signal.
    connect(editor_, &PasteTextEditor::textEdited, this, &DraftBox::edited);
    connect(editor_, &PasteTextEditor::pasted, this, &DraftBox::edited);
}

void DraftBox::setText(const std::string& value) { editor_->setText(value); }

const std::string& DraftBox::text() const { return editor_->text(); }

// Wraps content in a card-coloured panel with Tokens::s3 padding on every side.
Panel* pickerCard(QWidget* content) {
    auto* card = new Panel(paletteColor(&Palette::card), paletteColor(&Palette::controlBorder), Tokens::rSm);
    card->setObjectName(QStringLiteral("pickerCard"));
    auto* layout = column(card, 0);
    const int pad = static_cast<int>(Tokens::s3);
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->addWidget(content);
    return card;
}

// --- read-only text ---

namespace {
// Inset between the panel edge and the text. heightForWidth, minimumSizeHint and resizeEvent all
// use it, so those three must agree on it.
constexpr int kProsePad = 12;
}

ReadOnlyProse::ReadOnlyProse(const QString& value, QWidget* parent)
    : Panel(paletteColor(&Palette::card), paletteColor(&Palette::line), Tokens::rSm, parent) {
    setObjectName(QStringLiteral("readOnlyProse"));
    // Its height is its text's at the width it gets (heightForWidth), never more.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The text view is a child placed by hand in resizeEvent, not by a layout, so the panel's
    // height logic alone decides its size.
    view_ = new QTextEdit(this);
    view_->setReadOnly(true);
    // Text can be selected by mouse and keyboard but not edited.
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view_->setFrameShape(QFrame::NoFrame);
    // Scroll bars stay off because the panel grows to fit the whole text rather than scrolling.
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setLineWrapMode(QTextEdit::WidgetWidth);
    view_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view_->setAutoFillBackground(false);
    view_->viewport()->setAutoFillBackground(false);
    // A zero cursor width hides the caret, which would otherwise show in a selectable view.
    view_->setCursorWidth(0);
    // With no document margin, textHeight measures only the text; kProsePad provides the padding.
    view_->document()->setDocumentMargin(0);
    view_->setFont(Fonts::ui(Tokens::tBody));
    view_->setContextMenuPolicy(Qt::DefaultContextMenu);
    setText(value);
}

// Takes the text colour from the theme found for this widget and makes the view's base transparent
// so the panel's card colour shows through. setPalette is skipped when nothing changed.
void ReadOnlyProse::refreshColors() {
    const Palette& palette = Theme::palette(this);
    QPalette qt = view_->palette();
    qt.setColor(QPalette::Text, palette.ink);
    qt.setColor(QPalette::Base, Qt::transparent);
    if (qt != view_->palette()) view_->setPalette(qt);
}

void ReadOnlyProse::changeEvent(QEvent* event) {
    Panel::changeEvent(event);
    // Theme::palette is looked up from this widget, so a palette change or a new parent can change
    // the colours to use.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) refreshColors();
}

// Colours are refreshed before the widget first shows, so it never appears with stale colours.
void ReadOnlyProse::showEvent(QShowEvent* event) {
    refreshColors();
    Panel::showEvent(event);
}

void ReadOnlyProse::setText(const QString& value) {
    // Repeated identical text is skipped. A still-empty document is exempt, so the constructor's
    // first call with an empty string still sets the text.
    if (value == text_ && !view_->document()->isEmpty()) return;
    text_ = value;
    view_->setPlainText(value);
    view_->setAccessibleName(value);
    // updateGeometry makes layouts ask heightForWidth again for the new text.
    updateGeometry();
}

// Lays the document out at the given width (at least 1) and returns its height rounded up. The
// result is never less than one font line, so empty text still gets one line's height. It changes
// the shared document's text width as a side effect.
int ReadOnlyProse::textHeight(int textWidth) const {
    QTextDocument* document = view_->document();
    document->setTextWidth(std::max(1, textWidth));
    const double height = document->documentLayout()->documentSize().height();
    return std::max(static_cast<int>(std::ceil(QFontMetricsF(view_->font()).height())),
                    static_cast<int>(std::ceil(height)));
}

// Padding is removed from the width and added back to the height: a width of 300 measures text at
// 276 and adds 24.
int ReadOnlyProse::heightForWidth(int width) const { return textHeight(width - 2 * kProsePad) + 2 * kProsePad; }

// The hint uses a nominal width of 320, so the text is measured at 296.
QSize ReadOnlyProse::sizeHint() const {
    const int width = 320;
    return {width, heightForWidth(width)};
}

// Its height comes from heightForWidth; the least it takes is one line.
QSize ReadOnlyProse::minimumSizeHint() const {
    // The minimum width is 48: padding on both sides plus 24.
    return {2 * kProsePad + 24, static_cast<int>(std::ceil(QFontMetricsF(view_->font()).height())) + 2 * kProsePad};
}

void ReadOnlyProse::resizeEvent(QResizeEvent* event) {
    Panel::resizeEvent(event);
    // The view is inset by kProsePad, gets the remaining width, and gets the text's height at that
    // width, at least 1.
    const int textWidth = std::max(1, width() - 2 * kProsePad);
    view_->setGeometry(kProsePad, kProsePad, textWidth, std::max(1, textHeight(textWidth)));
}

}  // namespace Parvelle::VoiceBlocks
