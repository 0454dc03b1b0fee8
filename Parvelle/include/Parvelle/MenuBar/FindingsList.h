#pragma once
// The table of the characters a clean found (glyph, Unicode name, position,
// what was done), at most 300 rows, and the small labelled capsule (Chip) of
// its rows.

#include <span>
#include <vector>

#include <QWidget>

#include "Parvelle/Cleaning/CleanModel.h"
#include "Parvelle/Design/Surfaces.h"
#include "Parvelle/Design/Palette.h"

namespace Parvelle {

class TextLabel;

class Chip : public Panel {
    Q_OBJECT
public:
    enum class Style { filled, outline };

    Chip(const QString& text, Tone tone, Style style, QWidget* parent = nullptr);
    QString text() const;
    Tone tone() const { return tone_; }
    Style style() const { return style_; }
    QColor textColor() const;

private:
    TextLabel* label_;
    Tone tone_;
    Style style_;
};

class FindingsList : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxRows = 300;
    static constexpr int characterColumn = 62;
    static constexpr int actionColumn = 92;

    explicit FindingsList(QWidget* parent = nullptr);
    FindingsList(const std::vector<Finding>& findings, bool adjustedFormattingOnly, QWidget* parent = nullptr);

    void setFindings(const std::vector<Finding>& findings, bool adjustedFormattingOnly);
    // The first findings of a list of `total` (at least maxRows of them, or all).
    void setFindings(std::span<const Finding> first, std::size_t total, bool adjustedFormattingOnly);
    int rowCount() const { return rowCount_; }
    bool isEmptyState() const { return empty_; }
    // The note about findings beyond the cap, or null.
    TextLabel* truncationNote() const { return noteLabel_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void clear();
    void buildEmpty(bool adjustedFormattingOnly);
    void buildCard(std::span<const Finding> first, std::size_t total);
    void placeNote();

    int rowCount_ = 0;
    bool empty_ = true;
    Panel* note_ = nullptr;
    TextLabel* noteLabel_ = nullptr;
};

}  // namespace Parvelle
