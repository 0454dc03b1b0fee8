// The first run end to end against a real X server, with a tray host and a
// window manager when installed: the app starts with a fresh home and opens
// the welcome window; clicks (XTest) go to the try-out, copy the sample (which
// reaches the clipboard with its hidden characters), the hotkey cleans it, a
// paste into the box gives the cleaned verdict, the box's own text selected
// and cleaned in place by the hotkey gives it too, and finishing clears the tray
// badge. A second launch with the same home opens no welcome window.
//
// Where the window's controls are, its page, the verdict and the badge are
// read from a file the app writes for the tests (PARVELLE_TEST_ONBOARDING_FILE).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "Parvelle/Cleaning/EngineCleaner.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Onboarding/OnboardingSample.h"
#include "Parvelle/Platform/Accessibility.h"
#include "QtTestSupport.h"
#include "e2e/X11TestSupport.h"

using namespace Parvelle;

namespace {

const QByteArray kWelcome = "Welcome to Parvelle";

class Probe {
public:
    explicit Probe(QString path) : m_path(std::move(path)) {}
    std::map<QString, QString> read() const {
        std::map<QString, QString> values;
        // One "key value" line each; a rectangle's value is "x y width height".
        for (const QString& line : QString::fromUtf8(ParvelleTest::readAll(m_path)).split(QLatin1Char('\n'))) {
            const qsizetype space = line.indexOf(QLatin1Char(' '));
            if (space > 0) values[line.left(space)] = line.mid(space + 1);
        }
        return values;
    }
    QString value(const QString& key) const {
        const auto values = read();
        const auto it = values.find(key);
        return it == values.end() ? QString() : it->second;
    }
    bool waitFor(const QString& key, const QString& expected, int ms = 5000) const {
        return ParvelleTest::waitUntil([&] { return value(key) == expected; }, ms);
    }
    // The centre of a control, once it is on screen.
    std::optional<QPoint> centreOf(const QString& key, int ms = 5000) const {
        std::optional<QPoint> centre;
        ParvelleTest::waitUntil(
            [&] {
                const QStringList parts = value(key).split(QLatin1Char(' '));
                if (parts.size() != 4) return false;
                centre = QPoint(parts[0].toInt() + parts[2].toInt() / 2, parts[1].toInt() + parts[3].toInt() / 2);
                return true;
            },
            ms);
        return centre;
    }

    // Clicks the control until the condition holds: the window manager may
    // still be placing the window when a control is first reported.
    bool click(const QString& key, const std::function<bool()>& until) const {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const auto centre = centreOf(key);
            if (!centre) return false;
            ParvelleTest::clickAt(*centre);
            if (ParvelleTest::waitUntil(until, 1500)) return true;
        }
        return false;
    }

private:
    QString m_path;
};

QString clipboardText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? data->text() : QString();
}

using ParvelleTest::stop;

}  // namespace

