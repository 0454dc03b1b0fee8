#pragma once
// Notices under the tray icon: the center that decides when a notice shows and
// when it goes (with an expiry that can never hide a newer notice), the shared
// timing, the geometry that places a card under the icon with its arrow, the
// frameless panel that hosts a card, and the card itself.

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include <QPainterPath>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QWidget>

class QScreen;
class QVariantAnimation;

namespace Parvelle {

namespace MenuBarNotices {
// How long a notice stays after its last announcement, in seconds.
inline constexpr double visibleDuration = 4.5;
// Runs `work` once on the main thread after `delaySeconds`.
void mainQueueSchedule(double delaySeconds, std::function<void()> work);
}  // namespace MenuBarNotices

// Decides when a notice of some type is presented and withdrawn. Every
// announcement and every dismissal advances the generation; an expiry carries
// the generation it was scheduled for and does nothing when a newer one exists.
// Main thread only.
template <typename Notice>
class MenuBarNoticeCenter {
public:
    enum class Presentation { shown, extended };
    using Schedule = std::function<void(double, std::function<void()>)>;

    MenuBarNoticeCenter(double visibleDuration, Schedule schedule, std::function<void(const Notice&)> present,
                        std::function<void()> withdraw)
        : present_(std::move(present)),
          withdraw_(std::move(withdraw)),
          visibleDuration_(visibleDuration),
          schedule_(schedule ? std::move(schedule) : Schedule(&MenuBarNotices::mainQueueSchedule)) {}

    MenuBarNoticeCenter(const MenuBarNoticeCenter&) = delete;
    MenuBarNoticeCenter& operator=(const MenuBarNoticeCenter&) = delete;

    Presentation announce(const Notice& notice) {
        const bool wasShowing = isShowing_;
        const std::int64_t g = advance();
        isShowing_ = true;
        present_(notice);
        // The expiry holds the center weakly: a center that is gone is not touched.
        std::weak_ptr<Token> token = token_;
        schedule_(visibleDuration_, [token, g] {
            if (auto alive = token.lock()) alive->center->expire(g);
        });
        return wasShowing ? Presentation::extended : Presentation::shown;
    }

    // Withdraws the notice now, if one is up, and disarms its expiry.
    void dismiss() {
        if (!isShowing_) return;
        advance();
        isShowing_ = false;
        withdraw_();
    }

    bool isShowing() const { return isShowing_; }
    std::int64_t generation() const { return generation_; }
    double visibleDuration() const { return visibleDuration_; }

private:
    struct Token {
        MenuBarNoticeCenter* center;
    };

    std::int64_t advance() {
        // The generation only ever grows by one; it cannot realistically overflow,
        // but an overflow must never wrap into an old generation.
        if (generation_ == INT64_MAX) std::abort();
        return ++generation_;
    }

    void expire(std::int64_t g) {
        if (g != generation_ || !isShowing_) return;
        isShowing_ = false;
        withdraw_();
    }

    std::function<void(const Notice&)> present_;
    std::function<void()> withdraw_;
    double visibleDuration_;
    Schedule schedule_;
    std::int64_t generation_ = 0;
    bool isShowing_ = false;
    std::shared_ptr<Token> token_ = std::make_shared<Token>(Token{this});
};

// Where a card goes and where its arrow points, in screen coordinates (y grows
// downward, as Qt's screen geometry does).
namespace NoticeAnchor {
inline constexpr double arrowInsetFromRight = 26;
inline constexpr double arrowHalfWidth = 9;
inline constexpr double screenInsetWidth = 12;
inline constexpr double screenInsetHeight = 8;

// The card's top-left corner: its right edge 26 points right of the anchor's
// centre (or 12 points in from the right of the visible area without an anchor),
// never closer than 12 points to either side; its top 8 points below the top of
// the visible area. Rounded to whole points, halves away from zero.
QPointF origin(QSizeF size, std::optional<double> anchorX, const QRectF& screen);
// The arrow's tip from the card's left edge, kept clear of the corners; the
// middle of a card too narrow for that.
double arrowX(double width, double originX, std::optional<double> anchorX, double corner);
}  // namespace NoticeAnchor

// The outline of a card: a rounded body and, when arrowX is given, a triangle on
// top whose tip touches the top edge and whose base reaches 1 point into the body
// (at the bottom, pointing down, for a card standing above an icon on a bottom panel).
namespace NoticeBubble {
QPainterPath path(const QRectF& rect, std::optional<double> arrowX, double arrowHeight, double corner,
                  bool arrowBelow = false);
}

// The card every notice wraps its content in: padded 14 by 12 (and 8 more on top
// for the arrow), 300 wide, a translucent bubble with a hairline edge. A click
// inside the bubble (arrow included) emits dismissed(); clicks outside it pass.
// In the dark scheme the bubble is raised above the desktop and edged in light.
class MenuBarNoticeCard : public QWidget {
    Q_OBJECT
public:
    MenuBarNoticeCard(std::optional<double> arrowX, QWidget* content, QWidget* parent = nullptr,
                      bool arrowBelow = false);
    std::optional<double> arrowX() const { return arrowX_; }
    bool isArrowBelow() const { return arrowBelow_; }
    QWidget* content() const { return content_; }
    QPainterPath bubblePath() const;

signals:
    void dismissed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<double> arrowX_;
    bool arrowBelow_ = false;
    QWidget* content_;
};

// Holds at most one frameless, non-activating, always-on-top window under the
// tray icon. show() reuses the window that is up (new content, no fade) or
// fades a new one in over 0.16 s; hide() fades it out over 0.22 s and drops it.
class MenuBarNoticePanel : public QObject {
    Q_OBJECT
public:
    struct Placement {
        double x = 0;
        std::optional<double> arrowX;
        QRectF visibleFrame;
        // The icon sits on a panel at the bottom: the card stands on the
        // bottom of the visible area instead of hanging from its top.
        bool fromBottom = false;
        bool operator==(const Placement&) const = default;
    };

    explicit MenuBarNoticePanel(QObject* parent = nullptr);
    ~MenuBarNoticePanel() override;

    // Takes ownership of the card.
    void show(QWidget* card, double width, const Placement& placement);
    void hide();

    // The window that is up, or null.
    QWidget* window() const { return window_; }

    // Where a card of `width` goes. `anchor` is the tray icon's geometry when the
    // tray reports one (an empty rectangle counts as none); the screen is the one
    // that holds the anchor's centre, else the primary screen; with no screen the
    // visible frame is the zero rectangle. Without pointing, or without an
    // anchor, the card sits at the right edge and its arrow 26 points in. An
    // anchor in the lower half of its screen puts the card at the bottom.
    static Placement placement(double width, bool pointingAtStatusItem, const std::optional<QRect>& anchor);
    // The same from a given visible frame (the pure part, for tests).
    static Placement placement(double width, bool pointingAtStatusItem, std::optional<double> anchorMidX,
                               const QRectF& visibleFrame, bool fromBottom = false);
    // The top of a card of `height` so placed.
    static double top(const Placement& placement, double height);

private:
    QPointer<QWidget> window_;
};

}  // namespace Parvelle
