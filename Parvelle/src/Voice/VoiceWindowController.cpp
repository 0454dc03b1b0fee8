/*
 * Builds the voice window on the first request and brings it forward on each later one, then
 * releases the coordinator's model once the window has closed. presentVoiceWindow asks the
 * environment source for a VoiceView::Environment and shows nothing if there is none or it has no
 * voice link. The window deletes itself on close, so a CloseWatcher filter calls windowClosed,
 * which clears window_ and defers releaseModel to a later event-loop turn. environmentOf makes a
 * source that holds the model weakly and yields nullopt once the model is gone.
 */
#include "Parvelle/Voice/VoiceWindowController.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include "Parvelle/App/AppModel.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Design/WindowCentering.h"
#include "Parvelle/MenuBar/PasteBox.h"
#include "Parvelle/Voice/VoiceCoordinator.h"
#include "Parvelle/Platform/WindowPresenting.h"

namespace Parvelle {

namespace {

// Tells the controller when the window closes (the window is deleted on close).
class CloseWatcher : public QObject {
public:
    // Parented to the window, the watcher is deleted along with it. It filters that same window's
    // events.
    CloseWatcher(QWidget* window, std::function<void()> closed) : QObject(window), closed_(std::move(closed)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && closed_) {
            // The callback is moved out and cleared before it runs, so any later Close event on
            // the same window calls nothing.
            auto closed = std::move(closed_);
            closed_ = nullptr;
            closed();
        }
        // The event is never consumed, so the close goes ahead as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> closed_;
};

}  // namespace

VoiceWindowController::VoiceWindowController(EnvironmentSource source, QObject* parent)
    : QObject(parent), source_(std::move(source)) {}

VoiceWindowController::~VoiceWindowController() {
    // windowClosed clears window_, so a window that has already closed is not deleted again here.
    // A window still open goes with the controller.
    if (window_) delete window_.data();
}

VoiceWindowController::EnvironmentSource VoiceWindowController::environmentOf(AppModel& model) {
    // Each call of the source checks this QPointer, which turns null when the model is destroyed.
    // The source then yields nullopt and no window is built.
    QPointer<AppModel> weak(&model);
    return [weak]() -> std::optional<VoiceView::Environment> {
        if (!weak) return std::nullopt;
        VoiceView::Environment environment;
        environment.voice = std::make_shared<VoiceCoordinatorLink>(weak->voice());
        // The model is checked again at copy time: once it is gone the copy reports false,
        // otherwise it returns the paste box coordinator's result.
        environment.copyText = [weak](const std::string& text) {
            return weak && weak->pasteBoxCoordinator().copy(text, true);
        };
        return environment;
    };
}

bool VoiceWindowController::isVoiceWindowVisible() const { return window_ && window_->isVisible(); }

void VoiceWindowController::presentVoiceWindow() {
    // Only a request with no window, the first or the first after a close, builds one. Every
    // request ends in presentWindow.
    if (!window_) {
        std::optional<VoiceView::Environment> environment = source_ ? source_() : std::nullopt;
        if (!environment || !environment->voice) return;
        // Kept so that windowClosed can release the model of the coordinator this window used.
        voice_ = environment->voice;
        auto* window = new VoiceView(std::move(*environment));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(AppStrings::Voice::windowTitle);
        window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               Qt::WindowMinimizeButtonHint);
        Theme::followSystem(window);
        window->resize(contentSize);
        window->setMinimumSize(minimumContentSize);
        // The width is capped at VoiceView::windowWidth, while the height may grow without limit.
        window->setMaximumSize(VoiceView::windowWidth, QWIDGETSIZE_MAX);
        new CloseWatcher(window, [this] { windowClosed(); });
        window_ = window;
        window->show();
        // Once shown, the frame the desktop puts around it is known.
        WindowCentering::center(window);
        emit windowCreated(window);
    }
    presentWindow(window_);
}

void VoiceWindowController::windowClosed() {
    window_.clear();
    // After the close: the coordinator itself keeps a running rewrite's model.
    std::shared_ptr<VoiceCoordinating> voice = std::move(voice_);
    // The lambda owns the shared_ptr, so the link outlives voice_. With this as the context, the
    // call is dropped if the controller is destroyed before the next event-loop turn.
    QTimer::singleShot(0, this, [voice] {
        if (voice) voice->releaseModel();
    });
}

}  // namespace Parvelle