TEST(OnboardingEndToEnd, FirstLaunchTryoutFinishAndNoWelcomeAfter) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !AccessibilityService().isTrusted())
        GTEST_SKIP() << "needs an X server with XTEST";
    QTemporaryDir home;
    const Probe probe(home.filePath(QStringLiteral("onboarding.txt")));

    ParvelleTest::Helper windowManager(QStringLiteral("openbox"), {});
    ParvelleTest::Helper tray(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"),
                                                          QStringLiteral("--align"), QStringLiteral("right"),
                                                          QStringLiteral("--height"), QStringLiteral("24")});
    if (tray.running()) ParvelleTest::waitUntil([] { return false; }, 500);  // let it take the tray selection

    QProcessEnvironment env = ParvelleTest::appEnvironment(home.path());
    env.insert(QStringLiteral("PARVELLE_TEST_ONBOARDING_FILE"), home.filePath(QStringLiteral("onboarding.txt")));
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(PARVELLE_APP), {});
    ASSERT_TRUE(app.waitForStarted(5000));

    // A fresh home: the welcome window opens by itself at the first step, and the mark has its badge.
    ASSERT_TRUE(probe.waitFor(QStringLiteral("window"), QStringLiteral("1"), 10000));
    EXPECT_TRUE(ParvelleTest::waitUntil([] { return ParvelleTest::windowOnScreen(kWelcome).has_value(); }, 3000));
    EXPECT_EQ(probe.value(QStringLiteral("page")), QStringLiteral("0"));
    EXPECT_EQ(probe.value(QStringLiteral("badge")), QStringLiteral("setupUnfinished"));

    // To the try-out through the rail.
    ASSERT_TRUE(probe.click(QStringLiteral("rail2"), [&] { return probe.value(QStringLiteral("page")) == "2"; }));

    // "Copy the sample": on the clipboard with its hidden characters.
    const QString sample = QString::fromUtf8(OnboardingSample::text.data(),
                                             static_cast<qsizetype>(OnboardingSample::text.size()));
    EXPECT_TRUE(probe.click(QStringLiteral("copySample"), [&] { return clipboardText() == sample; }))
        << clipboardText().toStdString();

    // The hotkey cleans it. (A press before the app's grab is in place is pressed again.)
    const std::string cleaned =
        TextCleanerFactory::live()->clean(std::string(OnboardingSample::text), CleanOptions::none()).text;
    bool wasCleaned = false;
    for (int attempt = 0; attempt < 5 && !wasCleaned; ++attempt) {
        ParvelleTest::pressChord({XK_Control_L, XK_Alt_L, XK_v});
        wasCleaned = ParvelleTest::waitUntil([&] { return clipboardText().toStdString() == cleaned; }, 3000);
    }
    ASSERT_TRUE(wasCleaned) << clipboardText().toStdString();

    // A paste into the box: the cleaned verdict.
    const std::int64_t removed = TextCleanerFactory::live()
                                     ->clean(std::string(OnboardingSample::text), CleanOptions::none())
                                     .summary.changed();
    const QString verdict = AppStrings::Tryout::cleaned(removed);
    bool pasted = false;
    for (int attempt = 0; attempt < 5 && !pasted; ++attempt) {
        const auto box = probe.centreOf(QStringLiteral("pasteTargetEditor"));
        ASSERT_TRUE(box);
        ParvelleTest::clickAt(*box);
        ParvelleTest::waitUntil([] { return false; }, 200);
        ParvelleTest::pressChord({XK_Control_L, XK_v});
        pasted = probe.waitFor(QStringLiteral("verdict"), verdict, 1500);
    }
    EXPECT_TRUE(pasted) << probe.value(QStringLiteral("verdict")).toStdString();

    // The box's own text cleaned where it stands: the raw sample pasted over it,
    // selected, and the hotkey pressed. The copy out of the box keeps the
    // no-break space, so the clean finds what the sample hides.
    EXPECT_TRUE(probe.click(QStringLiteral("copySample"), [&] { return clipboardText() == sample; }));
    bool raw = false;
    for (int attempt = 0; attempt < 5 && !raw; ++attempt) {
        const auto box = probe.centreOf(QStringLiteral("pasteTargetEditor"));
        ASSERT_TRUE(box);
        ParvelleTest::clickAt(*box);
        ParvelleTest::waitUntil([] { return false; }, 200);
        ParvelleTest::pressChord({XK_Control_L, XK_a});
        ParvelleTest::pressChord({XK_Control_L, XK_v});
        raw = ParvelleTest::waitUntil(
            [&] { return probe.value(QStringLiteral("verdict")).startsWith(QStringLiteral("Still hiding")); }, 1500);
    }
    ASSERT_TRUE(raw) << probe.value(QStringLiteral("verdict")).toStdString();
    bool inPlace = false;
    for (int attempt = 0; attempt < 3 && !inPlace; ++attempt) {
        ParvelleTest::pressChord({XK_Control_L, XK_a});
        ParvelleTest::waitUntil([] { return false; }, 200);
        ParvelleTest::pressChord({XK_Control_L, XK_Alt_L, XK_v});
        inPlace = probe.waitFor(QStringLiteral("verdict"), verdict, 3000);
    }
    EXPECT_TRUE(inPlace) << probe.value(QStringLiteral("verdict")).toStdString();

    // "Start using Parvelle": the window closes and the badge clears.
    EXPECT_EQ(probe.value(QStringLiteral("primaryTitle")), QStringLiteral("Start using Parvelle"));
    EXPECT_TRUE(probe.click(QStringLiteral("primary"), [&] { return probe.value(QStringLiteral("window")) == "0"; }));
    EXPECT_TRUE(probe.waitFor(QStringLiteral("badge"), QStringLiteral("none")));
    EXPECT_TRUE(ParvelleTest::waitUntil([] { return !ParvelleTest::windowOnScreen(kWelcome).has_value(); }, 3000));
    stop(app);

    // The next launch keeps the setup finished: no welcome window, no badge.
    QFile::remove(home.filePath(QStringLiteral("onboarding.txt")));
    QProcess again;
    again.setProcessEnvironment(env);
    again.setProcessChannelMode(QProcess::ForwardedChannels);
    again.start(QStringLiteral(PARVELLE_APP), {});
    ASSERT_TRUE(again.waitForStarted(5000));
    ASSERT_TRUE(probe.waitFor(QStringLiteral("badge"), QStringLiteral("none"), 10000));
    ASSERT_TRUE(ParvelleTest::waitUntil(
        [&] { return QFile::exists(home.filePath(QStringLiteral("runtime/parvelle-instance"))); }, 10000));
    ParvelleTest::waitUntil([] { return false; }, 1500);
    EXPECT_EQ(probe.value(QStringLiteral("window")), QStringLiteral("0"));
    EXPECT_FALSE(ParvelleTest::windowOnScreen(kWelcome).has_value());
    stop(again);
}
