#pragma once
// The app as it runs, for the benchmarks of the hotkey path: the application
// model on the system clipboard with the popover's controller, the clipboard
// route of the hotkey (no synthesised keys, no waits; with trust, the
// snapshot taken for a synthesised copy that finds nothing), text with findings.

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

#include "Parvelle/App/AppModel.h"
#include "Parvelle/App/PopoverController.h"
#include "Parvelle/Cleaning/EngineCleaner.h"
#include "Parvelle/Platform/ClipboardPasteboard.h"
#include "Parvelle/Platform/fake/FakeKeySynthesizer.h"

namespace AppBench {

struct RunningApp {
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    Parvelle::PreferencesStore store{&settings, dir.filePath(QStringLiteral("preferences.json"))};
    Parvelle::ClipboardPasteboard pasteboard{QGuiApplication::clipboard()};
    Parvelle::AccessibilityService accessibility;
    Parvelle::NoKeySynthesizer keys;
    Parvelle::FakeFrontmostApplication frontmost;
    Parvelle::FakeScreenLock screenLock;
    std::unique_ptr<Parvelle::AppModel> model;
    std::unique_ptr<Parvelle::PopoverController> popover;

    // Trusted: the hotkey first snapshots the clipboard for a synthesised copy (that finds nothing).
    explicit RunningApp(bool trusted = false) : accessibility(trusted) {
        Parvelle::AppModel::Services services;
        services.preferencesStore = &store;
        services.cleaner = Parvelle::TextCleanerFactory::live();
        services.accessibility = &accessibility;
        services.pasteboard = &pasteboard;
        services.keys = &keys;
        services.frontmost = &frontmost;
        services.screenLock = &screenLock;
        model = std::make_unique<Parvelle::AppModel>(std::move(services));
        model->updatePreferences([](Parvelle::Preferences& p) { p.options = Parvelle::CleanOptions::max(); });
        popover = std::make_unique<Parvelle::PopoverController>(*model, nullptr);
    }
};

// Prose with a zero-width space, a no-break space and a Cyrillic look-alike in every sentence.
inline QByteArray sampleText(std::size_t bytes) {
    const QByteArray unit = QStringLiteral("The qu\u200Bick brown fox\u00A0jumps over the lazy d\u043Eg. ").toUtf8();
    QByteArray text;
    text.reserve(static_cast<qsizetype>(bytes + static_cast<std::size_t>(unit.size())));
    while (static_cast<std::size_t>(text.size()) < bytes) text += unit;
    return text;
}

// Another application's copy (as far as the app can tell: a new clipboard owner).
inline void putOnClipboard(const QByteArray& text) {
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/plain"), text);
    QGuiApplication::clipboard()->setMimeData(mime);
    QCoreApplication::processEvents();
}

// Runs everything the main thread has been given to do until nothing is left.
inline void drain() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

}  // namespace AppBench
