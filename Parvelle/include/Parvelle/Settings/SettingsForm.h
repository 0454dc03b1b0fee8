#pragma once
// Settings: the settings window, its five tabs and the form look they share.
//
// The form every tab is: a column of grouped sections on the palette's paper,
// scrolling when the tab is taller than the window. A section has an optional
// heading (in ink) over a card whose rows are parted by hairlines. Rows are a
// label with its control at the trailing edge, a caption that wraps at the
// form's width, or any widget. The colours follow the scheme of the tree.

#include <QScrollArea>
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
    // An empty heading makes an untitled section.
    explicit FormSection(const QString& heading = {}, QWidget* parent = nullptr);

    SectionHeading* heading() const { return heading_; }
    // Appends a row (ownership passes to the section); a hairline parts it from the one above.
    QWidget* addRow(QWidget* row);
    // The visible rows, top to bottom.
    QList<QWidget*> rows() const;
    // Hides or shows a row with the hairline above it.
    void setRowVisible(QWidget* row, bool visible);
    void clearRows();

private:
    void refreshDividers();
    SectionHeading* heading_ = nullptr;
    Panel* card_;
    QVBoxLayout* rows_;
};

class SettingsForm : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int margin = 20;
    static constexpr int sectionSpacing = 18;

    explicit SettingsForm(QWidget* parent = nullptr);
    FormSection* addSection(const QString& heading = {});
    // A section built elsewhere (ownership passes to the form).
    FormSection* addSection(FormSection* section);
    // Any widget on the paper, outside a section's card.
    void addContent(QWidget* widget);
    QWidget* content() const { return content_; }

signals:
    // The form came on screen (the window opened on it, or its tab was chosen).
    void appeared();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* content_;
    QVBoxLayout* column_;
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
