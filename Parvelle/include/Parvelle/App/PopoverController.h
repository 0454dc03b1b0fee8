#pragma once
// Hosts the popover for the running app: keeps the view in step with the
// application model, turns its buttons into model actions, and shows it as a
// frameless popup under the tray icon (at the pointer when the tray gives no
// geometry) or, without a tray, as an ordinary window.

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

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

    PopoverView* view() const { return m_view; }
    HabitsDisclosure* habits() const { return m_habits; }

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

    // Brings the view in line with the model (also done on every model change).
    void sync();

    // For the design renders: every section at full height, the paste box as still text.
    void setDesignRender(bool designRender);

signals:
    void quitRequested();
    // The footer's gear: the settings window is to open.
    void settingsRequested();

private:
    void applyWindowFlags();
    void installVoiceSection();

    AppModel& m_model;
    GlobalShortcuts* m_shortcuts;
    PopoverView* m_view;
    HabitsDisclosure* m_habits;
    bool m_popup = true;
};

}  // namespace Parvelle
