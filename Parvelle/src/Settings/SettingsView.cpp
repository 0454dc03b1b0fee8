/*
 * Makes up the settings window: a painted tab bar above a stack of five pages, owned by
 * SettingsWindow, which creates the window on the first open and reuses it after that. showTab
 * uses a Tab's integer value as the index into both the bar and the stack. The pages are added in
 * the order general, shortcut, cleaning, voice, apps. The bar reports a click or an arrow key
 * through chosen, the view turns that into showTab, and showTab moves the bar and the stack
 * together.
 */
#include "Parvelle/Settings/SettingsView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "Parvelle/App/AppModel.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/Surfaces.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Design/WindowCentering.h"
#include "Parvelle/Settings/AppExclusionSettings.h"
#include "Parvelle/Settings/CleaningSettings.h"
#include "Parvelle/Settings/GeneralSettings.h"
#include "Parvelle/Settings/ShortcutSettings.h"
#include "Parvelle/Settings/VoiceSettings.h"
#include "Parvelle/Platform/WindowPresenting.h"

namespace Parvelle {

namespace {
// Every tab button is a fixed 78 by 46 cell; buttonRect places the cells side by side.
constexpr int kButtonWidth = 78;
constexpr int kButtonHeight = 46;
constexpr double kSymbolSide = 20;
}  // namespace

// --- tab bar ---

SettingsTabBar::SettingsTabBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsTabBar"));
    setFixedHeight(barHeight);
    setFocusPolicy(Qt::StrongFocus);
    setFont(Fonts::ui(Tokens::tSmall, QFont::Medium));
    // The bar's accessible name is the current tab's title, beginning with the first tab.
    setAccessibleName(SettingsView::title(SettingsView::tabs[0]));
}

void SettingsTabBar::setCurrentIndex(int index) {
    // Out-of-range and unchanged indices are ignored, so no repaint or name change happens for
    // them.
    if (index < 0 || index >= static_cast<int>(SettingsView::tabs.size()) || index == current_) return;
    current_ = index;
    setAccessibleName(SettingsView::title(SettingsView::tabs[static_cast<std::size_t>(index)]));
    update();
}

QRect SettingsTabBar::buttonRect(int index) const {
    const int count = static_cast<int>(SettingsView::tabs.size());
    // Centres the buttons as a group. With five tabs in a bar 500 wide, left is (500 - 390) / 2 =
    // 55, and button 2 starts at 55 + 156 = 211.
    const int left = (width() - count * kButtonWidth) / 2;
    return QRect(left + index * kButtonWidth, (barHeight - kButtonHeight) / 2, kButtonWidth, kButtonHeight);
}

QSize SettingsTabBar::sizeHint() const {
    // Exactly wide enough for all the buttons, with no margin.
    return {static_cast<int>(SettingsView::tabs.size()) * kButtonWidth, barHeight};
}

void SettingsTabBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = Theme::palette(this);
    p.fillRect(rect(), palette.paper2);
    p.fillRect(QRect(0, height() - 1, width(), 1), palette.line);
    p.setFont(font());
    for (int i = 0; i < static_cast<int>(SettingsView::tabs.size()); ++i) {
        const SettingsView::Tab tab = SettingsView::tabs[static_cast<std::size_t>(i)];
        // Each button is inset 3 px on both sides so neighbouring highlights never touch.
        const QRectF r(buttonRect(i).adjusted(3, 0, -3, 0));
        const bool chosen = i == current_;
        if (chosen) paintRoundedPanel(p, r, Tokens::rSm, palette.primarySoft, QColor());
        const QColor ink = chosen ? palette.primaryInk : palette.ink2;
        // The 20 px symbol is centred 5 px below the top; the title starts 26 px down, just under
        // it.
        Symbols::paint(p, SettingsView::symbol(tab),
                       QRectF(r.center().x() - kSymbolSide / 2, r.top() + 5, kSymbolSide, kSymbolSide), ink);
        p.setPen(ink);
        p.drawText(QRectF(r.left(), r.top() + 26, r.width(), r.height() - 28), Qt::AlignHCenter | Qt::AlignTop,
                   SettingsView::title(tab));
        // The focus ring goes only around the chosen tab, and only while keyboardFocus_ is set.
        if (chosen && keyboardFocus_) {
            p.setPen(QPen(palette.focus, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), Tokens::rSm - 1, Tokens::rSm - 1);
        }
    }
}

void SettingsTabBar::focusInEvent(QFocusEvent* event) {
    // The ring shows only when the keyboard brought the focus here.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void SettingsTabBar::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    update();
    QWidget::focusOutEvent(event);
}

