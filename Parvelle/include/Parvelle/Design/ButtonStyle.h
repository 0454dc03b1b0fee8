#pragma once
// The application's buttons: the capsule button in three kinds and two sizes,
// the plain symbol-and-title button of the popover footer, and a plain button
// whose label is a whole row.

#include <QAbstractButton>
#include <QFont>
#include <QString>

#include "Parvelle/Design/TextLabel.h"

namespace Parvelle {

class EasedValue;

class ParvelleButton : public QAbstractButton {
    Q_OBJECT
public:
    // filled with primary; card with a border; label only; card with a border and a clay label.
    enum class Kind { primary, secondary, quiet, destructive };
    enum class Size { regular, small };

    ParvelleButton(const QString& text, Kind kind, Size size, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    Size buttonSize() const { return size_; }

    // The colours of the current state in a palette.
    struct Look {
        QColor label;
        QColor fill;    // transparent when there is none
        QColor border;  // transparent when there is none
    };
    static Look look(Kind kind, bool enabled, const Palette& palette);
    static QFont fontFor(Size size);
    static QMargins padding(Size size);

    // 0.75 while pressed, 1 otherwise (animated over 0.15 s).
    double opacity() const;

    // Changes the label, the old text fading out as the new one fades in over
    // 0.15 s; at once while hidden, in design renders, under reduced motion
    // and when there was no text before.
    void fadeToText(const QString& text);
    // How far the new label has come in (1 when no fade is under way), and
    // the text fading out meanwhile.
    const EasedValue& labelFade() const { return *labelFade_; }
    const QString& fadingText() const { return fadingText_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    // The capsule is the hit area, also for the quiet kind.
    bool hitButton(const QPoint& pos) const override;

private:
    Kind kind_;
    Size size_;
    EasedValue* opacity_;
    EasedValue* labelFade_;
    QString fadingText_;
};

// A plain button: an optional symbol followed by an optional title, no
// background, in one colour (`disabledColor` while disabled).
class PlainButton : public QAbstractButton {
    Q_OBJECT
public:
    PlainButton(const QString& symbolName, const QString& title, const QFont& font, double symbolSide,
                ColorRole color, ColorRole disabledColor, QWidget* parent = nullptr);

    QString symbolName() const { return symbol_; }
    // The gap between the symbol and the title (5 unless set).
    void setSpacing(double spacing);
    double spacing() const { return spacing_; }
    QColor resolvedColor() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString symbol_;
    double symbolSide_;
    ColorRole color_;
    ColorRole disabledColor_;
    double spacing_ = 5;
};

// A plain button whose label is the widget it hosts (a whole row); the hosted
// widget takes no mouse events of its own.
class RowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit RowButton(QWidget* parent = nullptr);
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* content_ = nullptr;
};

}  // namespace Parvelle
