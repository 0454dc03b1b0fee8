/*
 * Positions and shows a notice card that can point an arrow at an anchor rectangle. NoticeAnchor
 * works out where the card sits on the screen's visible area and where along its edge the arrow
 * tip goes. NoticeBubble turns that into a rounded outline with an optional triangle on top, or
 * mirrored to the bottom. MenuBarNoticeCard paints that outline, leaves margin for the arrow,
 * masks its corners and emits dismissed when clicked inside. MenuBarNoticePanel holds one
 * frameless, non-activating top-level window and swaps each new card into it. It moves the window
 * from a Placement, fades it in on first show, and fades it out then closes it on hide.
 */
#include "Parvelle/MenuBar/MenuBarNoticeCenter.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QTransform>
#include <QVBoxLayout>

#include "Parvelle/Design/Palette.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

namespace MenuBarNotices {
void mainQueueSchedule(double delaySeconds, std::function<void()> work) {
    // Negative delays are clamped to 0 and seconds are rounded to whole milliseconds, so 0.2504 s
    // becomes 250 ms. The work runs on the application's event loop.
    const int ms = static_cast<int>(std::lround(std::max(0.0, delaySeconds) * 1000.0));
    QTimer::singleShot(ms, Qt::PreciseTimer, qApp, std::move(work));
}
}  // namespace MenuBarNotices

namespace NoticeAnchor {
QPointF origin(QSizeF size, std::optional<double> anchorX, const QRectF& screen) {
    const double w = size.width();
    // With no anchor the card hugs the right edge, inset by screenInsetWidth. With an anchor, the
    // card is shifted so the anchor lies arrowInsetFromRight in from its right edge, then clamped
    // between the left and right insets.
    const double right = screen.right() - w - screenInsetWidth;
    double x = right;
    if (anchorX) x = std::max(screen.left() + screenInsetWidth, std::min(right, *anchorX + arrowInsetFromRight - w));
    // Qt's screen coordinates grow downward: the card hangs below the top of the visible area.
    const double y = screen.top() + screenInsetHeight;
    return {std::round(x), std::round(y)};  // std::round takes halves away from zero
}

double arrowX(double width, double originX, std::optional<double> anchorX, double corner) {
    // The arrow centre is clamped to stay corner + arrowHalfWidth from each side, so it never sits
    // on a rounded corner. With width 300, corner 12 and half-width 7 the allowed range is 19 to
    // 281. Without an anchor the target is arrowInsetFromRight from the right; a card too narrow
    // for any range centres the arrow.
    const double low = corner + arrowHalfWidth;
    const double high = width - corner - arrowHalfWidth;
    const double target = anchorX.value_or(originX + width - arrowInsetFromRight) - originX;
    if (low < high) return std::clamp(target, low, high);
    return width / 2;
}
}  // namespace NoticeAnchor

namespace NoticeBubble {
QPainterPath path(const QRectF& rect, std::optional<double> arrowX, double arrowHeight, double corner,
                  bool arrowBelow) {
    if (arrowBelow && arrowX) {
        // The same outline turned upside down within the rectangle.
        QTransform flip;
        // The flip maps y to top + bottom − y, so the rectangle maps onto itself and only the
        // arrow moves to the lower edge.
        flip.translate(0, rect.top() + rect.bottom());
        flip.scale(1, -1);
        // The recursive call passes arrowBelow false, so it builds the upright shape and does not
        // recurse again.
        return flip.map(path(rect, arrowX, arrowHeight, corner, false));
    }
    QPainterPath result;
    result.setFillRule(Qt::WindingFill);
    if (!arrowX) {
        result.addRoundedRect(rect, corner, corner);
        return result;
    }
    // The arrow takes the top arrowHeight of rect and the body takes the rest. The body's height
    // is floored at 0.
    const double bodyTop = rect.top() + arrowHeight;
    const QRectF body(rect.left(), bodyTop, rect.width(), std::max(0.0, rect.height() - arrowHeight));
    QPainterPath bodyPath;
    bodyPath.addRoundedRect(body, corner, corner);
    const double tipX = rect.left() + *arrowX;
    QPainterPath arrow;
    arrow.moveTo(tipX, rect.top());
    // The triangle's base reaches 1 below the body top, so it overlaps the body and the union
    // leaves no seam.
    arrow.lineTo(tipX + NoticeAnchor::arrowHalfWidth, bodyTop + 1);
    arrow.lineTo(tipX - NoticeAnchor::arrowHalfWidth, bodyTop + 1);
    arrow.closeSubpath();
    result = bodyPath.united(arrow);
    result.setFillRule(Qt::WindingFill);
    return result;
}
}  // namespace NoticeBubble

