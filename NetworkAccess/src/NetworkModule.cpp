/*
 * Loads the network module on first use: the first call to newTcpStream or fetchFeed runs
 * module(), which loads the library from modulePath, checks its version and resolves both
 * creators, all under call_once. The outcome is kept for the life of the process, so a failed load
 * is never retried and is warned about once. Each creator returns null whenever an error was
 * recorded; otherwise it wraps the module's new object.
 */
#include "NetworkAccess/NetworkModule.h"

#include <mutex>

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QtGlobal>

#include "NetworkAccess/ModuleEntry.h"

namespace NetworkAccess {

namespace {

struct Module {
    QLibrary library;
    ModuleEntry::NewTcpStreamFunction newTcpStream = nullptr;
    ModuleEntry::FetchFeedFunction fetchFeed = nullptr;
    QString error;
};

// The program's own folder, also where no QCoreApplication exists.
QString programDirectory() {
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

Module& module() {
    // Both statics are built on the first call; call_once makes a concurrent first call wait
    // rather than load twice.
    static Module loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        loaded.library.setFileName(modulePath());
        if (!loaded.library.load()) {
            loaded.error = loaded.library.errorString();
        } else {
            const auto version =
                reinterpret_cast<ModuleEntry::VersionFunction>(loaded.library.resolve(ModuleEntry::versionSymbol));
            // A missing version symbol counts as another version, and the creators are resolved
            // only after the version matches.
            if (!version || version() != ModuleEntry::version) {
                loaded.error = QStringLiteral("%1 is of another version").arg(modulePath());
            } else {
                loaded.newTcpStream = reinterpret_cast<ModuleEntry::NewTcpStreamFunction>(
                    loaded.library.resolve(ModuleEntry::newTcpStreamSymbol));
                loaded.fetchFeed = reinterpret_cast<ModuleEntry::FetchFeedFunction>(
                    loaded.library.resolve(ModuleEntry::fetchFeedSymbol));
                // One missing creator sets the error, so neither is used even if the other
                // resolved.
                if (!loaded.newTcpStream || !loaded.fetchFeed)
                    loaded.error = QStringLiteral("%1 lacks an entry point").arg(modulePath());
            }
        }
        if (!loaded.error.isEmpty())
            qWarning("Parvelle: the network module cannot be loaded, so nothing goes on the network: %s",
                     qPrintable(loaded.error));
    });
    return loaded;
}

}  // namespace

QString modulePath() {
    // cleanPath folds the "..": a program in /opt/p/bin looks in /opt/p/lib/parvelle.
    return QDir::cleanPath(programDirectory() + QStringLiteral("/../lib/parvelle/libparvelle-network.so"));
}

std::unique_ptr<TcpStream> newTcpStream() {
    Module& m = module();
    if (!m.error.isEmpty()) return nullptr;
    return std::unique_ptr<TcpStream>(m.newTcpStream());
}

std::unique_ptr<FeedFetch> fetchFeed(const FeedRequest& request, std::function<void(FeedResponse)> done) {
    Module& m = module();
    if (!m.error.isEmpty()) return nullptr;
    return std::unique_ptr<FeedFetch>(m.fetchFeed(request, std::move(done)));
}

}  // namespace NetworkAccess
