/*
 * Builds the popover's verdict on a cleaning result: a card with a headline, notes and three count
 * tiles, or, for a quiet result, a checkmark card. A section stacks that card above a folding
 * findings list and an optional habits view. Verdict:: functions derive the text from the summary
 * counts. makeTile assembles one tile around a TileNumber, and SummaryTiles keeps the three
 * numbers so their counts can be read and rolled. VerdictSection swaps in a new card on each
 * result, builds findings rows only once the list is unfolded, and paints the card's shadow
 * itself.
 */
#include "Parvelle/MenuBar/VerdictCard.h"

#include <cmath>
#include <limits>

#include <QPainter>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/Disclosure.h"
#include "Parvelle/MenuBar/FindingsList.h"
#include "Parvelle/MenuBar/TileNumber.h"
#include "Parvelle/Copy/PopoverCopy.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "Reveal.h"

namespace Parvelle {

namespace Verdict {

std::int64_t changedTotal(const CleanSummary& summary) {
    std::int64_t total = 0;
    // Saturates instead of wrapping: a sum can overflow only when both counts share a sign, so the
    // sign of removed picks the limit.
    if (__builtin_add_overflow(summary.removed, summary.replaced, &total))
        total = summary.removed > 0 ? std::numeric_limits<std::int64_t>::max()
                                    : std::numeric_limits<std::int64_t>::min();
    return total;
}

QString headline(const CleanResult& result) {
    const std::int64_t total = changedTotal(result.summary);
    // Text that changed with nothing counted as removed or replaced gets its own headline instead
    // of a zero count.
    if (total == 0 && result.didChangeText) return AppStrings::Verdict::changedOnlyHeadline;
    return AppStrings::Verdict::headline(total);
}

QStringList notes(const CleanSummary& summary) {
    QStringList list;
    // At most one of the kept and intact notes appears, with kept winning; the intact note needs
    // some change, so an empty summary yields neither.
    if (summary.keptLoadBearing > 0) list << AppStrings::Verdict::keptNote(summary.keptLoadBearing);
    else if (changedTotal(summary) > 0) list << AppStrings::Verdict::intactNote;
    if (summary.replaced > 0) list << AppStrings::Verdict::replacedNote(summary.replaced);
    if (summary.foundNotTargeted > 0) list << AppStrings::Verdict::notTargetedNote(summary.foundNotTargeted);
    return list;
}

QString tileAccessibility(std::int64_t value, const QString& label, const QString& detail) {
    // For value 3, label "removed" and detail "d" this gives "3 removed, d".
    return decimal(value) + QLatin1Char(' ') + label + QStringLiteral(", ") + detail;
}

}  // namespace Verdict

namespace {

QFont tracked(QFont font, double tracking) {
    // TileNumber reads absolute spacing back as the gap between its cells, so the -1 below narrows
    // each number cell by 1.
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

Panel* makeTile(std::int64_t value, const QString& label, const QString& detail, const std::optional<QString>& extra,
                Tone tone, TileNumber** numberOut) {
    auto ink = [tone](const Palette& p) { return Tones::ink(tone, p); };
    auto* tile = new Panel([tone](const Palette& p) { return Tones::fill(tone, p); },
                           [tone](const Palette& p) { return Tones::border(tone, p); }, Tokens::rSm);
    tile->setObjectName(QStringLiteral("tile"));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(12, 12, 12, 8);
    column->setSpacing(2);
    auto* number = new TileNumber(value, tracked(Fonts::rounded(Tokens::tNumber, QFont::ExtraBold), -1), ink);
    number->setObjectName(QStringLiteral("tileValue"));
    column->addWidget(number);
    *numberOut = number;
    auto* labelText = new TextLabel(label, Fonts::ui(Tokens::tSmall, QFont::Bold), ink);
    labelText->setObjectName(QStringLiteral("tileLabel"));
    column->addWidget(labelText);
    auto* detailText = new TextLabel(detail, Fonts::ui(Tokens::tMicro, QFont::DemiBold), ink);
    detailText->setObjectName(QStringLiteral("tileDetail"));
    column->addWidget(detailText);
    if (extra) {
        auto* extraText = new TextLabel(*extra, Fonts::ui(Tokens::tMicro, QFont::DemiBold), ink);
        extraText->setObjectName(QStringLiteral("tileExtra"));
        column->addWidget(extraText);
    }
    // Trailing stretch keeps the texts at the top when the row makes its tiles taller than their
    // contents.
    column->addStretch(1);
    tile->setAccessibleName(Verdict::tileAccessibility(value, label, detail));
    return tile;
}

}  // namespace

SummaryTiles::SummaryTiles(const CleanSummary& summary, TileVoice voice, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("summaryTiles"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Only the whatHappened voice gives the first two tiles past-tense labels; the third tile's
    // label is the same in either voice.
    const bool past = voice == TileVoice::whatHappened;
    std::optional<QString> extra;
    // Only the first tile carries an extra line, and only when at least one item was replaced.
    if (summary.replaced >= 1) extra = AppStrings::Verdict::tileReplacedNote(summary.replaced);
    tiles_ << makeTile(Verdict::changedTotal(summary),
                       past ? AppStrings::Verdict::tileRemoved : PopoverCopy::Tiles::toRemove,
                       AppStrings::Verdict::tileRemovedDetail, extra, Tone::changed, &numbers_[0]);
    tiles_ << makeTile(summary.keptLoadBearing, past ? AppStrings::Verdict::tileKept : PopoverCopy::Tiles::toKeep,
                       AppStrings::Verdict::tileKeptDetail, std::nullopt, Tone::kept, &numbers_[1]);
    tiles_ << makeTile(summary.foundNotTargeted, AppStrings::Verdict::tileNotTargeted,
                       AppStrings::Verdict::tileNotTargetedDetail, std::nullopt, Tone::untouched, &numbers_[2]);
    // Equal stretch factors split the row's width evenly among the three tiles.
    for (Panel* tile : tiles_) row->addWidget(tile, 1);
}

// Order is removed-or-replaced, kept, not targeted, the same order rollFrom takes.
std::array<std::int64_t, 3> SummaryTiles::counts() const {
    return {numbers_[0]->value(), numbers_[1]->value(), numbers_[2]->value()};
}

void SummaryTiles::rollFrom(const std::array<std::int64_t, 3>& counts, double seconds) {
    for (std::size_t i = 0; i < numbers_.size(); ++i) numbers_[i]->rollFrom(counts[i], seconds);
}

void SummaryTiles::setCountsHidden(bool hidden) {
    for (TileNumber* number : numbers_) number->setDigitsHidden(hidden);
}

VerdictCard::VerdictCard(const CleanResult& result, QWidget* parent)
    : Panel({}, {}, Tokens::rMd, parent), quiet_(AppStrings::Verdict::isQuiet(result)) {
    setObjectName(QStringLiteral("verdictCard"));
    // A quiet result gets a checkmark, a zero-count headline and one fixed note, and this branch
    // never creates tiles_.
    if (quiet_) {
        setColors(paletteColor(&Palette::primarySoft), paletteColor(&Palette::primary, 0.28));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(12);
        auto* check = new SymbolView(QStringLiteral("checkmark.circle"), Symbols::sideForFont(16),
                                     paletteColor(&Palette::primary));
        check->setObjectName(QStringLiteral("quietSymbol"));
        row->addWidget(check, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(4);
        headline_ = new TextLabel(AppStrings::Verdict::headline(0),
                                  tracked(Fonts::rounded(Tokens::tHeading, QFont::ExtraBold), -0.3),
                                  paletteColor(&Palette::primaryInk));
        texts->addWidget(headline_);
        auto* note = new TextLabel(AppStrings::Verdict::cleanNote, Fonts::ui(Tokens::tSmall),
                                   paletteColor(&Palette::primaryInk));
        notes_ << note;
        texts->addWidget(note);
        row->addLayout(texts, 1);
    } else {
        setColors(paletteColor(&Palette::card), paletteColor(&Palette::primary, 0.30));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
        headline_ = new TextLabel(Verdict::headline(result), tracked(Fonts::rounded(Tokens::tLead, QFont::ExtraBold), -0.35),
                                  paletteColor(&Palette::primaryInk));
        column->addWidget(headline_);
        const QStringList list = Verdict::notes(result.summary);
        if (!list.isEmpty()) {
            auto* notesColumn = new QVBoxLayout();
            notesColumn->setSpacing(8);
            for (const QString& text : list) {
                auto* note = new TextLabel(text, Fonts::ui(Tokens::tSmall), paletteColor(&Palette::ink2));
                notes_ << note;
                notesColumn->addWidget(note);
            }
            column->addLayout(notesColumn);
        }
        // The card's tiles always use the whatHappened voice.
        tiles_ = new SummaryTiles(result.summary, TileVoice::whatHappened);
        column->addWidget(tiles_);
    }
    headline_->setObjectName(QStringLiteral("headline"));
    for (TextLabel* note : notes_) note->setObjectName(QStringLiteral("note"));
}

QString VerdictCard::headline() const { return headline_->text(); }

QStringList VerdictCard::notes() const {
    QStringList list;
    for (TextLabel* note : notes_) list << note->text();
    return list;
}

VerdictSection::VerdictSection(QWidget* parent)
    : QWidget(parent), findings_(new Disclosure(QString())), list_(new FindingsList()) {
    setObjectName(QStringLiteral("verdictSection"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(static_cast<int>(Tokens::contentSpacing));
    findings_->setObjectName(QStringLiteral("findingsDisclosure"));
    findings_->setContent(list_);
    layout_->addWidget(findings_);
    connect(findings_, &Disclosure::toggled, this, [this](bool expanded) {
        // Rows are built before the signal goes out, so listeners see a filled list.
        if (expanded) buildPendingRows();
        emit findingsExpandedChanged(expanded);
    });
    // Building from an empty result gives the section a card and a disclosure title before any
    // real result arrives.
    setResult(CleanResult());
}

void VerdictSection::setResult(const CleanResult& result) {
    auto* card = new VerdictCard(result);
    if (card_) {
        // replaceWidget keeps the new card at the old one's position and returns the layout item
        // that held the old card, which the caller must delete along with the old card.
        delete layout_->replaceWidget(card_, card);  // the layout item that held the old card
        delete card_;
    } else {
        layout_->insertWidget(0, card);
    }
    card_ = card;
    findings_->setTitle(AppStrings::Findings::summary(static_cast<std::int64_t>(result.findings.size())));
    // A folded list builds its rows when it is unfolded.
    const std::size_t shown = std::min<std::size_t>(result.findings.size(), FindingsList::maxRows);
    // Only the first maxRows findings are copied, but the full count travels with them, so if
    // maxRows were 50, 120 findings would keep a total of 120.
    pending_ = PendingRows{{result.findings.begin(), result.findings.begin() + static_cast<std::ptrdiff_t>(shown)},
                           result.findings.size(),
                           result.adjustedFormattingOnly()};
    if (findings_->isExpanded()) buildPendingRows();
    // The disclosure hides when there is nothing to list, unless the result only adjusted
    // formatting.
    findings_->setVisible(!result.findings.empty() || result.adjustedFormattingOnly());
}

QPixmap VerdictSection::changeTo(const CleanResult& result, double seconds) {
    SummaryTiles* shown = card_ ? card_->tiles() : nullptr;
    // Rolling needs tiles on both sides: the shown card must have them and the new result must not
    // be quiet.
    const bool rolls = shown && !AppStrings::Verdict::isQuiet(result);
    std::array<std::int64_t, 3> counts{};
    if (rolls) {
        counts = shown->counts();
        shown->setCountsHidden(true);  // that card is replaced at once
    }
    // Because the old digits are hidden in this picture, a cross-fade from it shows only the new
    // tiles' rolling digits, not old numbers fading over them. Reveal::still also drops any motion
    // running on the section.
    const QPixmap before = Reveal::still(this);
    setResult(result);
    // The new tiles start from the old counts, for example 4 rolling up to 7. The returned picture
    // is the before image that Reveal::crossFade takes once the change is made.
    if (rolls) card_->tiles()->rollFrom(counts, seconds);
    return before;
}

// 0.06 × 255 = 15.3, which rounds to an alpha of 15.
QColor VerdictSection::cardShadowColor() { return QColor(0, 0, 0, static_cast<int>(std::lround(0.06 * 255))); }

void VerdictSection::paintEvent(QPaintEvent*) {
    // A widget paints before its children, so the shadow lands beneath the card.
    if (!card_ || card_->isHidden() || card_->isQuiet()) return;
    QPainter painter(this);
    const QRectF under = QRectF(card_->geometry()).translated(0, cardShadowOffset);
    paintBlurredShadow(painter, under, Tokens::rMd, cardShadowColor(), cardShadowBlur);
}

void VerdictSection::buildPendingRows() {
    if (!pending_) return;
    // Taking the rows and clearing pending_ before building means later unfolds find nothing to
    // build until the next setResult.
    const PendingRows rows = std::move(*pending_);
    pending_.reset();
    list_->setFindings(rows.first, rows.total, rows.adjustedFormattingOnly);
}

void VerdictSection::setHabitsView(QWidget* habits) {
    // Passing the current view again does nothing, so it is not deleted below while still in use.
    if (habits_ == habits) return;
    if (habits_) {
        layout_->removeWidget(habits_);
        // The section owns the view once given: replacing it or passing null deletes the previous
        // one.
        delete habits_;
    }
    habits_ = habits;
    // The habits view goes last, below the findings disclosure.
    if (habits_) layout_->addWidget(habits_);
}

void VerdictSection::setFindingsExpanded(bool expanded) {
    // Building first means the list is filled before the disclosure opens.
    if (expanded) buildPendingRows();
    findings_->setExpanded(expanded);
}

bool VerdictSection::isFindingsExpanded() const { return findings_->isExpanded(); }

}  // namespace Parvelle
