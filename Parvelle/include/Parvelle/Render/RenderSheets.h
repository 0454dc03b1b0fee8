#pragma once
// Views that exist only for the design renders: a continue-notice card on a
// plain backdrop, the tray mark with each of its badges on a light and a dark
// strip, and a view held in a fixed frame. Each call builds a new widget
// without a parent; the caller owns it.

#include <optional>

#include <QWidget>

#include "Parvelle/Design/MenuBarBadge.h"
#include "Parvelle/Design/Palette.h"

namespace Parvelle {
class AppModel;
}

namespace Parvelle::DesignRenders {

// The card (ownership passes) with 20 points on every side, on the paper2 of
// the scheme's palette: the card's size plus 40 each way.
QWidget* noticeSheet(QWidget* card, ColorScheme scheme);

// "Menu bar icon" over two strips (light, then dark) showing the tray mark
// with each badge and its label; 360 points wide, on the scheme's paper. The
// strips look the same in both schemes.
QWidget* menuBarSheet(ColorScheme scheme);

// The badges of the sheet in order, and their labels.
inline constexpr std::array<MenuBarBadge, 2> sheetBadges{MenuBarBadge::none, MenuBarBadge::setupUnfinished};
QString sheetLabel(MenuBarBadge badge);

// The Cleaning tab of the settings, outside the window, on the model given:
// its panel shows the model's clean options and writes the model's preferences.
QWidget* cleaningTabStandIn(AppModel& model);
// The Updates section of the General tab alone on a settings form, showing
// and driving the model's updater.
QWidget* updatesSectionStandIn(AppModel& model);

// Holds the view (ownership passes) in a frame of the given width and height;
// a side that is not given follows the view (its ideal width, its height for
// the width). The view takes the frame's size within its own limits and sits
// centred in it.
class RenderFrame : public QWidget {
    Q_OBJECT
public:
    RenderFrame(QWidget* view, std::optional<int> width, std::optional<int> height, QWidget* parent = nullptr);

    QWidget* view() const { return view_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return !height_; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize viewSize(QSize frame) const;
    QWidget* view_;
    std::optional<int> width_;
    std::optional<int> height_;
};

}  // namespace Parvelle::DesignRenders
