#pragma once
// The one "Clean files" window of the process. It is built the first time it
// is presented and dropped when closed; the queue and its jobs outlive it, so
// a window opened again shows the same list.

#include <functional>

#include <QObject>
#include <QPointer>

#include "Parvelle/Batch/BatchView.h"

namespace Parvelle {

class BatchCleaner;
class FileRevealing;

class BatchWindowController : public QObject {
    Q_OBJECT
public:
    // chooseFiles: the open dialog of "Add files..." and "Choose files...".
    BatchWindowController(BatchCleaner& queue, FileRevealing& revealer, std::function<void()> chooseFiles,
                          QObject* parent = nullptr);
    ~BatchWindowController() override;

    // Shows the window (building it on first use) and brings it forward.
    void present();
    // The window on show, or null.
    BatchView* window() const { return window_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BatchCleaner& queue_;
    FileRevealing& revealer_;
    std::function<void()> chooseFiles_;
    QPointer<BatchView> window_;
};

}  // namespace Parvelle
