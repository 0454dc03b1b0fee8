/*
 * Writes snapshots of the running app's state and of where its controls sit on screen into files
 * named by environment variables, so an outside test can read what the app shows and where to
 * click. Each report function returns at once when its variable is empty. Otherwise it starts a
 * timer owned by the app that rebuilds the whole text every 100 ms and swaps it into the file
 * through a ".part" file. Rectangle lines read "name x y width height" in global screen
 * coordinates, and the other lines read "key value". adjustPlatform differs: it only overrides the
 * physical memory figure, once.
 */
#include "App/TestHooks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRegion>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>


#include "Parvelle/App/MenuBarLabel.h"
#include "Parvelle/App/ParvelleApp.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Onboarding/OnboardingWindowController.h"
#include "Parvelle/Onboarding/TryoutCoordinator.h"
#include "Parvelle/App/PopoverController.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/MenuBar/PopoverView.h"
#include "Parvelle/MenuBar/ClipboardOnlyNotice.h"
#include "Parvelle/MenuBar/PasteBox.h"
#include "Parvelle/MenuBar/CleanOptionsPanel.h"
#include "Parvelle/MenuBar/VoiceSection.h"
#include "Parvelle/Design/SegmentedPicker.h"
#include "Parvelle/Settings/AppExclusionSettings.h"
#include "Parvelle/Settings/CleaningSettings.h"
#include "Parvelle/Settings/SettingsView.h"
#include "Parvelle/Settings/ShortcutSettings.h"
#include "Parvelle/Shortcuts/ShortcutRecorder.h"
#include "Parvelle/Voice/VoiceCoordinator.h"
#include "Parvelle/Voice/VoiceOpenPanel.h"
#include "Parvelle/Voice/VoiceView.h"
#include "Parvelle/Voice/VoiceWindowController.h"

