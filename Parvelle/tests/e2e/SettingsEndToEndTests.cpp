// The settings window of the parvelle executable, driven as a user would
// under a real X server (openbox when installed, no tray, so the popover is a
// window from the start): the popover's gear opens Settings; a switch of the
// Cleaning tab turned on is used by the next hotkey clean, and so is the
// Maximum level chosen in its level picker; a new shortcut
// recorded in the Shortcut tab cleans, and the old one no longer does; so do
// chords of a digit or a symbol with Shift; a name added in the Apps tab
// leaves the tab where it was. The app
// says where its controls are on screen through its settings test hook.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <vector>

#include "Parvelle/Cleaning/EngineCleaner.h"
#include "Parvelle/Platform/Accessibility.h"
#include "QtTestSupport.h"
#include "e2e/X11TestSupport.h"

using namespace Parvelle;

namespace {

// What the app's test hook last wrote: control name to screen rectangle, and the shortcut.
struct ControlMap {
    std::map<QByteArray, QRect> places;
    QString shortcut;
    bool recording = false;
    std::set<QByteArray> switches;  // the Cleaning switches that are on
    int appsScroll = -1;            // where the Apps tab is scrolled to, while it shows
    QString appsLast;               // the last name the Apps tab lists
    QByteArray level;               // the cleanup level chosen

    static ControlMap read(const QString& path) {
        ControlMap screen;
        for (const QByteArray& line : ParvelleTest::readAll(path).split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 5) {
                screen.places[parts[0]] = QRect(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt());
            } else if (line.startsWith("shortcut ")) {
                screen.shortcut = QString::fromUtf8(line.mid(9));
            } else if (line.startsWith("recording ")) {
                screen.recording = line.endsWith('1');
            } else if (line.startsWith("appsScroll ")) {
                screen.appsScroll = line.mid(11).toInt();
            } else if (line.startsWith("appsLast ")) {
                screen.appsLast = QString::fromUtf8(line.mid(9));
            } else if (line.startsWith("on ")) {
                screen.switches.insert(line.mid(3));
            } else if (line.startsWith("level ")) {
                screen.level = line.mid(6);
            }
        }
        return screen;
    }
};


void pause(int milliseconds) { ParvelleTest::waitUntil([] { return false; }, milliseconds); }

QString clipboard() { return QGuiApplication::clipboard()->text(); }

}  // namespace

