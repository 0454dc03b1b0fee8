#pragma once
// Tests that need Qt's event loop, clipboard or widgets share one application
// object, created on first use (the offscreen platform unless a test asks
// for X11 with QT_QPA_PLATFORM already set).

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <functional>

namespace ParvelleTest {

inline QApplication* app() {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "Parvelle_tests";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
        new QApplication(argc, argv);
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

// Runs the event loop until the condition holds or the time passes.
inline bool waitUntil(const std::function<bool()>& condition, int milliseconds = 2000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Where renders are saved: $PARVELLE_RENDER_DIR, else the named folder in the
// temporary folder; made when missing.
inline QString renderDirectory(const QString& fallbackName) {
    QString dir = qEnvironmentVariable("PARVELLE_RENDER_DIR");
    if (dir.isEmpty()) dir = QDir::tempPath() + u'/' + fallbackName;
    QDir().mkpath(dir);
    return dir;
}

}  // namespace ParvelleTest
