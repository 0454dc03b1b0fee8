#include "App/TestHooks.h"

#include <QFile>
#include <QTimer>

#include "Parvelle/App/ParvelleApp.h"
#include "Parvelle/App/PopoverController.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/MenuBar/PopoverView.h"
#include "Parvelle/MenuBar/VoiceSection.h"
#include "Parvelle/Voice/VoiceCoordinator.h"

namespace Parvelle::TestHooks {

void adjustPlatform(ParvelleApp::Platform& platform) {
    bool ok = false;
    const qulonglong memory = qEnvironmentVariable("PARVELLE_TEST_PHYSICAL_MEMORY").toULongLong(&ok);
    if (ok) platform.physicalMemory = memory;
}

void reportVoice(ParvelleApp& app) {
    const QString path = qEnvironmentVariable("PARVELLE_TEST_VOICE_FILE");
    if (path.isEmpty()) return;
    auto* timer = new QTimer(&app);
    QObject::connect(timer, &QTimer::timeout, &app, [&app, path] {
        QByteArray text = "state " + QByteArray(app.model().voice().state().caseName().data()) + "\n";
        const auto* section = app.popover().view()->findChild<VoiceSection*>();
        auto place = [&](const char* name, QWidget* widget) {
            if (!widget || !widget->isVisible()) return;
            const QPoint at = widget->mapToGlobal(QPoint(0, 0));
            text += QByteArray(name) + " " + QByteArray::number(at.x()) + " " + QByteArray::number(at.y()) + " " +
                    QByteArray::number(widget->width()) + " " + QByteArray::number(widget->height()) + "\n";
        };
        if (section) {
            place("clipboardRow", section->clipboardRow());
            place("copyButton", section->copyButton());
        }
        QFile file(path + QStringLiteral(".part"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(text);
            file.close();
            QFile::remove(path);
            file.rename(path);
        }
    });
    timer->start(100);
}

}  // namespace Parvelle::TestHooks
