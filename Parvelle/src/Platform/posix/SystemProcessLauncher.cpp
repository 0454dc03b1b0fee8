/*
 * Starts programs detached from this process and checks whether a process id still names a live
 * process. A pid returned by startDetached is meant to be passed to isRunning later. isRunning
 * first probes with signal 0 and then reads /proc to rule out a process that has ended but not
 * been reaped.
 */
#include "Parvelle/Platform/ProcessLauncher.h"

#include <QFile>
#include <QProcess>

#include <cerrno>
#include <csignal>

namespace Parvelle {

std::optional<qint64> SystemProcessLauncher::startDetached(const QString& program, const QStringList& arguments,
                                                           const QString& workingDirectory, QString* error) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    // The child reads from the null device, so it never waits on this program's input.
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        if (error) *error = process.errorString();
        return std::nullopt;
    }
    return pid;
}

bool SystemProcessLauncher::isRunning(qint64 pid) const {
    if (pid <= 0) return false;
    // Signal 0 only tests existence. EPERM means the process exists but belongs to another user,
    // so it still counts as running.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
    // A process that ended but was not reaped yet (a zombie) no longer runs.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // Without a readable /proc entry, the kill probe's answer stands.
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    // The command name sits in parentheses and may itself contain ')', so the last one is used.
    // The state letter is two bytes later; in "12 (a) b) Z 1" it is 'Z'.
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() || line.at(close + 2) != 'Z';
}

}  // namespace Parvelle