TEST(SettingsEndToEnd, ASwitchTurnedOnIsUsedAndANewShortcutReplacesTheOld) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !AccessibilityService().isTrusted())
        GTEST_SKIP() << "needs an X server with XTEST";
    QTemporaryDir home;
    const QString hookFile = home.filePath(QStringLiteral("settings.txt"));
    QProcessEnvironment env = ParvelleTest::appEnvironment(home.path());
    env.insert(QStringLiteral("PARVELLE_TEST_SETTINGS_FILE"), hookFile);
    // A user past the welcome screens, with the standard switches.
    Preferences preferences;
    preferences.hasCompletedOnboarding = true;
    preferences.hasSeenDegradedModeNotice = true;
    ParvelleTest::storePreferences(home.path(), preferences);
    ParvelleTest::Helper windowManager(QStringLiteral("openbox"), {});

    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(PARVELLE_APP), {});
    ASSERT_TRUE(app.waitForStarted(5000));
    ControlMap screen;
    auto waitFor = [&](const QByteArray& place) {
        return ParvelleTest::waitUntil([&] { return (screen = ControlMap::read(hookFile)).places.count(place) > 0; }, 10000);
    };
    // Clicks the control once it stays put (windows settle after they are
    // mapped or resized), again until what the click should bring about holds.
    auto clickUntil = [&](const QByteArray& place, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            QRect before;
            ASSERT_TRUE(ParvelleTest::waitUntil(
                [&] {
                    screen = ControlMap::read(hookFile);
                    const auto found = screen.places.find(place);
                    if (found == screen.places.end()) return false;
                    const bool settled = found->second == before;
                    before = found->second;
                    pause(150);
                    return settled;
                },
                10000))
                << place.toStdString();
            ParvelleTest::clickAt(before.center());
            if (ParvelleTest::waitUntil(done, 2000)) return;
        }
        FAIL() << "clicking " << place.toStdString() << " did nothing";
    };
    auto shows = [&](const QByteArray& place) {
        return [&, place] { return ControlMap::read(hookFile).places.count(place) > 0; };
    };

    // The text and what each clean should make of it: plain punctuation is off
    // by default, and only Maximum also turns the no-break space into a space.
    const QString dirty = QStringLiteral("Wait\u2014what?\u00A0Now\u200B");
    CleanOptions punct = CleanOptions::none();
    punct.punct = true;
    const auto cleaned = [&](const CleanOptions& options) {
        return QString::fromStdString(EngineCleaner().clean(dirty.toStdString(), options).text);
    };
    const QString standard = cleaned(CleanOptions::none());
    const QString plain = cleaned(punct);
    const QString maximum = cleaned(CleanOptions::max());
    ASSERT_NE(standard, plain);
    ASSERT_NE(plain, maximum);
    // The hotkey before any change: the standard clean.
    ASSERT_TRUE(waitFor("gear"));
    QGuiApplication::clipboard()->setText(dirty);
    pause(300);
    for (int attempt = 0; attempt < 5 && clipboard() != standard; ++attempt) {
        ParvelleTest::pressChord({XK_Control_L, XK_Alt_L, XK_v});
        ParvelleTest::waitUntil([&] { return clipboard() == standard; }, 2000);
    }
    ASSERT_EQ(clipboard(), standard);

    // The gear opens Settings; its Cleaning tab's switch turns plain punctuation on.
    clickUntil("gear", shows("tab.Cleaning"));
    clickUntil("tab.Cleaning", shows("switch.punct"));
    clickUntil("switch.punct", [&] { return ControlMap::read(hookFile).switches.count("punct") > 0; });
    QGuiApplication::clipboard()->setText(dirty);
    pause(300);
    ParvelleTest::pressChord({XK_Control_L, XK_Alt_L, XK_v});
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return clipboard() == plain; }, 5000)) << clipboard().toStdString();

    // One switch on is a custom level; choosing Maximum in the level picker turns every switch on.
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return ControlMap::read(hookFile).level == "Custom"; }, 5000));
    clickUntil("level.Maximum", [&] { return ControlMap::read(hookFile).level == "Maximum"; });
    QGuiApplication::clipboard()->setText(dirty);
    pause(300);
    ParvelleTest::pressChord({XK_Control_L, XK_Alt_L, XK_v});
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return clipboard() == maximum; }, 5000)) << clipboard().toStdString();

    // The Shortcut tab records Ctrl+Shift+K.
    clickUntil("tab.Shortcut", shows("recorder"));
    clickUntil("recorder", [&] { return ControlMap::read(hookFile).recording; });
    ParvelleTest::pressChord({XK_Control_L, XK_Shift_L, XK_k});
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return ControlMap::read(hookFile).shortcut == "Ctrl+Shift+K"; }, 5000))
        << ControlMap::read(hookFile).shortcut.toStdString();

    // The old chord does nothing now: the clipboard stays as it is...
    QGuiApplication::clipboard()->setText(dirty);
    pause(300);
    ParvelleTest::pressChord({XK_Control_L, XK_Alt_L, XK_v});
    pause(1000);
    EXPECT_EQ(clipboard(), dirty);
    // ...and the new one cleans it.
    ParvelleTest::pressChord({XK_Control_L, XK_Shift_L, XK_k});
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return clipboard() == maximum; }, 5000)) << clipboard().toStdString();

    // Chords on keys beyond the letters: a digit with Shift (named by its
    // digit) and the plus that Shift+= gives; each is recorded and cleans.
    const std::pair<std::vector<KeySym>, const char*> chords[] = {
        {{XK_Control_L, XK_Shift_L, XK_1}, "Ctrl+Shift+1"},
        {{XK_Control_L, XK_Alt_L, XK_Shift_L, XK_equal}, "Ctrl+Alt+Shift+="},
    };
    for (const auto& [keys, name] : chords) {
        clickUntil("recorder", [&] { return ControlMap::read(hookFile).recording; });
        ParvelleTest::pressChord(keys);
        ASSERT_TRUE(ParvelleTest::waitUntil([&] { return ControlMap::read(hookFile).shortcut == name; }, 5000))
            << ControlMap::read(hookFile).shortcut.toStdString();
        QGuiApplication::clipboard()->setText(dirty);
        pause(300);
        ParvelleTest::pressChord(keys);
        EXPECT_TRUE(ParvelleTest::waitUntil([&] { return clipboard() == maximum; }, 5000))
            << name << ": " << clipboard().toStdString();
    }

    // The Apps tab, scrolled down to its field: a name added shows at the end
    // of the list, and the tab stays down there with the field in view.
    clickUntil("tab.Apps", [&] { return ControlMap::read(hookFile).appsScroll >= 0; });
    for (int notch = 0; notch < 20 && !ControlMap::read(hookFile).places.count("apps.add"); ++notch) {
        ParvelleTest::clickAt(screen.places["tab.Apps"].center() + QPoint(0, 200), 5);
        pause(100);
    }
    clickUntil("apps.field", [] { return true; });
    ParvelleTest::typeText(QStringLiteral("Firefox"));
    clickUntil("apps.add", [&] { return ControlMap::read(hookFile).appsLast == QStringLiteral("Firefox"); });
    pause(300);
    screen = ControlMap::read(hookFile);
    EXPECT_GT(screen.appsScroll, 0);
    EXPECT_TRUE(screen.places.count("apps.field"));
    EXPECT_TRUE(screen.places.count("apps.add"));

    ParvelleTest::stop(app);
}
