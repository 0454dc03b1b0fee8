/*
 * Lists findings either as an empty-state panel or as a card with a column header and up to
 * maxRows rows. setFindings clears everything and builds one of the two. When the total is larger
 * than the rows listed, a truncation note floats over the card's bottom edge and is placed again
 * on every resize. paintEvent draws the card's rounded background and border only when the list is
 * not empty. Chip is the small tone-coloured label used for the action and switch names in each
 * row.
 */
#include "Parvelle/MenuBar/FindingsList.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/BrandMark.h"
#include "Parvelle/Copy/CleanOptionCopy.h"
#include "Parvelle/MenuBar/GlyphView.h"
#include "Parvelle/Copy/PopoverCopy.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

namespace {

// Each role captures the tone, so the colour is worked out from whichever palette applies when it
// is painted.
ColorRole toneFill(Tone tone) { return [tone](const Palette& p) { return Tones::fill(tone, p); }; }
ColorRole toneInk(Tone tone) { return [tone](const Palette& p) { return Tones::ink(tone, p); }; }
ColorRole toneBorder(Tone tone) { return [tone](const Palette& p) { return Tones::border(tone, p); }; }

// The brand mark in outline, 20 by 20, in ink3 of the palette it is drawn in.
class OutlineMark : public QWidget {
public:
    // The mark is decorative, so its accessible name is empty.
    OutlineMark() {
        setFixedSize(20, 20);
        setAccessibleName(QString());
    }
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        BrandMark::paintOutline(p, QRectF(rect()), Theme::palette(this).ink3);
    }
};

// The row of one finding: glyph cell, name and position, chips; left to right
// in every locale.
class FindingRow : public QWidget {
public:
    explicit FindingRow(const Finding& finding, QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("findingRow"));
        // Rows stay left to right in every locale, like the header, so the columns line up.
        setLayoutDirection(Qt::LeftToRight);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 7, 8, 7);
        row->setSpacing(8);

        auto* cell = new GlyphCell(finding);
        // These fixed widths match the header's character and action columns.
        cell->setFixedWidth(FindingsList::characterColumn);
        row->addWidget(cell, 0, Qt::AlignTop | Qt::AlignLeft);

        auto* middle = new QVBoxLayout();
        middle->setSpacing(1);
        middle->setContentsMargins(0, 0, 0, 0);
        auto* name = new TextLabel(QString::fromStdString(finding.name), Fonts::ui(Tokens::tSmall, QFont::Medium),
                                   paletteColor(&Palette::ink));
        name->setObjectName(QStringLiteral("name"));
        name->setMaximumLines(2);
        middle->addWidget(name);
        const QString positionText = PopoverCopy::position(finding.line, finding.col);
        auto* position = new TextLabel(positionText, Fonts::ui(Tokens::tMicro), paletteColor(&Palette::ink3));
        position->setObjectName(QStringLiteral("position"));
        middle->addWidget(position);
        middle->addStretch(1);
        row->addLayout(middle, 1);

        auto* chipsHost = new QWidget();
        chipsHost->setFixedWidth(FindingsList::actionColumn);
        auto* chips = new QVBoxLayout(chipsHost);
        chips->setContentsMargins(0, 0, 0, 0);
        chips->setSpacing(3);
        // Everything shown is gathered here and joined with ", " as the row's accessible name.
        QStringList spoken{cell->accessibleName(), name->text(), positionText};
        auto* action = new Chip(PopoverCopy::actionChip(finding.action), Tones::of(finding.action), Chip::Style::filled);
        action->setObjectName(QStringLiteral("actionChip"));
        chips->addWidget(action, 0, Qt::AlignLeft);
        spoken << action->text();
        // A switch chip appears only for findings left in place whose flag has a switch name.
        const bool leftInPlace =
            finding.action == CleanAction::keptLoadBearing || finding.action == CleanAction::foundNotTargeted;
        if (auto switchName = CleanOptionCopy::switchName(finding.flag); switchName && leftInPlace) {
            auto* chip = new Chip(*switchName, Tone::untouched, Chip::Style::outline);
            chip->setObjectName(QStringLiteral("switchChip"));
            chips->addWidget(chip, 0, Qt::AlignLeft);
            spoken << chip->text();
        }
        chips->addStretch(1);
        row->addWidget(chipsHost, 0, Qt::AlignTop);
        setAccessibleName(spoken.join(QStringLiteral(", ")));
    }
};

}  // namespace

// A filled chip uses the tone's fill and border with radius -1. An outline chip has no fill, a
// line2 border and radius 5.
Chip::Chip(const QString& text, Tone tone, Style style, QWidget* parent)
    : Panel(style == Style::filled ? toneFill(tone) : ColorRole{},
            style == Style::filled ? toneBorder(tone) : paletteColor(&Palette::line2), style == Style::filled ? -1 : 5,
            parent),
      tone_(tone),
      style_(style) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    label_ = new TextLabel(text, Fonts::ui(Tokens::tMicro, QFont::DemiBold),
                           style == Style::filled ? toneInk(tone) : paletteColor(&Palette::ink2));
    label_->setMaximumLines(2);
    layout->addWidget(label_);
    setAccessibleName(text);
    // The Maximum width policy keeps a chip no wider than its text needs.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

QString Chip::text() const { return label_->text(); }

QColor Chip::textColor() const { return label_->resolvedColor(); }

// Starts in the empty state, without the adjusted-formatting note.
FindingsList::FindingsList(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setObjectName(QStringLiteral("findingsList"));
    buildEmpty(false);
}

FindingsList::FindingsList(const std::vector<Finding>& findings, bool adjustedFormattingOnly, QWidget* parent)
    : FindingsList(parent) {
    setFindings(findings, adjustedFormattingOnly);
}

