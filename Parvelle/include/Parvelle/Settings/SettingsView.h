#pragma once
// The settings window: a strip of five tabs (General, Shortcut, Cleaning,
// Voice, Apps), each a symbol over its title, above the chosen tab's form, at
// one fixed size for every tab. It follows the desktop's colour scheme.
//
// SettingsWindow owns the window: nothing exists until it is first opened,
// and opening it again brings the same window to the front.

#include <array>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QStackedWidget;

namespace Parvelle {

class AppModel;
class AppExclusionSettings;
class CleaningSettings;
class GeneralSettings;
class GlobalShortcuts;
class ShortcutSettings;
class SettingsTabBar;
class VoiceSettings;

class SettingsView : public QWidget {
    Q_OBJECT
public:
    enum class Tab { general, shortcut, cleaning, voice, apps };
    static constexpr std::array<Tab, 5> tabs{Tab::general, Tab::shortcut, Tab::cleaning, Tab::voice, Tab::apps};

    // shortcuts may be null (the Shortcut tab then shows the shortcut without a recorder).
    SettingsView(AppModel& model, GlobalShortcuts* shortcuts, QWidget* parent = nullptr);

    static QString title(Tab tab);
    static QString symbol(Tab tab);

    Tab currentTab() const { return current_; }
    void showTab(Tab tab);
    QWidget* page(Tab tab) const;
    SettingsTabBar* tabBar() const { return bar_; }

    GeneralSettings* general() const { return general_; }
    ShortcutSettings* shortcut() const { return shortcut_; }
    CleaningSettings* cleaning() const { return cleaning_; }
    VoiceSettings* voice() const { return voice_; }
    AppExclusionSettings* apps() const { return apps_; }

private:
    Tab current_ = Tab::general;
    SettingsTabBar* bar_;
    QStackedWidget* stack_;
    GeneralSettings* general_;
    ShortcutSettings* shortcut_;
    CleaningSettings* cleaning_;
    VoiceSettings* voice_;
    AppExclusionSettings* apps_;
};

// The row of tab buttons; the chosen one sits on primarySoft.
class SettingsTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 58;

    explicit SettingsTabBar(QWidget* parent = nullptr);
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    QRect buttonRect(int index) const;

    QSize sizeHint() const override;

signals:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int current_ = 0;
    bool keyboardFocus_ = false;
};

class SettingsWindow : public QObject {
    Q_OBJECT
public:
    // The window's object name; the opening looks the window up by its ending.
    static inline const QString objectName = QStringLiteral("ParvelleSettings");

    SettingsWindow(AppModel& model, GlobalShortcuts* shortcuts, QObject* parent = nullptr);
    ~SettingsWindow() override;

    // Shows the window (built on first use) and, one turn of the event loop
    // later, raises and activates the window whose object name ends in "Settings".
    void open();
    // Null until the window is first opened.
    SettingsView* view() const { return view_; }

    // The first window of the list whose object name ends in "Settings"
    // (case-sensitive); none when no window matches.
    static QWidget* settingsWindow(const QList<QWidget*>& windows);

signals:
    // The window was built (the first opening).
    void created(Parvelle::SettingsView* view);

private:
    AppModel& model_;
    GlobalShortcuts* shortcuts_;
    QPointer<SettingsView> view_;
};

}  // namespace Parvelle