void SettingsTabBar::mousePressEvent(QMouseEvent* event) {
    for (int i = 0; i < static_cast<int>(SettingsView::tabs.size()); ++i) {
        // A press on any button other than the current one selects it and emits chosen. A press on
        // the current button does nothing, and a press between buttons goes to QWidget.
        if (buttonRect(i).contains(event->position().toPoint())) {
            if (i != current_) {
                setCurrentIndex(i);
                emit chosen(i);
            }
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void SettingsTabBar::keyPressEvent(QKeyEvent* event) {
    // Only Left and Right move, one tab at a time, with no wrap at the ends. Other keys, and a
    // step past either end, go to QWidget.
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    const int next = current_ + step;
    if (step == 0 || next < 0 || next >= static_cast<int>(SettingsView::tabs.size()))
        return QWidget::keyPressEvent(event);
    setCurrentIndex(next);
    emit chosen(next);
}

// --- view ---

QString SettingsView::title(Tab tab) {
    switch (tab) {
    case Tab::general: return AppStrings::Settings::generalTab;
    case Tab::shortcut: return AppStrings::Settings::shortcutTab;
    case Tab::cleaning: return AppStrings::Settings::cleaningTab;
    case Tab::voice: return AppStrings::Voice::settingsTab;
    case Tab::apps: return AppStrings::Settings::appsTab;
    }
    // Reached only for a value outside the enum's five cases.
    return {};
}

QString SettingsView::symbol(Tab tab) {
    switch (tab) {
    case Tab::general: return QStringLiteral("gearshape");
    case Tab::shortcut: return QStringLiteral("keyboard");
    case Tab::cleaning: return QStringLiteral("wand.and.sparkles");
    case Tab::voice: return QStringLiteral("text.bubble");
    case Tab::apps: return QStringLiteral("app.badge");
    }
    return {};
}

SettingsView::SettingsView(AppModel& model, GlobalShortcuts* shortcuts, QWidget* parent) : QWidget(parent) {
    setWindowTitle(AppStrings::Settings::windowTitle);
    // One size for every tab: the window never resizes from tab to tab.
    setFixedSize(static_cast<int>(Tokens::settingsWidth), static_cast<int>(Tokens::settingsHeight));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new SettingsTabBar;
    column->addWidget(bar_);
    stack_ = new QStackedWidget;
    // Stretch factor 1 gives the stack all the height below the fixed-height bar.
    column->addWidget(stack_, 1);

    general_ = new GeneralSettings(model);
    shortcut_ = new ShortcutSettings(model, shortcuts);
    cleaning_ = new CleaningSettings(model);
    voice_ = new VoiceSettings(model);
    apps_ = new AppExclusionSettings(model);
    // Must follow the order of the Tab values, since showTab and page use a Tab's number as the
    // stack index.
    for (QWidget* page : {static_cast<QWidget*>(general_), static_cast<QWidget*>(shortcut_),
                          static_cast<QWidget*>(cleaning_), static_cast<QWidget*>(voice_),
                          static_cast<QWidget*>(apps_)})
        stack_->addWidget(page);
    connect(bar_, &SettingsTabBar::chosen, this,
            [this](int index) { showTab(tabs[static_cast<std::size_t>(index)]); });
}

void SettingsView::showTab(Tab tab) {
    current_ = tab;
    const int index = static_cast<int>(tab);
    bar_->setCurrentIndex(index);
    stack_->setCurrentIndex(index);
}

// Returns the stack's page at the Tab's number, that is, the page added in that position.
QWidget* SettingsView::page(Tab tab) const { return stack_->widget(static_cast<int>(tab)); }

// --- window ---

SettingsWindow::SettingsWindow(AppModel& model, GlobalShortcuts* shortcuts, QObject* parent)
    : QObject(parent), model_(model), shortcuts_(shortcuts) {}

// The view is created here without a parent, so this object deletes it.
SettingsWindow::~SettingsWindow() { delete view_; }

// Returns the first top-level widget whose object name ends in "Settings" (case-sensitive), or
// nullptr when none does.
QWidget* SettingsWindow::settingsWindow(const QList<QWidget*>& windows) {
    for (QWidget* window : windows)
        if (window && window->objectName().endsWith(QStringLiteral("Settings"), Qt::CaseSensitive)) return window;
    return nullptr;
}

void SettingsWindow::open() {
    // Built only once; later opens show the same view, which keeps its current tab.
    if (!view_) {
        view_ = new SettingsView(model_, shortcuts_);
        view_->setObjectName(objectName);
        // A window of one fixed size: nothing to maximise.
        view_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        Theme::followSystem(view_);
        WindowCentering::center(view_);
        // created is emitted only on that first construction.
        emit created(view_);
    }
    view_->show();
    // A turn of the event loop later, once the window is mapped, it comes to
    // the front ahead of other applications' windows.
    QTimer::singleShot(0, this, [] {
        // The lambda captures nothing; it looks the window up among the top-level widgets and does
        // nothing if none matches.
        if (QWidget* window = settingsWindow(QApplication::topLevelWidgets())) presentWindow(window);
    });
}

}  // namespace Parvelle
