#pragma once
// MenuBar: the popover under the tray icon with its sections (verdict, findings,
// glyphs, paste box, options, prose habits) and the notices under the icon.
//
// The popover: a header band (mark, name, hotkey badge), a middle area of
// sections that scrolls past 470 points, and a footer band (undo, settings,
// quit). It owns no service: its host sets what it shows through the setters
// and answers its signals. Sections built elsewhere (paste box, finish-setup
// and files rows, voice rows, prose habits) are handed in as widgets. The host
// chooses the colour scheme with Theme::followSystem or Theme::setScheme.

#include <optional>
#include <string>

#include <QList>
#include <QUrl>
#include <QWidget>

#include "Parvelle/Cleaning/CleanModel.h"
#include "Parvelle/Design/Surfaces.h"

class QScrollArea;
class QVBoxLayout;

namespace Parvelle {

class ClipboardOnlyNotice;
class PopoverFooter;
class FileDropTarget;
class HairlineEdge;
class RowButton;
class TextLabel;
class VerdictSection;

class PopoverView : public QWidget {
    Q_OBJECT
public:
    static constexpr int fixedWidth = 400;
    static constexpr int maxMiddleHeight = 470;

    // The clean on show: the text before it and its result.
    struct VisibleClean {
        std::string original;
        CleanResult result;
    };

    explicit PopoverView(QWidget* parent = nullptr);

    // --- what the popover shows ---
    // The finish-setup row shows while onboarding is not complete.
    void setOnboardingComplete(bool complete);
    // The clipboard-only notice shows while not trusted and not yet dismissed.
    void setAccessibilityTrusted(bool trusted);
    void setDegradedNoticeSeen(bool seen);
    // Trusted inside a Wayland session: the notice says the hotkey reaches X11 apps only.
    void setX11AppsOnly(bool x11AppsOnly);
    void setVisibleClean(const std::optional<VisibleClean>& clean);
    void setStatus(const std::optional<QString>& status);
    // The shortcut's display text; none hides the badge.
    void setShortcutText(const std::optional<QString>& text);
    void setCanUndo(bool canUndo);
    void setFindingsExpanded(bool expanded);
    // Reduced motion turns the verdict's reveal into a plain fade (follows the
    // desktop's setting until set here).
    void setReduceMotion(bool reduce);
    // The design render draws the middle area at full height, without scrolling.
    void setDesignRender(bool designRender);
    // As a frameless popup the popover draws its own edge, a hairline in the
    // control edge colour, so that it stands apart from a desktop of its own colour.
    void setEdged(bool edged);
    HairlineEdge* edge() const { return edge_; }

    // --- sections built elsewhere (ownership passes to the popover; null removes) ---
    // The row inside the finish-setup button.
    void setFinishSetupRowContent(QWidget* row);
    void setPasteSection(QWidget* section);
    void setFilesRow(QWidget* row);
    void setVoiceSection(QWidget* section);
    // Appended to the verdict section, after the findings disclosure.
    void setHabitsView(QWidget* habits);

    // --- inspection ---
    QWidget* header() const { return header_; }
    QWidget* middle() const { return content_; }
    QScrollArea* scrollArea() const { return scroll_; }
    RowButton* finishSetupRow() const { return finishSetup_; }
    ClipboardOnlyNotice* clipboardOnlyNotice() const { return notice_; }
    VerdictSection* verdictSection() const { return verdict_; }
    QWidget* statusLine() const { return statusLine_; }
    QString statusText() const;
    Panel* hotkeyBadge() const { return badge_; }
    PopoverFooter* footer() const { return footer_; }
    bool isFileDropTargeted() const;
    // The sections that take space, top to bottom, by object name.
    QStringList visibleSections() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    // Lays out again and, as a window, takes the height of the content.
    void fitToContent();

signals:
    void appeared();
    void resumeOnboardingRequested();
    void allowAccessRequested();
    void degradedNoticeDismissed();
    void undoRequested();
    void settingsRequested();
    void quitRequested();
    void findingsExpandedChanged(bool expanded);
    // Files dropped on the popover, in the dropped order (never empty).
    void filesDropped(const QList<QUrl>& urls);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshSections();
    void placeMiddle();
    void replaceIn(QWidget* container, QWidget*& slot, QWidget* widget);
    // Scrolls the middle so that the status line is shown whole: when the
    // viewport's edge cuts it, and also below the fold when it is `newest`.
    void revealStatus(bool newest);

    bool onboardingComplete_ = true;
    bool trusted_ = true;
    bool noticeSeen_ = false;
    bool x11AppsOnly_ = false;
    bool reduceMotion_ = false;
    bool designRender_ = false;
    // A digest of the cleaned text on show: the reveal plays for another text.
    std::optional<std::size_t> verdictText_;

    QVBoxLayout* outer_;
    Panel* header_;
    Panel* badge_;
    TextLabel* badgeText_;
    QScrollArea* scroll_;
    QWidget* content_;
    RowButton* finishSetup_;
    ClipboardOnlyNotice* notice_;
    QWidget* pasteHost_;
    QWidget* paste_ = nullptr;
    VerdictSection* verdict_;
    QWidget* statusLine_;
    TextLabel* statusText_;
    QWidget* filesHost_;
    QWidget* files_ = nullptr;
    QWidget* voiceHost_;
    QWidget* voice_ = nullptr;
    PopoverFooter* footer_;
    FileDropTarget* drop_;
    HairlineEdge* edge_;
};

}  // namespace Parvelle