// Deletes every widget in the layout. note_ is outside the layout and is deleted on its own. The
// margins go back to zero because a card sets them to 1.
void FindingsList::clear() {
    QLayout* layout = this->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) delete w;
        delete item;
    }
    delete note_;
    note_ = nullptr;
    noteLabel_ = nullptr;
    layout->setContentsMargins(0, 0, 0, 0);
    rowCount_ = 0;
}

void FindingsList::setFindings(const std::vector<Finding>& findings, bool adjustedFormattingOnly) {
    setFindings(std::span<const Finding>(findings), findings.size(), adjustedFormattingOnly);
}

// Rows come from first, and total is the full count. A total of 0 gives the empty state even when
// first is not empty.
void FindingsList::setFindings(std::span<const Finding> first, std::size_t total, bool adjustedFormattingOnly) {
    clear();
    if (total == 0) buildEmpty(adjustedFormattingOnly);
    else buildCard(first, total);
    // The height depends on what was built, so the layout is told to measure again.
    updateGeometry();
    update();
}

void FindingsList::buildEmpty(bool adjustedFormattingOnly) {
    empty_ = true;
    auto* panel = new Panel(paletteColor(&Palette::paper2), {}, Tokens::rSm);
    panel->setObjectName(QStringLiteral("emptyState"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    auto* mark = new OutlineMark();
    mark->setObjectName(QStringLiteral("outlineMark"));
    row->addWidget(mark, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    auto* headline =
        new TextLabel(AppStrings::Findings::empty, Fonts::ui(Tokens::tBody, QFont::Medium), paletteColor(&Palette::ink2));
    headline->setObjectName(QStringLiteral("emptyHeadline"));
    texts->addWidget(headline);
    if (adjustedFormattingOnly) {
        auto* note = new TextLabel(AppStrings::Findings::emptyButAdjusted, Fonts::ui(Tokens::tSmall),
                                   paletteColor(&Palette::ink3));
        note->setObjectName(QStringLiteral("emptyAdjusted"));
        texts->addWidget(note);
    }
    row->addLayout(texts, 1);
    layout()->addWidget(panel);
}

void FindingsList::buildCard(std::span<const Finding> findings, std::size_t total) {
    empty_ = false;
    // One pixel of the card's edge stays visible around the rows.
    layout()->setContentsMargins(1, 1, 1, 1);
    auto* header = new Panel(paletteColor(&Palette::paper2), {}, Tokens::rSm - 1);
    header->setTopCornersOnly(true);
    header->setObjectName(QStringLiteral("findingsHeader"));
    auto* heads = new QHBoxLayout(header);
    heads->setContentsMargins(8, 6, 8, 6);
    heads->setSpacing(8);
    QFont headFont = Fonts::ui(Tokens::tMicro, QFont::DemiBold);
    headFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    headFont.setCapitalization(QFont::AllUppercase);
    auto head = [&](const QString& text, int width, int stretch) {
        auto* label = new TextLabel(text, headFont, paletteColor(&Palette::ink3));
        label->setWrapping(false);
        label->setMinimumScale(0.75);
        if (width > 0) label->setFixedWidth(width);
        heads->addWidget(label, stretch);
    };
    head(AppStrings::Findings::colCharacter, characterColumn, 0);
    head(AppStrings::Findings::colName, 0, 1);
    head(AppStrings::Findings::colAction, actionColumn, 0);
    header->setLayoutDirection(Qt::LeftToRight);
    layout()->addWidget(header);

    // For example, 3 findings passed with a total of 10, and maxRows of at least 3, lists 3 rows
    // and notes 7 hidden.
    const std::size_t listed = std::min<std::size_t>(findings.size(), maxRows);
    for (std::size_t i = 0; i < listed; ++i) {
        // A divider comes before every row, the first one included, which separates it from the
        // header.
        layout()->addWidget(new Divider());
        layout()->addWidget(new FindingRow(findings[i]));
    }
    rowCount_ = static_cast<int>(listed);
    if (total > static_cast<std::size_t>(listed)) {
        // Signed 64-bit, matching what truncationNote takes.
        const auto hidden = static_cast<std::int64_t>(total) - static_cast<std::int64_t>(listed);
        // The note is a child of this widget but not in its layout, so it covers the last rows
        // instead of adding height.
        note_ = new Panel(paletteColor(&Palette::paper2), {}, 0, this);
        auto* noteLayout = new QVBoxLayout(note_);
        noteLayout->setContentsMargins(8, 5, 8, 5);
        noteLabel_ = new TextLabel(PopoverCopy::truncationNote(hidden), Fonts::ui(Tokens::tMicro),
                                   paletteColor(&Palette::ink3));
        noteLabel_->setObjectName(QStringLiteral("truncationNote"));
        noteLayout->addWidget(noteLabel_);
        placeNote();
        note_->show();
    }
}

void FindingsList::placeNote() {
    if (!note_) return;
    // Over the card, at its bottom edge, across its width.
    const int h = noteLabel_->heightForWidth(std::max(1, width() - 16)) + 10;
    note_->setGeometry(0, height() - h, width(), h);
    // Raised so it stays above the rows it covers.
    note_->raise();
}

void FindingsList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The note depends on the current width and height, so it is placed again after every resize.
    placeNote();
}

void FindingsList::paintEvent(QPaintEvent*) {
    // The empty state's panel draws its own background.
    if (empty_) return;
    QPainter p(this);
    const Palette& palette = Theme::palette(this);
    paintRoundedPanel(p, QRectF(rect()), Tokens::rSm, palette.card, palette.line);
}

}  // namespace Parvelle
