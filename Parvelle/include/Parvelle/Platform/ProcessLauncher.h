#pragma once
// Starting a program detached from this process (it outlives us), with its
// arguments handed over as a list: no shell ever reads them.

#include <QString>
#include <QStringList>
#include <optional>

namespace Parvelle {

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // The new process's id; none, with a reason, when it could not be started.
    virtual std::optional<qint64> startDetached(const QString& program, const QStringList& arguments,
                                                const QString& workingDirectory, QString* error) = 0;
    // Whether a process with the id still exists.
    virtual bool isRunning(qint64 pid) const = 0;
};

class SystemProcessLauncher : public ProcessLauncher {
public:
    std::optional<qint64> startDetached(const QString& program, const QStringList& arguments,
                                        const QString& workingDirectory, QString* error) override;
    bool isRunning(qint64 pid) const override;
};

}  // namespace Parvelle
