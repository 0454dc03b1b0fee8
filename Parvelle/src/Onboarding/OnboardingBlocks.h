#pragma once
// Building blocks the three onboarding pages share: the step title, the boxed
// sample text, the numbered badge of a step (in the rail and in the try-out's
// step rows) and the try-out's framed step row.

#include <QWidget>

#include "Parvelle/Design/Surfaces.h"

class QPainter;
class QVBoxLayout;

namespace Parvelle {

class EasedValue;
class TextLabel;
class SelectableText;
class SymbolView;

namespace OnboardingBlocks {
// 22 heavy rounded, tracking -0.5, ink; wraps.
TextLabel* screenTitle(const QString& text);
// The text verbatim in 11.5 monospaced ink, selectable, in a card with a line2 edge.
QWidget* sampleLine(const QString& text);
// A wrapping text in the UI font.
TextLabel* text(const QString& value, double size, QColor Palette::*color, QFont::Weight weight = QFont::Normal);
// A symbol followed by a wrapping text, both in one colour (a label).
struct SymbolLine {
    QWidget* row;
    SymbolView* symbol;
    TextLabel* label;
};
SymbolLine symbolLine(const QString& symbol, const QString& value, double size, QFont::Weight weight, ColorRole color);
}  // namespace OnboardingBlocks

// An 18-point badge: a check on primary when done, the number on primary
// when current, the number in an ink3 ring on card when upcoming.
class StepBadge : public QWidget {
    Q_OBJECT
public:
    enum class State { done, current, upcoming };
    static constexpr int side = 18;

    StepBadge(int number, State state, QWidget* parent = nullptr);
    void setState(State state);
    State state() const { return state_; }
    int number() const { return number_; }
    QSize sizeHint() const override { return {side, side}; }

    static State stateFor(int index, int page);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int number_;
    State state_;
};

// One numbered step of the try-out: the badge, an optional title and the
// step's content, on paper2 (primarySoft once done) with a line2 edge (primary
// at 35% once done, 2 points of primary with a glow while pulsing).
class TryoutStepRow : public QWidget {
    Q_OBJECT
public:
    TryoutStepRow(int number, const QString& title, QWidget* parent = nullptr);
    QVBoxLayout* content() const { return content_; }
    void setDone(bool done);
    // Lights or darkens the pulse, easing over the seconds given (0: at once).
    void setPulsing(bool pulsing, double seconds = 0);
    bool isDone() const { return done_; }
    bool isPulsing() const { return pulsing_; }
    // How far the pulse is lit, 0 to 1, and whether it is still easing there.
    double pulseLevel() const;
    bool isEasing() const;
    const EasedValue& pulse() const { return *pulse_; }
    StepBadge* badge() const { return badge_; }

    // The glow of a pulsing row, drawn by its parent around the row's rectangle.
    static constexpr int glowRadius = 7;
    static void paintGlow(QPainter& painter, const QRectF& rect, const QColor& color);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void pulseLevelChanged();

    int number_;
    bool done_ = false;
    bool pulsing_ = false;
    EasedValue* pulse_;
    StepBadge* badge_;
    QVBoxLayout* content_;
};

}  // namespace Parvelle
