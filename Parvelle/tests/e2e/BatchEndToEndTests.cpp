// The clean-files window end to end with the real app under an X server. Three
// files are dragged from this test onto the popover (a real XDND drop, the
// pointer moved through XTest): a .docx with hidden characters, a Markdown file
// and a Latin-1 text file. "Clean all" (the window's main action, pressed with
// the keyboard) writes the first two beside their originals, which keep their
// bytes, while the third is refused on its row. The .docx's report is opened
// with a click on its row and "Show in Files" reaches a stand-in file manager on
// a private session bus with the copy's URI. Files dragged onto the popover's
// paste box go to the queue too, and Quit ends the app at once.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <map>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include "FakeFileManager.h"
#include "Parvelle/Design/Palette.h"
#include "Parvelle/Platform/Accessibility.h"
#include "PrivateBus.h"
#include "QtTestSupport.h"
#include "documents/Zip.h"
#include "e2e/X11TestSupport.h"

using namespace Parvelle;
using ParvelleTest::Helper;

namespace {

QByteArray docxBytes(const std::string& text) {
    const std::string xml = "<w:document><w:body><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:body></w:document>";
    const std::string types = "<Types/>";
    const auto zip = ParvelleDocuments::writeZip(
        {ParvelleDocuments::ZipEntry{"[Content_Types].xml", std::vector<std::uint8_t>(types.begin(), types.end()),
                                     ParvelleDocuments::ZipCompression::deflate, 0, 0x21, 0x01800000},
         ParvelleDocuments::ZipEntry{"word/document.xml", std::vector<std::uint8_t>(xml.begin(), xml.end()),
                                     ParvelleDocuments::ZipCompression::deflate, 0, 0x21, 0x01800000}});
    return QByteArray(reinterpret_cast<const char*>(zip.data()), static_cast<qsizetype>(zip.size()));
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void movePointer(int x, int y) {
    Display* display = XOpenDisplay(nullptr);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
    XCloseDisplay(display);
}

void button(bool down) {
    Display* display = XOpenDisplay(nullptr);
    XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
    XFlush(display);
    XCloseDisplay(display);
}

// A small window of this test that starts a drag of files when pressed; the
// drag follows the pointer that the test moves with XTest onto the target.
class DragSource : public QWidget {
public:
    QList<QUrl> urls;
    QPoint target;
    Qt::DropAction result = Qt::IgnoreAction;

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* mime = new QMimeData;
        mime->setUrls(urls);
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        // Moved in steps while the drag runs, then dropped once the target has
        // said it takes the files (however long a loaded machine needs for
        // that); on the target the pointer keeps nudging, since the target
        // answers pointer motion.
        auto accepted = std::make_shared<bool>(false);
        QObject::connect(drag, &QDrag::actionChanged, this,
                         [accepted](Qt::DropAction action) { *accepted = action == Qt::CopyAction; });
        auto* steps = new QTimer(this);
        int step = 0;
        const QPoint from = mapToGlobal(rect().center());
        QObject::connect(steps, &QTimer::timeout, this, [this, steps, step, from, accepted]() mutable {
            ++step;
            const QPoint at = from + (target - from) * std::min(step, 10) / 10 + QPoint(step > 10 ? step % 2 : 0, 0);
            movePointer(at.x(), at.y());
            if ((step > 12 && *accepted) || step > 150) {
                steps->stop();
                button(false);
            }
        });
        steps->start(60);
        result = drag->exec(Qt::CopyAction);
    }
};

// Drags files from a small window of this test onto a point of the screen, as
// a user would, until the clean-files window shows (a drag that the X server's
// handshake lost, the drop never offered or declined before the target
// answered, is made again); answers that window's place, and the drag's result.
// The target is asked for before each drag: where it is now.
std::optional<QRect> dragUntilTheWindowShows(const QList<QUrl>& urls, const std::function<QPoint()>& target,
                                             const QRect& avoid, Qt::DropAction* result = nullptr) {
    DragSource source;
    source.urls = urls;
    source.setWindowTitle(QStringLiteral("drag source"));
    // Pressed without taking the focus, which would close the popover as a
    // click elsewhere does.
    source.setAttribute(Qt::WA_ShowWithoutActivating);
    source.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    source.setGeometry(avoid.right() + 40 > 1200 ? 10 : avoid.right() + 40, 600, 80, 80);
    source.show();
    if (!ParvelleTest::waitUntil([&] { return ParvelleTest::windowOnScreen("drag source").has_value(); }, 5000)) return {};
    const std::optional<QRect> from = ParvelleTest::windowOnScreen("drag source");
    std::optional<QRect> window;
    for (int attempt = 0; attempt < 3 && !window; ++attempt) {
        ParvelleTest::waitUntil([] { return false; }, 300);
        source.target = target();
        movePointer(from->center().x(), from->center().y());
        ParvelleTest::waitUntil([] { return false; }, 200);
        button(true);
        ParvelleTest::waitUntil([&] { return (window = ParvelleTest::windowOnScreen("Clean files")).has_value(); }, 10000);
        if (!window) button(false);
    }
    if (result) *result = source.result;
    return window;
}

// Starts the app under `home` past its welcome screens, and shows its popover
// (as a window: there is no tray host) through a second launch.
std::optional<QRect> startWithPopover(QProcess& app, const QProcessEnvironment& env, const QString& home) {
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(PARVELLE_APP), {});
    if (!app.waitForStarted(5000)) return {};
    if (!ParvelleTest::waitUntil([&] { return QFile::exists(home + "/runtime/parvelle-instance"); }, 30000)) {
        ADD_FAILURE() << "the app did not take its instance";
        return {};
    }
    // Launched again, as a user would when the window does not come (a loaded
    // machine may take its time).
    std::optional<QRect> popover;
    for (int attempt = 0; attempt < 3 && !popover; ++attempt) {
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(PARVELLE_APP), {});
        if (!second.waitForFinished(30000)) ADD_FAILURE() << "a second launch did not end";
        ParvelleTest::waitUntil([&] { return (popover = ParvelleTest::windowOnScreen("Parvelle")).has_value(); }, 15000);
    }
    return popover;
}

