/*
 * Builds the panel that reports a finished rewrite's checks. It shows a heading, then one section
 * for facts and one for spans, where each entry gets a chip marked kept or missing, then a summary
 * of the length band, the structure and the cleanliness. The constructor reads `result.best.check`
 * once and hands its lists to `group`, which lays each entry out through `chipRow`.
 * `structureLine` and `bandLine` supply the summary's wording, and `paintEvent` draws the rounded
 * card that all of it sits on.
 */
#include "Parvelle/Voice/VoiceCheckList.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/Surfaces.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/MenuBar/FindingsList.h"
#include "Parvelle/Voice/VoicePageBlocks.h"
#include "VoiceEngine/DraftStructure.h"
#include "VoiceEngine/RewriteChecks.h"

namespace Parvelle {

namespace {

// Inner margin on all four sides of the panel's column, in pixels.
constexpr int kPad = 12;

// The explicit byte count makes the whole `std::string` be decoded as UTF-8, including any bytes
// after an embedded null.
QString fromStd(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Reduces a structure skeleton to counts first, then to the readable phrase for those counts.
QString phrase(const std::vector<std::string>& skeleton) {
    return fromStd(VoiceEngine::VoiceStructure::countPhrase(VoiceEngine::VoiceStructure::counts(skeleton)));
}

// The colour is picked as a member of the palette, so each call names a palette role rather than a
// fixed colour.
TextLabel* small(const QString& text, QFont::Weight weight, QColor Palette::*color) {
    return new TextLabel(text, Fonts::ui(Tokens::tSmall, weight), paletteColor(color));
}

// A chip beside a wrapping text, the two on one first baseline.
QWidget* chipRow(Chip* chip, TextLabel* text, Qt::Alignment alignment) {
    auto* host = new QWidget;
    auto* row = VoiceBlocks::row(host, static_cast<int>(Tokens::s2));
    row->addWidget(chip, 0, alignment);
    // Top alignment is used for list entries whose text may wrap, so the first lines must line up.
    // Centred alignment, used for the band line, needs no offset.
    if (alignment & Qt::AlignTop) {
        // The chip's text starts 2 points down in a smaller font: lower the text to its baseline.
        const double chipBaseline = 2 + QFontMetricsF(Fonts::ui(Tokens::tMicro, QFont::DemiBold)).ascent();
        const double textBaseline = QFontMetricsF(text->font()).ascent();
        // Example: a chip baseline of 2 + 9.6 = 11.6 against a text ascent of 10.2 gives
        // lround(1.4) = 1 pixel of top margin. A text taller than the chip is clamped to 0, never
        // a negative margin.
        const int offset = std::max(0, static_cast<int>(std::lround(chipBaseline - textBaseline)));
        auto* textHost = new QWidget;
        auto* column = VoiceBlocks::column(textHost, 0);
        column->setContentsMargins(0, offset, 0, 0);
        column->addWidget(text);
        row->addWidget(textHost, 1, alignment);
    } else {
        // Stretch 1 lets the text take all the width the chip leaves, so it wraps there.
        row->addWidget(text, 1, alignment);
    }
    return host;
}

}  // namespace

// A kept structure names only the draft's counts. A changed one names both the draft's and the
// rewrite's, so the reader sees what moved.
QString VoiceCheckList::structureLine(const VoiceEngine::VoiceCheck& check) {
    if (check.structureOK) return AppStrings::Voice::checkStructureKept(phrase(check.structureDraft));
    return AppStrings::Voice::checkStructureChanged(phrase(check.structureDraft), phrase(check.structureRewrite));
}

QString VoiceCheckList::bandLine(const VoiceEngine::VoiceCheck& check) {
    // The band named is always the default one, whatever band a check used.
    return AppStrings::Voice::checkLength(check.nWords, check.draftWords, VoiceEngine::VoiceVerify::lengthBand.low,
                                          VoiceEngine::VoiceVerify::lengthBand.high);
}

// Order on screen: heading, facts, spans, then the summary of length, structure and cleanliness.
// Only `result.best.check` is read, so checks of other candidates never appear.
VoiceCheckList::VoiceCheckList(const VoiceRuntime::RewriteResult& result, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("checkList"));
    const VoiceEngine::VoiceCheck& check = result.best.check;
    auto* layout = VoiceBlocks::column(this, static_cast<int>(Tokens::s3));
    layout->setContentsMargins(kPad, kPad, kPad, kPad);
    layout->addWidget(eyebrowLabel(AppStrings::Voice::checkHeading));
    layout->addWidget(group(AppStrings::Voice::checkFacts, result.facts, check.factsMissing,
                            AppStrings::Voice::checkNoFacts));
    layout->addWidget(group(AppStrings::Voice::checkSpans, result.spans, check.spansMissing,
                            AppStrings::Voice::checkNoSpans));

