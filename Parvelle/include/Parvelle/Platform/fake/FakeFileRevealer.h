#pragma once
// Records the files it is asked to reveal; when told to, fails them all.

#include <QStringList>

#include "Parvelle/Platform/FileRevealing.h"

namespace Parvelle {

struct FakeFileRevealer : FileRevealing {
    QStringList revealed;
    bool fail = false;
    void reveal(const QString& path, Failed failed = {}) override {
        revealed << path;
        if (fail && failed) failed();
    }
};

}  // namespace Parvelle
