/*
 * Returns freed heap memory to the system after a quiet spell. Each releaseSoon call restarts one
 * shared single-shot timer, so a burst of calls gives a single trim, and releaseCount counts how
 * often that timer has fired.
 */
#include "Parvelle/Support/FreedMemory.h"

#include <QCoreApplication>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Parvelle::FreedMemory {

namespace {
int g_releases = 0;

QTimer* timer() {
    static QTimer* instance = [] {
        auto* t = new QTimer(QCoreApplication::instance());
        t->setSingleShot(true);
        QObject::connect(t, &QTimer::timeout, [] {
#if defined(__GLIBC__)
            malloc_trim(0);
#endif
            ++g_releases;
        });
        return t;
    }();
    return instance;
}
}  // namespace

void releaseSoon(int delayMs) {
    if (!QCoreApplication::instance()) return;
    timer()->start(delayMs);
}

int releaseCount() { return g_releases; }

}  // namespace Parvelle::FreedMemory