    auto* summary = new QWidget;
    summary->setObjectName(QStringLiteral("checkSummary"));
    auto* lines = VoiceBlocks::column(summary, 4);
    // The chip's wording and tone both follow `lengthOK`, while `bandLine` gives the counts beside
    // it.
    auto* bandChip = new Chip(check.lengthOK ? AppStrings::Voice::checkLengthOK : AppStrings::Voice::checkLengthOff,
                              check.lengthOK ? Tone::kept : Tone::changed, Chip::Style::filled);
    auto* band = chipRow(bandChip, small(bandLine(check), QFont::Normal, &Palette::ink2), Qt::AlignVCenter);
    band->setObjectName(QStringLiteral("bandLine"));
    lines->addWidget(band);
    // Structure and cleanliness have no chip. A failed check shows only as amber ink.
    auto* structure =
        small(structureLine(check), QFont::Normal, check.structureOK ? &Palette::ink2 : &Palette::amberInk);
    structure->setObjectName(QStringLiteral("structureLine"));
    lines->addWidget(structure);
    auto* clean = small(check.cleanOK ? AppStrings::Voice::checkCleanOK : AppStrings::Voice::checkCleanOff,
                        QFont::Normal, check.cleanOK ? &Palette::ink2 : &Palette::amberInk);
    clean->setObjectName(QStringLiteral("cleanLine"));
    lines->addWidget(clean);
    layout->addWidget(summary);
}

// The heading text also becomes the section's object name. With no items the placeholder is shown
// and `missing` is not looked at. Otherwise each item is searched linearly in `missing`, so the
// cost grows with items times missing entries.
QWidget* VoiceCheckList::group(const QString& heading, const std::vector<std::string>& items,
                               const std::vector<std::string>& missing, const QString& empty) {
    auto* host = new QWidget;
    host->setObjectName(heading);
    auto* column = VoiceBlocks::column(host, 4);
    column->addWidget(small(heading, QFont::DemiBold, &Palette::ink));
    if (items.empty()) {
        column->addWidget(small(empty, QFont::Normal, &Palette::ink3));
        return host;
    }
    for (const std::string& item : items) {
        // Exact equality: an entry that differs in letter case was kept.
        const bool lost = std::find(missing.begin(), missing.end(), item) != missing.end();
        auto* chip = new Chip(lost ? AppStrings::Voice::checkMissing : AppStrings::Voice::checkKept,
                              lost ? Tone::changed : Tone::kept, Chip::Style::filled);
        column->addWidget(chipRow(chip, small(fromStd(item), QFont::Normal, &Palette::ink2), Qt::AlignTop));
    }
    return host;
}

// Fills the whole widget with the theme's card colour and line border before the child widgets
// draw over it.
void VoiceCheckList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Palette& palette = Theme::palette(this);
    paintRoundedPanel(p, QRectF(rect()), Tokens::rSm, palette.card, palette.line);
}

}  // namespace Parvelle
