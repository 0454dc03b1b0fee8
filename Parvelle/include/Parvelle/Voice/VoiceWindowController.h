#pragma once
// Owns the one "Rewrite in my voice" window: built the first time it is
// presented (760 by 620, centred, resizable in height only, down to 460),
// brought forward when presented again, and dropped when the user closes it,
// so the next opening starts with a fresh view. Closing releases the model
// from the server's memory unless a rewrite is running.

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QSize>

#include "Parvelle/Voice/VoiceView.h"
#include "Parvelle/Voice/VoiceWindowPresenting.h"

namespace Parvelle {

class AppModel;

class VoiceWindowController : public QObject, public VoiceWindowPresenting {
    Q_OBJECT
public:
    static constexpr QSize contentSize{VoiceView::windowWidth, 620};
    static constexpr QSize minimumContentSize{VoiceView::windowWidth, 460};

    // What a new window is built on; none once the app model has gone.
    using EnvironmentSource = std::function<std::optional<VoiceView::Environment>()>;
    explicit VoiceWindowController(EnvironmentSource source, QObject* parent = nullptr);
    // Windows on the model's voice coordinator, copying through its paste box.
    static EnvironmentSource environmentOf(AppModel& model);
    ~VoiceWindowController() override;

    bool isVoiceWindowVisible() const override;
    void presentVoiceWindow() override;

    // The open window; null while none is open.
    VoiceView* window() const { return window_; }

signals:
    // The window was built (each opening after a close builds a new one).
    void windowCreated(Parvelle::VoiceView* window);

private:
    void windowClosed();

    EnvironmentSource source_;
    QPointer<VoiceView> window_;
    std::shared_ptr<VoiceCoordinating> voice_;
};

}  // namespace Parvelle
