#pragma once
// Hosts the popover for the running app: keeps the view in step with the
// application model, turns its buttons into model actions, and shows it as a
// frameless popup under the tray icon (at the pointer when the tray gives no
// geometry) or, without a tray, as an ordinary window.
//
// The view follows the model through updates: each piece of the view has one
// update, marked due by the model signals it depends on. Due updates run once
// per turn of the event loop, however many signals fired (a clean emits
// several), and only while the popover is shown: a hidden popover runs the
// updates that fell due when it is shown next. Rows added later register
// their own update the same way (addUpdate, then markDueOn per signal).
//
// The view itself is built the first time it is asked for (shown, or view()),
// not with the controller: an app that is only started never lays it out.

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <vector>

namespace Parvelle {

class AppModel;
class GlobalShortcuts;
class HabitsDisclosure;
class PopoverView;

class PopoverController : public QObject {
    Q_OBJECT
public:
    // shortcuts may be null (no hotkey badge).
    PopoverController(AppModel& model, GlobalShortcuts* shortcuts, QObject* parent = nullptr);
    ~PopoverController() override;

    // The view, built on the first call.
    PopoverView* view();
    HabitsDisclosure* habits();
    bool isBuilt() const { return m_view != nullptr; }
    // Hides the popover when it is open (builds nothing).
    void hide();

    // Popup (under the tray) or ordinary window (no tray on this desktop).
    void setPopupMode(bool popup);
    bool isPopupMode() const { return m_popup; }

    // Shows the popup under the anchor (the tray icon); an empty anchor places it at the pointer.
    void showUnder(const QRect& anchor);
    // Opens as a window, or raises it.
    void showWindow();
    // Shows or hides the popup under the anchor.
    void toggleUnder(const QRect& anchor);

    // Where a popup of the size goes: centred under the anchor (above it when
    // the anchor sits in the lower half of the screen), kept inside the screen.
    static QPoint placement(const QRect& anchor, const QSize& size, const QRect& screen);
    // Centred on the pointer's x, just below it, kept inside the screen.
    static QPoint placementAtPointer(const QPoint& pointer, const QSize& size, const QRect& screen);

    // A piece of the view kept in step with the model. It runs once before
    // the popover is first shown and then whenever it was marked due.
    using UpdateId = int;
    UpdateId addUpdate(std::function<void()> update);
    // Marks the update due: it runs at the end of this turn of the event loop
    // while the popover is shown, else when it is shown next.
    void markDue(UpdateId update);
    template <typename Sender, typename Signal>
    void markDueOn(const Sender* sender, Signal signal, UpdateId update) {
        connect(sender, signal, this, [this, update] { markDue(update); });
    }
    // How many updates are waiting to run.
    int dueCount() const;

    // Runs every update now, shown or not (tests, renders).
    void sync();

    // For the design renders: every section at full height, the paste box as still text.
    void setDesignRender(bool designRender);

signals:
    void quitRequested();
    // The footer's gear: the settings window is to open.
    void settingsRequested();

private:
    // Builds the view and brings it up to date with the model.
    void build();
    void applyWindowFlags();
    void installVoiceSection();
    void addModelUpdates();
    // Runs the due updates when the popover is shown (the turn's end).
    void flushIfShown();
    // Runs the due updates, in the order they were added.
    void flush();

    struct Update {
        std::function<void()> run;
        bool due = true;
    };

    AppModel& m_model;
    GlobalShortcuts* m_shortcuts;
    PopoverView* m_view = nullptr;
    HabitsDisclosure* m_habits = nullptr;
    bool m_popup = true;
    std::vector<Update> m_updates;
    bool m_flushQueued = false;
};

}  // namespace Parvelle
