#pragma once
// An application model on fakes for the onboarding's tests: a trust that the
// test sets, an in-memory clipboard, a notice presenter that counts, a login
// item that can refuse, and delayed work that runs only when the test says.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "Parvelle/App/AppModel.h"
#include "Parvelle/Cleaning/EngineCleaner.h"
#include "Parvelle/MenuBar/ContinueNotice.h"
#include "Parvelle/Platform/fake/FakeAccessibility.h"
#include "Parvelle/Platform/fake/FakePasteboard.h"
#include "Parvelle/Platform/fake/FakeKeySynthesizer.h"

namespace ParvelleTest {

struct CountingNoticePresenter : Parvelle::ContinueNoticePresenting {
    std::vector<Parvelle::ContinueNotice> shown;
    int hides = 0;
    void show(const Parvelle::ContinueNotice& notice) override { shown.push_back(notice); }
    void hide() override { ++hides; }
};

struct OnboardingModel {
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    Parvelle::PreferencesStore store{&settings, dir.filePath(QStringLiteral("preferences.json"))};
    Parvelle::FakePasteboard board;
    Parvelle::FakeAccessibility accessibility;
    Parvelle::NoKeySynthesizer keys;
    Parvelle::FakeFrontmostApplication frontmost;
    Parvelle::FakeScreenLock screenLock;
    Parvelle::FakeLoginItem loginItem;
    std::shared_ptr<CountingNoticePresenter> notices = std::make_shared<CountingNoticePresenter>();
    std::vector<std::function<void()>> scheduled;
    std::unique_ptr<Parvelle::AppModel> model;

    // updater: none for the release updater of this build.
    explicit OnboardingModel(Parvelle::TrustSituation situation = Parvelle::TrustSituation::x11,
                             std::optional<Parvelle::Preferences> stored = std::nullopt,
                             std::shared_ptr<Parvelle::ParvelleUpdater> updater = nullptr)
        : accessibility(situation) {
        if (stored) {
            store.save(*stored);
            settings.sync();
        }
        Parvelle::AppModel::Services services;
        services.preferencesStore = &store;
        services.cleaner = Parvelle::TextCleanerFactory::live();
        services.accessibility = &accessibility;
        services.pasteboard = &board;
        services.keys = &keys;
        services.frontmost = &frontmost;
        services.screenLock = &screenLock;
        services.loginItem = &loginItem;
        services.schedule = [this](double, std::function<void()> action) { scheduled.push_back(std::move(action)); };
        services.continueNoticePresenter = notices;
        services.updater = std::move(updater);
        model = std::make_unique<Parvelle::AppModel>(std::move(services));
    }
    Parvelle::Preferences stored() const { return store.load(); }
};

inline QString renderDir() {
    QString dir = qEnvironmentVariable("PARVELLE_RENDER_DIR");
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/parvelle-onboarding-renders");
    QDir().mkpath(dir);
    return dir;
}

// Puts the widget on the (offscreen) screen, lays it out and saves its picture.
inline QImage renderWidget(QWidget& widget, const QString& name) {
    if (!widget.isVisible()) widget.show();
    // Widgets added to a shown tree show on the next turn of the event loop.
    QCoreApplication::processEvents();
    widget.ensurePolished();
    QList<QWidget*> widgets{&widget};
    widgets += widget.findChildren<QWidget*>();
    for (int pass = 0; pass < 3; ++pass) {
        for (QWidget* w : widgets) {
            if (w->layout()) {
                w->layout()->invalidate();
                w->layout()->activate();
            }
        }
        // A scroll area sizes its page (as tall as it is for its width) when it hears of the new layout.
        QCoreApplication::processEvents();
    }
    QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.save(renderDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

}  // namespace ParvelleTest