namespace {
constexpr double arrowHeight = 8;
}

MenuBarNoticeCard::MenuBarNoticeCard(std::optional<double> arrowX, QWidget* content, QWidget* parent,
                                     bool arrowBelow)
    : QWidget(parent), arrowX_(arrowX), arrowBelow_(arrowBelow), content_(content) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    const int inset = static_cast<int>(Tokens::noticeInset);
    // Margins grow by the arrow height only on the side that holds the arrow, so content never
    // sits under it. An arrow on top gives a top margin of 20 and a bottom margin of 12.
    const int arrow = arrowX_ ? static_cast<int>(arrowHeight) : 0;
    layout->setContentsMargins(inset, 12 + (arrowBelow_ ? 0 : arrow), inset, 12 + (arrowBelow_ ? arrow : 0));
    layout->setSpacing(0);
    if (content_) layout->addWidget(content_, 0, Qt::AlignLeft | Qt::AlignTop);
    const int width = static_cast<int>(Tokens::noticeWidth);
    setFixedWidth(width);
    // Content is pinned to the card width minus both side insets.
    if (content_) content_->setFixedWidth(width - 2 * inset);
}

QPainterPath MenuBarNoticeCard::bubblePath() const {
    return NoticeBubble::path(QRectF(rect()), arrowX_, arrowHeight, Tokens::noticeCorner, arrowBelow_);
}

void MenuBarNoticeCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Theme::scheme(this) == ColorScheme::dark;
    // The regular window material: the card colour, slightly translucent. On a
    // dark desktop the card is raised above it and drawn with a light edge, so
    // that card and arrow stand out from a dark panel without a shadow.
    QColor material = dark ? QColor(58, 66, 56) : QColor(250, 250, 248);
    material.setAlphaF(0.97);
    const QPainterPath path = bubblePath();
    painter.fillPath(path, material);
    const QColor separator = dark ? QColor(255, 255, 255, 90) : QColor(0, 0, 0, 46);
    // Dark scheme: a 1-wide light edge. Light scheme: a 0.5-wide dark hairline.
    painter.strokePath(path, QPen(separator, dark ? 1.0 : 0.5));
}

void MenuBarNoticeCard::mousePressEvent(QMouseEvent* event) {
    // Only presses inside the bubble dismiss the card; other presses are ignored so they pass on.
    if (bubblePath().contains(event->position())) {
        event->accept();
        emit dismissed();
    } else {
        event->ignore();
    }
}

void MenuBarNoticeCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Clicks on the transparent corners fall through to what lies beneath.
    setMask(QRegion(bubblePath().toFillPolygon().toPolygon()));
}

MenuBarNoticePanel::MenuBarNoticePanel(QObject* parent) : QObject(parent) {}

MenuBarNoticePanel::~MenuBarNoticePanel() {
    // Once hide() clears window_, the fading window is left to close itself. Only a window still
    // held here is deleted.
    if (window_) delete window_.data();
}

