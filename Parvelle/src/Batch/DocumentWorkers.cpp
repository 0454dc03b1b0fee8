#include "Parvelle/Batch/DocumentWorkers.h"

#include <cstdio>
#include <cstdlib>

#include <QThreadPool>

namespace Parvelle::DocumentWorkers {

QThreadPool* pool() {
    // Deliberately never destroyed: destroying a pool waits for its threads.
    static QThreadPool* const workers = new QThreadPool;
    return workers;
}

bool busy() { return pool()->activeThreadCount() > 0; }

int endProcess(int status) {
    if (!busy()) return status;
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace Parvelle::DocumentWorkers
