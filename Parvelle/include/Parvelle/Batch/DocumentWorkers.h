#pragma once
// The threads that document work (reading, cleaning and writing a file) runs on.
// They are apart from Qt's global thread pool, which the application waits for
// as it ends: quitting never waits for a document still being read or cleaned.

class QThreadPool;

namespace Parvelle::DocumentWorkers {

// The pool (made on first use and never destroyed, so never waited for).
QThreadPool* pool();

// Whether a document step is still running.
bool busy();

// What the process's main returns, once the application is torn down: with a
// document step still running, the process ends here and now with `status`
// (standard streams flushed), as the step may still be using what the
// process's exit would destroy under it; otherwise `status` comes back.
int endProcess(int status);

}  // namespace Parvelle::DocumentWorkers
