// `parvelle --render-designs DIR` end to end: three runs at once, with the
// user's settings file in place and (when there is an X server) the test
// holding the clipboard. Two runs into new folders write exactly the
// catalogue's files, in its order, light before dark, at their sizes, every
// dark picture unlike its light twin and the second run's bytes equal to the
// first's; a run into a path that is a regular file writes nothing. Each says
// only its closing line on standard error and exits with 0; the settings file
// and the clipboard are as they were.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <optional>

#include "QtTestSupport.h"
#include "e2e/X11TestSupport.h"

namespace {

// The catalogue in order, with the size of each picture where it is fixed
// (a side that follows the content is none).
struct Entry {
    const char* stem;
    std::optional<int> width;
    std::optional<int> height;
};
const std::vector<Entry>& catalogue() {
    static const std::vector<Entry> entries{
        {"popover-verdict-", 400, {}},
        {"popover-findings-", 400, {}},
        {"popover-quiet-", 400, {}},
        {"popover-empty-", 400, {}},
        {"popover-degraded-", 400, {}},
        {"popover-setup-", 400, {}},
        {"popover-habits-", 400, {}},
        {"popover-habits-short-", 400, {}},
        {"documents-list-", 620, {}},
        {"documents-empty-", 620, {}},
        {"documents-report-", 620, {}},
        {"documents-report-habits-", 620, {}},
        {"documents-report-written-", 620, {}},
        {"notice-continue-", 340, {}},
        {"notice-granted-", 340, {}},
        {"relocation-offering-", 460, {}},
        {"relocation-moving-", 460, {}},
        {"relocation-failed-", 460, {}},
        {"onboarding-1-", 660, 690},
        {"onboarding-2-", 660, 690},
        {"onboarding-3-", 660, 690},
        {"onboarding-2-granted-", 660, 690},
        {"onboarding-2-waiting-", 660, 690},
        {"onboarding-3-step1-", 660, 690},
        {"onboarding-3-stillhiding-", 660, 690},
        {"onboarding-3-pressed-", 660, 690},
        {"onboarding-3-done-", 660, 690},
        {"settings-general-", 520, 460},
        {"settings-updates-", 520, 240},
        {"settings-updates-off-", 520, 240},
        {"settings-cleaning-", 520, 1760},
        {"settings-cleaning-maximum-", 520, 1760},
        {"settings-shortcut-", 520, 320},
        {"settings-shortcut-granted-", 520, 320},
        {"menubar-", 360, {}},
    };
    return entries;
}

QStringList expectedNames() {
    QStringList names;
    for (const char* suffix : {"light", "dark"})
        for (const Entry& entry : catalogue()) names << QString::fromLatin1(entry.stem) + suffix + ".png";
    return names;
}

QByteArray closingLine(const QString& path) { return ("[design-renders] wrote PNGs to " + path + "\n").toUtf8(); }

struct RenderRun {
    QProcess process;
    QString argument;
};

// Every file under the folder, by path relative to it, with its bytes.
std::map<QString, QByteArray> contents(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (info.isDir()) {
            for (auto& [path, bytes] : contents(info.filePath())) files[info.fileName() + "/" + path] = bytes;
        } else {
            files[info.fileName()] = ParvelleTest::readAll(info.filePath());
        }
    }
    return files;
}

}  // namespace

