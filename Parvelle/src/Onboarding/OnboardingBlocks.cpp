/*
 * Provides factory functions for common onboarding widgets and two painted widgets. StepBadge
 * paints a circle whose look depends on its State; stateFor derives that State from a step index
 * and the current page. TryoutStepRow holds a StepBadge, a content column and an EasedValue pulse.
 * Each change of the pulse repaints the row's border and asks the parent to repaint a band
 * glowRadius wide around the row, where the parent draws paintGlow. setDone and setPulsing change
 * the row's state and lead to a repaint.
 */
#include "OnboardingBlocks.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/Easing.h"
#include "Parvelle/Design/SelectableText.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

namespace OnboardingBlocks {

TextLabel* screenTitle(const QString& value) {
    QFont font = Fonts::rounded(22, QFont::ExtraBold);
    // Tightens the tracking by half a point in absolute units.
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    auto* label = new TextLabel(value, font, paletteColor(&Palette::ink));
    label->setObjectName(QStringLiteral("screenTitle"));
    return label;
}

QWidget* sampleLine(const QString& value) {
    auto* box = new Panel(paletteColor(&Palette::card), paletteColor(&Palette::line2), Tokens::rSm);
    box->setObjectName(QStringLiteral("sampleLine"));
    auto* layout = new QVBoxLayout(box);
    // The same s3 padding on every side of the sample box.
    const int pad = static_cast<int>(Tokens::s3);
    layout->setContentsMargins(pad, pad, pad, pad);
    auto* line = new SelectableText(value, Fonts::mono(Tokens::tSmall), &Palette::ink);
    line->setObjectName(QStringLiteral("sampleText"));
    layout->addWidget(line);
    return box;
}

TextLabel* text(const QString& value, double size, QColor Palette::*color, QFont::Weight weight) {
    return new TextLabel(value, Fonts::ui(size, weight), paletteColor(color));
}

SymbolLine symbolLine(const QString& symbol, const QString& value, double size, QFont::Weight weight, ColorRole color) {
    const QFont font = Fonts::ui(size, weight);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const double side = Symbols::sideForFont(size);
    auto* icon = new SymbolView(symbol, side, color);
    // The symbol sits on the first line's middle.
    const int top = std::max(0, static_cast<int>((QFontMetricsF(font).height() - side) / 2 + 0.5));
    auto* iconColumn = new QVBoxLayout;
    iconColumn->setContentsMargins(0, top, 0, 0);
    iconColumn->addWidget(icon);
    // The stretch keeps the symbol at the top when the label wraps to several lines.
    iconColumn->addStretch(1);
    layout->addLayout(iconColumn);
    auto* label = new TextLabel(value, font, color);
    layout->addWidget(label, 1, Qt::AlignTop);
    return {row, icon, label};
}

}  // namespace OnboardingBlocks

// --- badge ---

