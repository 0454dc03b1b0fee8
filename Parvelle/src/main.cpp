// Parvelle: a tray utility that cleans hidden characters and look-alikes out of
// the selection or the clipboard on a global hotkey, and out of every copy.
#include <QApplication>
#include <QFile>
#include <cstdio>

#include "Parvelle/App/ParvelleApp.h"
#include "Parvelle/App/PopoverController.h"
#include "Parvelle/App/SingleInstance.h"
#include "Parvelle/Batch/DocumentWorkers.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/MenuBar/PopoverView.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Platform/GraphicalSession.h"
#include "Parvelle/Render/DesignRenders.h"
#include "App/TestHooks.h"

namespace {

int run(int argc, char** argv) {
    // The design renders need no display: they run offscreen and end the process.
    if (const auto renders = Parvelle::DesignRenders::requestedOutputDirectory(argc, argv))
        Parvelle::DesignRenders::runAndExit(argv[0], *renders);

    if (!Parvelle::GraphicalSession::available(argc, argv)) {
        std::fprintf(stderr, "%s\n", qPrintable(Parvelle::AppStrings::Launch::noGraphicalSession));
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Parvelle"));
    QApplication::setApplicationName(QStringLiteral("Parvelle"));
    QApplication::setDesktopFileName(QStringLiteral("parvelle"));
    QApplication::setApplicationVersion(QStringLiteral(PARVELLE_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);

    // One copy per user: a second launch shows the first one's popover and ends.
    Parvelle::SingleInstance instance;
    if (!instance.claim()) return 0;

    Parvelle::SystemAppearance::followDesktop();
    auto platform = Parvelle::ParvelleApp::Platform::production();
    platform->instance = &instance;
    Parvelle::TestHooks::adjustPlatform(*platform);
    Parvelle::ParvelleApp app(std::move(platform));
    QObject::connect(&instance, &Parvelle::SingleInstance::activationRequested, &app,
                     &Parvelle::ParvelleApp::showPopover);

    // For the end-to-end tests: the text of the popover's status line, written
    // to a file at each change.
    const QString statusFile = qEnvironmentVariable("PARVELLE_TEST_STATUS_FILE");
    if (!statusFile.isEmpty()) {
        QObject::connect(&app.model(), &Parvelle::AppModel::statusChanged, &app, [&app, statusFile] {
            QFile file(statusFile);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(app.model().status().value_or(QString()).toUtf8());
        });
    }

    Parvelle::TestHooks::reportVoice(app);
    Parvelle::TestHooks::reportOnboarding(app);
    Parvelle::TestHooks::reportSettings(app);
    Parvelle::TestHooks::reportWindows(app);
    Parvelle::TestHooks::reportPopover(app);

    app.start();
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    // Quit never waits for a document being read or cleaned (see DocumentWorkers).
    return Parvelle::DocumentWorkers::endProcess(run(argc, argv));
}
