#pragma once
// The card under the tray icon that tells a user who left setup unfinished
// where the app went (or that Accessibility is now on) and asks them to click
// the icon: the notice value, its center, the presenter interface, the panel
// that shows it and its view.

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QRect>
#include <QString>
#include <QWidget>

#include "Parvelle/MenuBar/MenuBarNoticeCenter.h"
#include "Parvelle/Support/RawEnum.h"

namespace Parvelle {

struct ContinueNotice {
    enum class Reason { closedMidSetup, permissionGrantedWhileClosed };

    Reason reason = Reason::closedMidSetup;
    QString title;
    QString message;

    // The title and message of the reason.
    explicit ContinueNotice(Reason reason);

    bool operator==(const ContinueNotice&) const = default;
};

template <> struct RawEnumTable<ContinueNotice::Reason> {
    static constexpr std::array<std::pair<ContinueNotice::Reason, std::string_view>, 2> cases{{
        {ContinueNotice::Reason::closedMidSetup, "closedMidSetup"},
        {ContinueNotice::Reason::permissionGrantedWhileClosed, "permissionGrantedWhileClosed"},
    }};
};

class ContinueNoticePresenting {
public:
    virtual ~ContinueNoticePresenting() = default;
    virtual void show(const ContinueNotice& notice) = 0;
    // Must accept being called with nothing on screen.
    virtual void hide() = 0;
};

// The one continue-notice center of the process; the app model owns it.
class ContinueNoticeCenter : public QObject {
    Q_OBJECT
public:
    using Presentation = MenuBarNoticeCenter<ContinueNotice>::Presentation;

    // The presenter is kept (shared) for the life of the center; a null
    // schedule means the main-thread scheduler of the notices.
    ContinueNoticeCenter(std::shared_ptr<ContinueNoticePresenting> presenter,
                         double visibleDuration = MenuBarNotices::visibleDuration,
                         MenuBarNoticeCenter<ContinueNotice>::Schedule schedule = {}, QObject* parent = nullptr);

    Presentation announce(ContinueNotice::Reason reason);
    void dismiss();
    bool isShowing() const { return center_.isShowing(); }
    const MenuBarNoticeCenter<ContinueNotice>& center() const { return center_; }

private:
    std::shared_ptr<ContinueNoticePresenting> presenter_;
    MenuBarNoticeCenter<ContinueNotice> center_;
};

// The card's content: the outline mark and the two lines of the notice.
class ContinueNoticeView : public MenuBarNoticeCard {
    Q_OBJECT
public:
    ContinueNoticeView(const ContinueNotice& notice, std::optional<double> arrowX, QWidget* parent = nullptr,
                       bool arrowBelow = false);
    const ContinueNotice& notice() const { return notice_; }

private:
    ContinueNotice notice_;
};

// Shows the notice in a panel under the tray icon. The icon's geometry comes
// from the anchor provider (the tray icon's geometry, when the tray gives one).
class ContinueNoticePanel : public QObject, public ContinueNoticePresenting {
    Q_OBJECT
public:
    using AnchorProvider = std::function<std::optional<QRect>()>;

    explicit ContinueNoticePanel(QObject* parent = nullptr);
    void setAnchorProvider(AnchorProvider provider) { anchor_ = std::move(provider); }

    void show(const ContinueNotice& notice) override;
    void hide() override;

    MenuBarNoticePanel& panel() { return panel_; }
    // The view that is up, or null.
    ContinueNoticeView* view() const;

private:
    MenuBarNoticePanel panel_;
    AnchorProvider anchor_;
};

}  // namespace Parvelle
