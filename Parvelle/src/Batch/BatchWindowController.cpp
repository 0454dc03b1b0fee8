#include "Parvelle/Batch/BatchWindowController.h"

#include <QEvent>
#include <QPointer>

#include "Parvelle/Batch/BatchView.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/Palette.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Design/WindowCentering.h"
#include "Parvelle/Platform/FileRevealing.h"
#include "Parvelle/Platform/WindowPresenting.h"

namespace Parvelle {

BatchWindowController::BatchWindowController(BatchCleaner& queue, FileRevealing& revealer,
                                             std::function<void()> chooseFiles, QObject* parent)
    : QObject(parent), queue_(queue), revealer_(revealer), chooseFiles_(std::move(chooseFiles)) {}

BatchWindowController::~BatchWindowController() {
    // The filter comes off first: a view being deleted still sends events
    // (each child it removes) after its own part is gone.
    if (window_) window_->removeEventFilter(this);
    delete window_;
}

void BatchWindowController::present() {
    if (!window_) {
        auto* view = new BatchView(queue_);
        view->setObjectName(QStringLiteral("cleanFilesWindow"));
        view->setWindowTitle(AppStrings::Documents::windowTitle);
        view->setWindowFlags(Qt::Window);
        view->setAttribute(Qt::WA_DeleteOnClose);
        Theme::followSystem(view);
        // Resizable in height only.
        view->setMinimumSize(static_cast<int>(Tokens::batchWidth), static_cast<int>(Tokens::batchMinHeight));
        view->setMaximumSize(static_cast<int>(Tokens::batchWidth), QWIDGETSIZE_MAX);
        view->resize(static_cast<int>(Tokens::batchWidth), static_cast<int>(Tokens::batchHeight));
        connect(view, &BatchView::chooseFilesRequested, this, [this] {
            if (chooseFiles_) chooseFiles_();
        });
        connect(view, &BatchView::presentRequested, this, &BatchWindowController::present);
        connect(view, &BatchView::revealRequested, this, [this, view = QPointer<BatchView>(view)](const QString& path) {
            revealer_.reveal(path, [view, path] {
                if (view) view->showRevealFailure(path);
            });
        });
        view->installEventFilter(this);
        window_ = view;
        WindowCentering::center(view);
    }
    const bool building = !window_->isVisible();
    presentWindow(window_);
    if (building) window_->focusMainAction();
}

bool BatchWindowController::eventFilter(QObject* watched, QEvent* event) {
    // Closed: the next present builds a new window on the list page. The type
    // is looked at first, so the pointer is read only for a view that is whole.
    if (event->type() == QEvent::Close && watched == window_) window_ = nullptr;
    return QObject::eventFilter(watched, event);
}

}  // namespace Parvelle
