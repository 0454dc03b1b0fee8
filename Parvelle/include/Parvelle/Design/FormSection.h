#pragma once
// The grouped sections every form is made of (the settings tabs, the
// clean-options panel): an optional heading over a card whose rows are parted
// by hairlines, and the rows that go in it. Colours follow the scheme of the tree.

#include <QString>
#include <QWidget>

#include "Parvelle/Design/TextLabel.h"

class QVBoxLayout;

namespace Parvelle {

class Panel;

// The header of a titled section: the text as it stands, in ink.
class SectionHeading : public TextLabel {
    Q_OBJECT
public:
    explicit SectionHeading(const QString& text, QWidget* parent = nullptr);
};

class FormSection : public QWidget {
    Q_OBJECT
public:
    // The space between two sections of a form.
    static constexpr int spacing = 18;

    // An empty heading makes an untitled section.
    explicit FormSection(const QString& heading = {}, QWidget* parent = nullptr);
    // A section whose header is the widget given (ownership passes to the section).
    explicit FormSection(QWidget* header, QWidget* parent = nullptr);

    SectionHeading* heading() const { return heading_; }
    // Appends a row (ownership passes to the section); a hairline parts it from the one above.
    QWidget* addRow(QWidget* row);
    // The visible rows, top to bottom.
    QList<QWidget*> rows() const;
    // Hides or shows a row with the hairline above it.
    void setRowVisible(QWidget* row, bool visible);
    void clearRows();

private:
    void build(QWidget* header);
    void refreshDividers();
    SectionHeading* heading_ = nullptr;
    Panel* card_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
};

namespace FormRows {
// The label text of a row: 13 points in ink.
TextLabel* label(const QString& text);
// A caption under a row: 11.5 points in the colour given, wrapping over the row's width.
TextLabel* caption(const QString& text, QColor Palette::*color);
// The label at the leading edge and the control at the trailing edge, centred vertically.
QWidget* labeled(const QString& text, QWidget* control);
// A widget at the leading edge (a button alone).
QWidget* leading(QWidget* widget);
}  // namespace FormRows

}  // namespace Parvelle
