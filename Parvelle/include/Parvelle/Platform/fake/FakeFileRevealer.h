#pragma once
// Records the files it is asked to reveal.

#include <QStringList>

#include "Parvelle/Platform/FileRevealing.h"

namespace Parvelle {

struct FakeFileRevealer : FileRevealing {
    QStringList revealed;
    void reveal(const QString& path) override { revealed << path; }
};

}  // namespace Parvelle