// A launch after the welcome screens: on a first launch their window opens too
// and may stand over the popover, taking the drop.
void finishWelcome(const QString& home) {
    Preferences finished;
    finished.hasCompletedOnboarding = true;
    ParvelleTest::storePreferences(home, finished);
}

// The middles of the runs of a colour down one column of an image (each run a
// chip; a run broken only by the chip's own title, a few pixels, is one run).
std::vector<int> runs(const QImage& image, const QColor& color, int x) {
    constexpr int titleGap = 12;
    std::vector<std::pair<int, int>> spans;
    int start = -1;
    for (int y = 0; y <= image.height(); ++y) {
        const bool in = y < image.height() && image.pixelColor(x, y) == color;
        if (in && start < 0) start = y;
        if (!in && start >= 0) {
            if (!spans.empty() && start - spans.back().second <= titleGap) spans.back().second = y - 1;
            else spans.emplace_back(start, y - 1);
            start = -1;
        }
    }
    std::vector<int> middles;
    for (const auto& [top, bottom] : spans) middles.push_back((top + bottom) / 2);
    return middles;
}

}  // namespace

TEST(BatchEndToEnd, DroppedFilesAreCleanedBesideTheirOriginalsAndShownInFiles) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !AccessibilityService().isTrusted())
        GTEST_SKIP() << "needs an X server with XTEST";
    ParvelleTest::PrivateBus bus;
    if (bus.address.isEmpty()) GTEST_SKIP() << "dbus-daemon is not available";
    QDBusConnection serviceSide = bus.connect(QStringLiteral("filemanager"));
    ParvelleTest::FakeFileManager fileManager;
    ASSERT_TRUE(fileManager.registerOn(serviceSide));

    QTemporaryDir home;
    QDir(home.filePath("docs")).mkpath(".");
    const QString docx = home.filePath("docs/memo.docx");
    const QString md = home.filePath("docs/notes.md");
    const QString txt = home.filePath("docs/latin1.txt");
    const QByteArray docxOriginal = docxBytes("Mee\u200Bting at ten\u2060.");
    const QByteArray mdOriginal("# Plan\n\nShip\u00AD it to\u200B Sam.\n");
    const QByteArray txtOriginal("caf\xE9 cr\xE8me\n");
    write(docx, docxOriginal);
    write(md, mdOriginal);
    write(txt, txtOriginal);

    Helper windowManager(QStringLiteral("openbox"), {});
    QProcessEnvironment env = ParvelleTest::appEnvironment(home.path());
    finishWelcome(home.path());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
    QProcess app;
    const std::optional<QRect> popover = startWithPopover(app, env, home.path());
    ASSERT_TRUE(popover.has_value()) << "app running: " << (app.state() == QProcess::Running) << ", exit " << app.exitCode();

    // Drag the three files from a window of this test onto the popover.
    Qt::DropAction result = Qt::IgnoreAction;
    const std::optional<QRect> window =
        dragUntilTheWindowShows({QUrl::fromLocalFile(docx), QUrl::fromLocalFile(md), QUrl::fromLocalFile(txt)},
                                [&] { return ParvelleTest::windowOnScreen("Parvelle").value_or(*popover).center(); },
                                *popover, &result);
    ASSERT_TRUE(window.has_value())
        << "the drop did not open the clean-files window; popover on screen: "
        << ParvelleTest::windowOnScreen("Parvelle").has_value();
    EXPECT_EQ(result, Qt::CopyAction);
    EXPECT_EQ(window->width(), 620);

    // "Clean all" has the focus: press it until both copies are written (a job
    // still being read is passed by, so the first press may not take all).
    const QString docxCopy = home.filePath("docs/memo (cleaned).docx");
    const QString mdCopy = home.filePath("docs/notes (cleaned).md");
    for (int attempt = 0; attempt < 10 && !(QFile::exists(docxCopy) && QFile::exists(mdCopy)); ++attempt) {
        ParvelleTest::pressChord({XK_space});
        ParvelleTest::waitUntil([&] { return QFile::exists(docxCopy) && QFile::exists(mdCopy); }, 2000);
    }
    ASSERT_TRUE(QFile::exists(docxCopy));
    ASSERT_TRUE(QFile::exists(mdCopy));
    EXPECT_EQ(ParvelleTest::readAll(mdCopy), QByteArray("# Plan\n\nShip it to Sam.\n"));
    EXPECT_FALSE(ParvelleTest::readAll(docxCopy).isEmpty());
    EXPECT_NE(ParvelleTest::readAll(docxCopy), docxOriginal);
    // The originals keep their bytes; the Latin-1 file gets no copy.
    EXPECT_EQ(ParvelleTest::readAll(docx), docxOriginal);
    EXPECT_EQ(ParvelleTest::readAll(md), mdOriginal);
    EXPECT_EQ(ParvelleTest::readAll(txt), txtOriginal);
    EXPECT_EQ(QDir(home.filePath("docs")).entryList(QDir::Files).size(), 5);

    // Once the queue is done: "Cleaned" chips on the first two rows, "Refused"
    // on the third (the chips sit in the column between the text and the command).
    const Palette& palette = Palette::light();
    constexpr int chipColumn = 430;
    std::vector<int> cleaned, refused;
    ASSERT_TRUE(ParvelleTest::waitUntil(
        [&] {
            const QImage shot = ParvelleTest::screenshot(*window);
            cleaned = runs(shot, palette.primarySoft, chipColumn);
            refused = runs(shot, palette.claySoft, chipColumn);
            return cleaned.size() == 2 && refused.size() == 1;
        },
        10000))
        << cleaned.size() << " cleaned and " << refused.size() << " refused rows";
    EXPECT_LT(cleaned[1], refused[0]);

    // A click on the .docx's row opens its report; its main action is "Show in Files".
    const QPoint row = window->topLeft() + QPoint(80, cleaned[0]);
    movePointer(row.x(), row.y());
    ParvelleTest::waitUntil([] { return false; }, 100);
    ParvelleTest::clickAt(row);
    ParvelleTest::waitUntil([] { return false; }, 500);
    ParvelleTest::pressChord({XK_space});
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return !fileManager.shown.isEmpty(); }, 5000))
        << "the file manager was not asked";
    EXPECT_EQ(fileManager.shown.join('|').toStdString(), QUrl::fromLocalFile(docxCopy).toString(QUrl::FullyEncoded).toStdString());

    ParvelleTest::stop(app);
}