void MenuBarNoticePanel::show(QWidget* card, double width, const Placement& placement) {
    // The first show builds the window and fades it in; later shows reuse it at full opacity at
    // once.
    const bool existed = !window_.isNull();
    if (!existed) {
        // A frameless, always-on-top tool window that neither takes focus nor activates when
        // shown, so a notice does not pull focus away.
        auto* window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
        window->setAttribute(Qt::WA_TranslucentBackground);
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        // Closing it at the end of hide()'s fade deletes the window.
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        window_ = window;
    }
    auto* layout = window_->layout();
    // Earlier cards are removed, hidden, detached and deleted later, so the window holds only the
    // new card.
    while (auto* item = layout->takeAt(0)) {
        if (auto* old = item->widget()) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
    card->setParent(window_);
    layout->addWidget(card);
    card->adjustSize();
    QSize size = card->sizeHint();
    // A height-for-width card gets the height it needs at the requested width. A zero size falls
    // back to that width or a height of 80.
    if (card->hasHeightForWidth()) size.setHeight(card->heightForWidth(static_cast<int>(width)));
    if (size.width() <= 0) size.setWidth(static_cast<int>(width));
    if (size.height() <= 0) size.setHeight(80);
    window_->setFixedSize(size);
    window_->move(static_cast<int>(placement.x), static_cast<int>(top(placement, size.height())));
    if (existed) {
        // Resetting to full opacity makes a reused window appear without a fade.
        window_->setWindowOpacity(1.0);
        window_->show();
        window_->raise();
        return;
    }
    window_->setWindowOpacity(0.0);
    window_->show();
    window_->raise();
    auto* fade = new QPropertyAnimation(window_, "windowOpacity", window_);
    fade->setDuration(160);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void MenuBarNoticePanel::hide() {
    if (!window_) return;
    QWidget* window = window_;
    // window_ is cleared before fading, so a show() during the fade-out builds a fresh window
    // instead of reusing one about to close.
    window_.clear();
    // Stop a fade-in still running so that it does not fight the fade-out.
    for (auto* animation : window->findChildren<QPropertyAnimation*>()) animation->stop();
    auto* fade = new QPropertyAnimation(window, "windowOpacity", window);
    fade->setDuration(220);
    fade->setEasingCurve(QEasingCurve::InCubic);
    // The fade starts from the current opacity, so hiding partway through a fade-in does not jump.
    fade->setStartValue(window->windowOpacity());
    fade->setEndValue(0.0);
    // The window closes when the fade ends, and WA_DeleteOnClose then deletes it.
    connect(fade, &QPropertyAnimation::finished, window, [window] { window->close(); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

double MenuBarNoticePanel::top(const Placement& placement, double height) {
    // From the bottom, the window's lower edge sits screenInsetHeight above the frame's bottom.
    // Otherwise its top sits that far below the frame's top.
    if (placement.fromBottom) return placement.visibleFrame.bottom() - NoticeAnchor::screenInsetHeight - height;
    return placement.visibleFrame.top() + NoticeAnchor::screenInsetHeight;
}

MenuBarNoticePanel::Placement MenuBarNoticePanel::placement(double width, bool pointingAtStatusItem,
                                                             std::optional<double> anchorMidX,
                                                             const QRectF& visibleFrame, bool fromBottom) {
    // The anchor only counts when pointing at the status item; otherwise the card takes the
    // default right-edge spot and no arrowX is set.
    const std::optional<double> anchor = pointingAtStatusItem ? anchorMidX : std::nullopt;
    // Height is passed as 0 because origin uses only the width; the vertical position comes later
    // from top().
    const QPointF origin = NoticeAnchor::origin(QSizeF(width, 0), anchor, visibleFrame);
    Placement result;
    result.x = origin.x();
    if (pointingAtStatusItem) result.arrowX = NoticeAnchor::arrowX(width, origin.x(), anchor, Tokens::noticeCorner);
    result.visibleFrame = visibleFrame;
    result.fromBottom = fromBottom;
    return result;
}

MenuBarNoticePanel::Placement MenuBarNoticePanel::placement(double width, bool pointingAtStatusItem,
                                                            const std::optional<QRect>& anchor) {
    // An empty rectangle counts as no anchor.
    const bool hasAnchor = anchor && !anchor->isEmpty();
    QScreen* screen = nullptr;
    // Screen choice falls back in turn: the anchor's screen, then the primary screen, then the
    // first listed screen. With none at all the frame is empty.
    if (hasAnchor) screen = QGuiApplication::screenAt(anchor->center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) {
        const auto screens = QGuiApplication::screens();
        if (!screens.isEmpty()) screen = screens.first();
    }
    const QRectF frame = screen ? QRectF(screen->availableGeometry()) : QRectF();
    std::optional<double> midX;
    if (hasAnchor) midX = QRectF(*anchor).center().x();
    // An anchor below the middle of its screen makes the window hang up from the bottom edge
    // instead of down from the top.
    const bool fromBottom = hasAnchor && screen && QRectF(*anchor).center().y() > QRectF(screen->geometry()).center().y();
    return placement(width, pointingAtStatusItem, midX, frame, fromBottom);
}

}  // namespace Parvelle