TEST(RenderEndToEnd, TwoRunsAndARunIntoAFile) {
    QTemporaryDir work;
    const QString home = work.filePath("home");
    QProcessEnvironment env = ParvelleTest::appEnvironment(home);
    // Whatever platform and scale the environment asks for, the renders are offscreen at scale 1.
    env.insert("QT_SCALE_FACTOR", "2");

    // The user's settings: a stored record and shortcut, which must stay as they are.
    const QString settingsFile = home + "/config/Parvelle/Parvelle.conf";
    QDir().mkpath(QFileInfo(settingsFile).path());
    {
        QFile file(settingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\npreferences=\"@ByteArray({\\\"hasCompletedOnboarding\\\": false})\"\n"
                   "shortcuts\\cleanSelection=Ctrl+Shift+X\n");
    }
    const auto homeBefore = contents(home);

    // The clipboard holds the user's text, owned by this process.
    const bool haveDisplay = !qEnvironmentVariableIsEmpty("DISPLAY");
    const QString clip = QStringLiteral("the user's clipboard \u200B");
    if (haveDisplay) {
        QGuiApplication::clipboard()->setText(clip);
        ASSERT_TRUE(ParvelleTest::waitUntil([] { return QGuiApplication::clipboard()->ownsClipboard(); }, 3000));
    }

    const QString regularFile = work.filePath("taken/renders");
    QDir().mkpath(work.filePath("taken"));
    {
        QFile file(regularFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a folder");
    }
    // Relative paths with "..", from the work folder; the first folder's parents are made too.
    const QString first = work.filePath("first/deep/out"), second = work.filePath("second");
    std::vector<std::unique_ptr<RenderRun>> runs;
    for (const QString& argument : {QStringLiteral("first/x/../deep/./out"), QStringLiteral("second/"),
                                    QStringLiteral("taken/renders")}) {
        auto run = std::make_unique<RenderRun>();
        run->argument = argument;
        run->process.setProcessEnvironment(env);
        run->process.setWorkingDirectory(work.path());
        run->process.start(QStringLiteral(PARVELLE_APP), {QStringLiteral("--render-designs"), argument});
        ASSERT_TRUE(run->process.waitForStarted(5000));
        runs.push_back(std::move(run));
    }
    // The event loop turns meanwhile, so that this process answers for its clipboard.
    ASSERT_TRUE(ParvelleTest::waitUntil(
        [&] {
            for (auto& run : runs)
                if (run->process.state() != QProcess::NotRunning) return false;
            return true;
        },
        240000));
    for (auto& run : runs) {
        SCOPED_TRACE(run->argument.toStdString());
        EXPECT_EQ(run->process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run->process.exitCode(), 0);
        EXPECT_TRUE(run->process.readAllStandardOutput().isEmpty());
    }
    EXPECT_EQ(runs[0]->process.readAllStandardError(), closingLine(first));
    EXPECT_EQ(runs[1]->process.readAllStandardError(), closingLine(second));
    EXPECT_EQ(runs[2]->process.readAllStandardError(), closingLine(regularFile));

    // Exactly the catalogue's files.
    QStringList written = QDir(first).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    QStringList expected = expectedNames();
    EXPECT_EQ(written.size(), expected.size());
    written.sort();
    expected.sort();
    EXPECT_EQ(written, expected);

    // In catalogue order, every light picture before the first dark one.
    QDateTime previous;
    for (const QString& name : expectedNames()) {
        const QDateTime modified = QFileInfo(QDir(first).filePath(name)).lastModified();
        if (previous.isValid()) {
            EXPECT_LE(previous, modified) << name.toStdString();
        }
        previous = modified;
    }

    for (const Entry& entry : catalogue()) {
        const QString light = QString::fromLatin1(entry.stem) + "light.png";
        const QString dark = QString::fromLatin1(entry.stem) + "dark.png";
        SCOPED_TRACE(entry.stem);
        for (const QString& name : {light, dark}) {
            QImageReader reader(QDir(first).filePath(name));
            EXPECT_EQ(reader.format(), QByteArray("png"));
            const QSize size = reader.size();
            EXPECT_GT(size.width(), 1);
            EXPECT_GT(size.height(), 1);
            if (entry.width) {
                EXPECT_EQ(size.width(), *entry.width) << name.toStdString();
            }
            if (entry.height) {
                EXPECT_EQ(size.height(), *entry.height) << name.toStdString();
            }
            // The second run drew the same bytes.
            EXPECT_EQ(ParvelleTest::readAll(QDir(first).filePath(name)),
                      ParvelleTest::readAll(QDir(second).filePath(name)))
                << name.toStdString();
        }
        EXPECT_NE(ParvelleTest::readAll(QDir(first).filePath(light)),
                  ParvelleTest::readAll(QDir(first).filePath(dark)));
    }

    // Into a regular file: nothing written, the file as it was.
    EXPECT_EQ(QDir(work.filePath("taken")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"renders"});
    EXPECT_EQ(ParvelleTest::readAll(regularFile), QByteArray("not a folder"));

    // The user's settings untouched, and no preferences mirror file anywhere in their home.
    EXPECT_EQ(ParvelleTest::readAll(settingsFile), homeBefore.at("config/Parvelle/Parvelle.conf"));
    for (const auto& [path, bytes] : contents(home)) {
        EXPECT_FALSE(path.endsWith("preferences.json")) << path.toStdString();
        if (homeBefore.count(path)) {
            EXPECT_EQ(bytes, homeBefore.at(path)) << path.toStdString();
        }
    }
    for (const auto& [path, bytes] : contents(home + "/config")) {
        EXPECT_EQ(path, QStringLiteral("Parvelle/Parvelle.conf"));
    }

    // The clipboard still this process's, with the same text.
    if (haveDisplay) {
        EXPECT_TRUE(QGuiApplication::clipboard()->ownsClipboard());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), clip);
    }
}
