#pragma once
// Stand-ins for the file work, the trash and the process start of a move:
// each works on real temporary folders (or records), and each can be told to
// fail at one step.

#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "Parvelle/Platform/FileOperations.h"
#include "Parvelle/Platform/ProcessLauncher.h"
#include "Parvelle/Platform/Trash.h"

namespace Parvelle {

// The local file system, with a failure on demand.
class FakeFileOperations : public LocalFileOperations {
public:
    bool failRemove = false;
    bool failMove = false;
    // The copy writes part of the tree (one file) and then fails.
    bool failCopyHalfway = false;
    QStringList removed;

    bool removeAll(const QString& path, QString* error) override;
    bool copyTree(const QString& from, const QString& to, QString* error) override;
    bool move(const QString& from, const QString& to, QString* error) override;
};

// Records what would go to the trash and removes it, or refuses.
class FakeTrash : public Trash {
public:
    bool refuse = false;
    QStringList trashed;
    bool moveToTrash(const QString& path, QString* error) override;
};

// Records each start; a start can be refused, and the "process" runs until told otherwise.
class FakeProcessLauncher : public ProcessLauncher {
public:
    struct Start {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };
    bool refuse = false;
    bool processRuns = true;
    std::vector<Start> starts;
    std::optional<qint64> startDetached(const QString& program, const QStringList& arguments,
                                        const QString& workingDirectory, QString* error) override;
    bool isRunning(qint64) const override { return processRuns; }
};

}  // namespace Parvelle