StepBadge::StepBadge(int number, State state, QWidget* parent) : QWidget(parent), number_(number), state_(state) {
    setFixedSize(side, side);
    // Clicks pass through the badge to the widget beneath it, such as the rail's row button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Example with page 1: index 0 is done, index 1 is current, and index 2 is upcoming.
StepBadge::State StepBadge::stateFor(int index, int page) {
    if (index < page) return State::done;
    return index == page ? State::current : State::upcoming;
}

void StepBadge::setState(State state) {
    // An unchanged state skips the repaint.
    if (state == state_) return;
    state_ = state;
    update();
}

void StepBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = Theme::palette(this);
    const QRectF r(0, 0, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(state_ == State::upcoming ? palette.card : palette.primary);
    p.drawEllipse(r);
    if (state_ == State::upcoming) {
        // A 1.5-point ring inside the circle's edge.
        p.setPen(QPen(palette.ink3, 1.5));
        p.setBrush(Qt::NoBrush);
        // The ellipse is inset by half the 1.5 pen, so the whole stroke stays inside the badge's
        // bounds.
        p.drawEllipse(r.adjusted(0.75, 0.75, -0.75, -0.75));
    }
    // A done badge shows only the check, centred, in onPrimary, and no number.
    if (state_ == State::done) {
        const double s = Symbols::sideForFont(9);
        Symbols::paint(p, QStringLiteral("checkmark"), QRectF((side - s) / 2, (side - s) / 2, s, s), palette.onPrimary);
        return;
    }
    p.setPen(state_ == State::current ? palette.onPrimary : palette.ink2);
    p.setFont(Fonts::rounded(10, QFont::Bold));
    p.drawText(r, Qt::AlignCenter, decimal(number_));
}

// --- try-out step row ---

TryoutStepRow::TryoutStepRow(int number, const QString& title, QWidget* parent)
    : QWidget(parent), number_(number), pulse_(new EasedValue(0, this)) {
    // Every value the pulse passes through repaints the row and its glow.
    connect(pulse_, &EasedValue::valueChanged, this, &TryoutStepRow::pulseLevelChanged);
    setObjectName(QStringLiteral("tryoutStep%1").arg(number));
    setAttribute(Qt::WA_StyledBackground, false);
    auto* row = new QHBoxLayout(this);
    const int pad = static_cast<int>(Tokens::s3);
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(pad);
    // The badge starts as current; the setDone(false) call below sets the row's real state and its
    // accessible name.
    badge_ = new StepBadge(number, StepBadge::State::current);
    row->addWidget(badge_, 0, Qt::AlignTop);
    content_ = new QVBoxLayout;
    content_->setSpacing(static_cast<int>(Tokens::s2));
    content_->setContentsMargins(0, 0, 0, 0);
    if (!title.isEmpty()) {
        auto* heading = OnboardingBlocks::text(title, Tokens::tBody, &Palette::ink, QFont::DemiBold);
        heading->setObjectName(QStringLiteral("stepTitle"));
        content_->addWidget(heading);
    }
    row->addLayout(content_, 1);
    setDone(false);
}

void TryoutStepRow::setDone(bool done) {
    done_ = done;
    badge_->setState(done ? StepBadge::State::done : StepBadge::State::current);
    setAccessibleName(AppStrings::Tryout::stepAccessibility(number_, done));
    update();
}

void TryoutStepRow::setPulsing(bool pulsing, double seconds) {
    // Repeating the current request leaves an easing already under way untouched.
    if (pulsing == pulsing_) return;
    pulsing_ = pulsing;
    pulse_->moveTo(pulsing ? 1.0 : 0.0, seconds);
}

double TryoutStepRow::pulseLevel() const { return pulse_->value(); }

bool TryoutStepRow::isEasing() const { return pulse_->isEasing(); }

void TryoutStepRow::pulseLevelChanged() {
    update();
    // The glow lies outside the row, on its parent.
    if (parentWidget()) parentWidget()->update(geometry().adjusted(-glowRadius, -glowRadius, glowRadius, glowRadius));
}

void TryoutStepRow::paintGlow(QPainter& painter, const QRectF& rect, const QColor& color) {
    // glowRadius sets how far the shadow spreads beyond rect.
    paintSoftShadow(painter, rect, Tokens::rSm, color, glowRadius);
}

void TryoutStepRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = Theme::palette(this);
    QColor rest = palette.line2;
    if (done_) {
        rest = palette.primary;
        // When done, the resting edge is primary at 35% opacity, not line2.
        rest.setAlphaF(0.35);
    }
    // From the resting edge to the pulse's 2-point primary edge, by the pulse's level.
    const QColor lit = palette.primary;
    const double t = pulse_->value();
    // At t = 0 the border is the resting colour, 1 point wide; at t = 1 it is primary, 2 points
    // wide. At t = 0.5 it is halfway between the two colours and 1.5 points wide.
    const QColor border = blend(rest, lit, t);
    paintRoundedPanel(p, QRectF(rect()), Tokens::rSm, done_ ? palette.primarySoft : palette.paper2, border, 1 + t);
}

}  // namespace Parvelle
