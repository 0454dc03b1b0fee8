#pragma once
// The pieces the Voice window's pages are drawn from: the setup frame (symbol
// and title, body, controls, privacy note), the working row, the importing and
// building pages, the corpus counter, numbered steps, notes and warnings, the
// bordered draft box, the picker card and the read-only text card. Plain
// views: they read the palette of the tree they sit in and start no work.

#include <cstdint>
#include <optional>
#include <string>

#include <QStringList>
#include <QTextEdit>
#include <QWidget>

#include "Parvelle/Design/Surfaces.h"
#include "Parvelle/Design/TextLabel.h"
#include "VoiceEngine/CorpusStore.h"

class QBoxLayout;

namespace Parvelle {

class PasteTextEditor;
class ProgressBar;

namespace VoiceBlocks {

// A column with no margins and the spacing given.
QBoxLayout* column(QWidget* host, int spacing);
// A row with no margins and the spacing given.
QBoxLayout* row(QWidget* host, int spacing);
// A control at its natural size at the leading edge of a column.
QWidget* leading(QWidget* control);

// "Nothing imported yet" without a summary; otherwise its counts and thresholds
// in plain digits ("1 messages, ..." included: the plural throughout).
QString counterText(const std::optional<VoiceEngine::VoiceCorpusMeta>& meta);
TextLabel* counter(const std::optional<VoiceEngine::VoiceCorpusMeta>& meta);

// 11.5 points, ink3 or amberInk, wrapping over the full width.
TextLabel* note(const QString& text);
TextLabel* warning(const QString& text);

// Numbered rows "1.", "2.", ... beside their texts; nothing for an empty list.
QWidget* steps(const QStringList& texts);

// The small spinner beside a 13-point line, full width, 20 points above and below.
QWidget* working(const QString& text);

// The privacy line of the feature, 11.5 points in ink3, 4 points below what precedes it.
QWidget* privacyNote();

// A symbol and title over a body text, the page's controls and the privacy
// note, in a column of spacing 16.
class SetupFrame : public QWidget {
    Q_OBJECT
public:
    // controls may be null (a page without controls); ownership passes to the frame.
    SetupFrame(const QString& symbol, const QString& title, const QString& body, QWidget* controls,
               QWidget* parent = nullptr);
    QString symbolName() const { return symbol_; }
    TextLabel* title() const { return title_; }
    TextLabel* body() const { return body_; }
    QWidget* controls() const { return controls_; }

private:
    QString symbol_;
    TextLabel* title_;
    TextLabel* body_;
    QWidget* controls_;
};

// A bar over an 11.5-point line in ink2, 8 points apart, at most 360 points
// wide: the progress of the model download and of an import.
struct ProgressColumn {
    QWidget* host;
    ProgressBar* bar;
    TextLabel* line;
};
ProgressColumn progressColumn();

// While an import runs: the working row "Reading your messages" and the
// progress column: the fraction, and the messages read once there are any.
class ImportingPage : public QWidget {
    Q_OBJECT
public:
    explicit ImportingPage(double fraction, std::int64_t messagesRead = 0, QWidget* parent = nullptr);
    // The bar shows the fraction; the line under it the messages read, once there are any.
    void setProgress(double fraction, std::int64_t messagesRead);
    ProgressBar* bar() const { return bar_; }
    TextLabel* line() const { return line_; }

private:
    ProgressBar* bar_;
    TextLabel* line_;
};

// While the profile is built: the working row and what a profile is.
QWidget* buildingPage();

// The bordered multi-line box: the paste-aware editor at a fixed height, 8
// points inside a card outlined in controlBorder (height + 16 in all).
class DraftBox : public Panel {
    Q_OBJECT
public:
    DraftBox(const QString& placeholder, int height, QWidget* parent = nullptr);
    PasteTextEditor* editor() const { return editor_; }
    // Shows the text unless it is already what the editor holds.
    void setText(const std::string& text);
    const std::string& text() const;

signals:
    // Every edit of the user (typing, deleting, pasting, undo), as the whole text.
    void edited(const std::string& text);

private:
    PasteTextEditor* editor_;
};

// A card (12 points inside, radius 8, controlBorder outline) across the full width.
Panel* pickerCard(QWidget* content);

// A text shown whole and read-only, selectable, 13 points in ink, wrapping and
// growing downwards, 12 points inside a card outlined in line.
class ReadOnlyProse : public Panel {
    Q_OBJECT
public:
    explicit ReadOnlyProse(const QString& text, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshColors();
    int textHeight(int textWidth) const;
    QString text_;
    QTextEdit* view_;
};

}  // namespace VoiceBlocks
}  // namespace Parvelle