// The places the app reports for its popover's paste box and Quit button.
std::map<QByteArray, QRect> popoverPlaces(const QString& path) {
    std::map<QByteArray, QRect> places;
    for (const QByteArray& line : ParvelleTest::readAll(path).split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 5) places[parts[0]] = QRect(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt());
    }
    return places;
}

// A file dragged onto the paste box goes to the clean-files queue (it is not
// typed into the box as its path), with a named pipe beside it that nothing
// writes to; Quit in the popover then ends the process at once.
TEST(BatchEndToEnd, FilesDroppedOnThePasteBoxAreQueuedAndQuitEndsAtOnce) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !AccessibilityService().isTrusted())
        GTEST_SKIP() << "needs an X server with XTEST";
    QTemporaryDir home;
    QDir(home.filePath("docs")).mkpath(".");
    const QString notes = home.filePath("docs/notes.md");
    write(notes, QByteArray("Ship\u00AD it.\n"));
    const QString pipe = home.filePath("docs/pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString hookFile = home.filePath("popover.txt");

    Helper windowManager(QStringLiteral("openbox"), {});
    QProcessEnvironment env = ParvelleTest::appEnvironment(home.path());
    env.insert(QStringLiteral("PARVELLE_TEST_POPOVER_FILE"), hookFile);
    finishWelcome(home.path());
    QProcess app;
    const std::optional<QRect> popover = startWithPopover(app, env, home.path());
    ASSERT_TRUE(popover.has_value()) << "app running: " << (app.state() == QProcess::Running);
    // A control where it has settled (the window manager places the popover
    // after it is shown): the same place in two readings a moment apart.
    const auto settled = [&](const QByteArray& name) {
        QRect before;
        ParvelleTest::waitUntil(
            [&] {
                const auto places = popoverPlaces(hookFile);
                const auto found = places.find(name);
                const bool same = found != places.end() && found->second == before;
                before = found != places.end() ? found->second : QRect();
                ParvelleTest::waitUntil([] { return false; }, 150);
                return same;
            },
            10000);
        return before.center();
    };
    const auto pasteBox = [&] { return settled("pasteBox"); };

    // Dropped on the paste box: the clean-files window opens with both files.
    const std::optional<QRect> window =
        dragUntilTheWindowShows({QUrl::fromLocalFile(notes), QUrl::fromLocalFile(pipe)}, pasteBox, *popover);
    ASSERT_TRUE(window.has_value()) << "the drop on the paste box did not open the clean-files window";
    // The pipe is refused at once (its "Refused" chip shows; nothing waits for a writer).
    EXPECT_TRUE(ParvelleTest::waitUntil(
        [&] { return runs(ParvelleTest::screenshot(*window), Palette::light().claySoft, 430).size() == 1; }, 10000));

    // The popover brought forward again (a launch shows it), then its Quit.
    QProcess again;
    again.setProcessEnvironment(env);
    again.start(QStringLiteral(PARVELLE_APP), {});
    ASSERT_TRUE(again.waitForFinished(30000));
    for (int attempt = 0; attempt < 3 && app.state() == QProcess::Running; ++attempt) {
        ParvelleTest::clickAt(settled("quit"));
        app.waitForFinished(attempt == 0 ? 10000 : 3000);
    }
    EXPECT_EQ(app.state(), QProcess::NotRunning) << "Quit did not end the app";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    ParvelleTest::stop(app);
    // Nothing was written beside the files.
    EXPECT_EQ(QDir(home.filePath("docs")).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 2);
}