namespace Parvelle::TestHooks {

namespace {

// "name x y width height" of a rectangle on screen.
QByteArray rectLine(const QByteArray& name, const QRect& r) {
    // For example, name "quit" and a rectangle at (10, 20) sized 30 by 40 give "quit 10 20 30
    // 40\n".
    return name + " " + QByteArray::number(r.x()) + " " + QByteArray::number(r.y()) + " " +
           QByteArray::number(r.width()) + " " + QByteArray::number(r.height()) + "\n";
}

// The line of the part of a widget (or of an area of it) on screen, as far as
// a scroll view shows it; nothing while it is hidden or scrolled out of sight.
QByteArray placeLine(const QByteArray& name, const QWidget* widget, std::optional<QRect> area = std::nullopt) {
    if (!widget || !widget->isVisible()) return {};
    // The area (the whole widget by default) is cut to the bounding box of the visible region; a
    // 100x30 button whose top 10 pixels are clipped by a scroll view gives a 100x20 rectangle
    // starting 10 pixels down.
    const QRect shown = area.value_or(widget->rect()) & widget->visibleRegion().boundingRect();
    if (shown.isEmpty()) return {};
    // Only the top-left corner is mapped to the screen, and the size is kept; an empty result
    // writes no line, so the key is simply absent from the report.
    return rectLine(name, QRect(widget->mapToGlobal(shown.topLeft()), shown.size()));
}

// Replaces the file's content at once, so a reader never sees half of it.
void rewrite(const QString& path, const QByteArray& text) {
    QFile file(path + QStringLiteral(".part"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(text);
        file.close();
        // QFile::rename does not replace an existing file, so the old one is removed first; if the
        // ".part" file cannot be opened, the previous content stays.
        QFile::remove(path);
        file.rename(path);
    }
}

// Runs the report every 100 ms while the app runs.
void every100ms(ParvelleApp& app, std::function<void()> report) {
    // The timer is a child of the app, so it runs until the app is destroyed and is never stopped;
    // each call adds one more timer.
    auto* timer = new QTimer(&app);
    QObject::connect(timer, &QTimer::timeout, &app, std::move(report));
    timer->start(100);
}

// The Voice window's page and controls, and the open panel while it is up.
QByteArray voiceWindowLines(ParvelleApp& app) {
    QByteArray text;
    VoiceView* window = app.voiceWindow().window();
    // An empty result while the window is not built, is hidden, or has no page lets callers append
    // without checking.
    if (!window || !window->isVisible() || !window->page()) return text;
    text += "windowPage " + window->page()->objectName().toUtf8() + "\n";
    if (auto* picker = window->findChild<SegmentedPicker*>()) {
        text += "windowSource " + QByteArray::number(picker->currentIndex()) + "\n";
        for (int i = 0; i < picker->titles().size(); ++i) {
            // segmentRect is in the picker's own coordinates; shifting it by the picker's screen
            // origin gives screen coordinates, unclipped, unlike placeLine.
            const QRect r = picker->segmentRect(i).translated(picker->mapToGlobal(QPoint(0, 0)));
            text += rectLine("window.segment" + QByteArray::number(i), r);
        }
    }
    for (const char* name : {"chooseButton", "senderPicker", "draftBox", "rewriteButton", "copyButton", "checkList"})
        text += placeLine((QByteArray("window.") + name).constData(), window->findChild<QWidget*>(QString::fromLatin1(name)));
    for (auto* button : window->findChildren<ParvelleButton*>())
        if (button->text() == AppStrings::Voice::pickUserConfirm && button->isEnabled()) text += placeLine("window.importButton", button);
    // This applies only while the sender drop-down list is open: the first row's rectangle is
    // mapped from the list's viewport to the screen.
    if (auto* combo = window->findChild<QComboBox*>(QStringLiteral("senderPicker")); combo && combo->view()->isVisible()) {
        QWidget* viewport = combo->view()->viewport();
        const QRect r = combo->view()->visualRect(combo->model()->index(0, 0));
        text += rectLine("window.senderItem0", QRect(viewport->mapToGlobal(r.topLeft()), r.size()));
    }
    // Open panels are top-level widgets, not children of the window, so every top-level widget is
    // scanned; each visible panel adds its rectangle and its folder in file-system encoding.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* panel = qobject_cast<VoiceOpenPanel*>(top);
        if (!panel || !panel->isVisible()) continue;
        text += placeLine("openPanel", top);
        text += "openPanelFolder " + QFile::encodeName(panel->directory().absolutePath()) + "\n";
    }
    // Where typing goes: the nearest named widget around the keyboard focus.
    for (QWidget* focus = QApplication::focusWidget(); focus; focus = focus->parentWidget()) {
        // The walk starts at the focused widget itself and stops at the first widget with a name;
        // there is no line when nothing has focus or no widget up the chain has a name.
        if (focus->objectName().isEmpty()) continue;
        text += "focus " + focus->objectName().toUtf8() + "\n";
        break;
    }
    return text;
}

}  // namespace

void adjustPlatform(ParvelleApp::Platform& platform) {
    bool ok = false;
    // Only a value that parses as an unsigned number counts; for example "8589934592" sets 8 GiB,
    // while an unset or non-numeric variable leaves the platform as it is.
    const qulonglong memory = qEnvironmentVariable("PARVELLE_TEST_PHYSICAL_MEMORY").toULongLong(&ok);
    if (ok) platform.physicalMemory = memory;
}

void reportVoice(ParvelleApp& app) {
    const QString path = qEnvironmentVariable("PARVELLE_TEST_VOICE_FILE");
    if (path.isEmpty()) return;
    // The path is captured by value and the app by reference; the timer is the app's child, so the
    // app outlives every call.
    every100ms(app, [&app, path] {
        QByteArray text = "state " + QByteArray(app.model().voice().state().caseName().data()) + "\n";
        // The popover as it stands: a report never builds it.
        const auto* section = app.popover().isBuilt() ? app.popover().view()->findChild<VoiceSection*>() : nullptr;
        if (section) {
            text += placeLine("voiceRow", section->voiceRow());
            text += placeLine("clipboardRow", section->clipboardRow());
            text += placeLine("copyButton", section->copyButton());
            // The copy title is written only while the button is visible.
            if (section->copyButton()->isVisible()) text += "copyTitle " + section->copyButton()->text().toUtf8() + "\n";
        }
        text += voiceWindowLines(app);
        rewrite(path, text);
    });
}

void reportOnboarding(ParvelleApp& app) {
    const QString path = qEnvironmentVariable("PARVELLE_TEST_ONBOARDING_FILE");
    if (path.isEmpty()) return;
    every100ms(app, [&app, path] {
        OnboardingWindowController& controller = app.model().onboardingWindow();
        const OnboardingView* view = controller.view();
        // The page, rectangle and title lines need a view, a window and that window being visible.
        const bool open = view && controller.window() && controller.window()->isVisible();
        QByteArray text = QByteArray("window ") + (open ? "1" : "0") + "\n";
        if (open) {
            text += "page " + QByteArray::number(view->page()) + "\n";
            text += placeLine("rail2", view->railRow(2));
            text += placeLine("primary", view->primaryButton());
            text += "primaryTitle " + view->primaryButton()->text().toUtf8() + "\n";
            if (const QWidget* page = view->currentPage()) {
                for (const char* name : {"copySample", "pasteTargetEditor"})
                    text += placeLine(name, page->findChild<QWidget*>(QString::fromLatin1(name)));
            }
        }
        // The verdict line appears only while a try-out exists; a verdict with no headline writes
        // the key with an empty value.
        if (const TryoutCoordinator* tryout = app.model().tryout())
            text += "verdict " + AppStrings::Tryout::headline(tryout->verdict()).value_or(QString()).toUtf8() + "\n";
        // The badge the tray mark shows.
        const MenuBarBadge badge = app.label() ? app.label()->badge() : app.model().menuBarBadge();
        // The text is built from rawValue's data and explicit size rather than relying on a
        // terminator.
        text += "badge " + QByteArray(rawValue(badge).data(), static_cast<qsizetype>(rawValue(badge).size())) + "\n";
        rewrite(path, text);
    });
}

void reportSettings(ParvelleApp& app) {
    const QString path = qEnvironmentVariable("PARVELLE_TEST_SETTINGS_FILE");
    if (path.isEmpty()) return;
    every100ms(app, [&app, path] {
        // The shortcut line is always written, even when no window is open.
        QByteArray text = "shortcut " + app.shortcuts().description(GlobalShortcuts::cleanSelection).toUtf8() + "\n";
        if (app.popover().isBuilt()) text += placeLine("gear", app.popover().view()->footer()->settingsButton());
        const SettingsView* settings = app.settingsWindow().view();
        if (settings && settings->isVisible()) {
            // Each tab gets one line, its button's area within the tab bar, keyed by "tab." plus
            // its title.
            for (SettingsView::Tab tab : SettingsView::tabs)
                text += placeLine("tab." + SettingsView::title(tab).toUtf8(), settings->tabBar(),
                                  settings->tabBar()->buttonRect(static_cast<int>(tab)));
            // The level picker's segments and the chosen one.
            const CleanOptionsPanel* panel = settings->cleaning()->panel();
            for (const QString& title : panel->segmentTitles())
                text += placeLine("level." + title.toUtf8(), panel->picker(), panel->segmentRect(title));
            text += "level " + panel->selectedSegment().toUtf8() + "\n";
            // The switch, while it is scrolled into view.
            const QAbstractButton* punct = panel->toggle(CleanOptionKey::punct);
            // The switch counts only when it is wholly in view, with its entire rectangle inside
            // the visible region, not merely partly as placeLine allows.
            if (punct->visibleRegion().contains(punct->rect())) text += placeLine("switch.punct", punct);
            // The "on punct" line appears only while the switch is checked, so its absence means
            // off.
            if (punct->isChecked()) text += "on punct\n";
            // The Apps tab: its field and button as far as they are in view, the last name listed, the scroll.
            if (const AppExclusionSettings* apps = settings->apps(); apps && apps->isVisible()) {
                text += placeLine("apps.field", apps->field());
                text += placeLine("apps.add", apps->addButton());
                text += "appsScroll " + QByteArray::number(apps->verticalScrollBar()->value()) + "\n";
                // The check for an empty list keeps back() from running on an empty list.
                if (!apps->shownIdentifiers().isEmpty()) text += "appsLast " + apps->shownIdentifiers().back().toUtf8() + "\n";
            }
            if (const ShortcutRecorder* recorder = settings->shortcut()->recorder()) {
                text += placeLine("recorder", recorder);
                text += QByteArray("recording ") + (recorder->isRecording() ? "1" : "0") + "\n";
            }
        }
        rewrite(path, text);
    });
}

void reportPopover(ParvelleApp& app) {
    const QString path = qEnvironmentVariable("PARVELLE_TEST_POPOVER_FILE");
    if (path.isEmpty()) return;
    every100ms(app, [&app, path] {
        QByteArray text;
        // When the popover is not built, an empty file is still written, so stale rectangles do
        // not linger.
        if (app.popover().isBuilt()) {
            const PopoverView* popover = app.popover().view();
            // The viewport, the area where the text goes, is reported rather than the editor's
            // frame.
            if (const auto* editor = popover->findChild<PasteTextEditor*>()) text += placeLine("pasteBox", editor->viewport());
            text += placeLine("quit", popover->footer()->quitButton());
        }
        rewrite(path, text);
    });
}

void reportWindows(ParvelleApp& app) {
    const QString path = qEnvironmentVariable("PARVELLE_TEST_WINDOWS_FILE");
    if (path.isEmpty()) return;
    every100ms(app, [&app, path] {
        const PopoverView* popover = app.popover().view();
        QByteArray text = placeLine("gear", popover->footer()->settingsButton());
        // Rows are looked up by object name; a row that is absent writes no line.
        text += placeLine("filesRow", popover->findChild<QWidget*>(QStringLiteral("filesRow")));
        text += placeLine("finishSetupRow", popover->findChild<QWidget*>(QStringLiteral("finishSetupRow")));
        if (const auto* section = popover->findChild<VoiceSection*>()) text += placeLine("voiceRow", section->voiceRow());
        rewrite(path, text);
    });
}

}  // namespace Parvelle::TestHooks
