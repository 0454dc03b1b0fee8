// The way into the renders and the PNG writer: which command lines ask for
// the renders and where they go, and one view into one file (its size, its
// clear background, the theme and flag it is drawn with, the settle time
// before the capture, and what is said when nothing can be written).
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "Parvelle/Design/Theme.h"
#include "Parvelle/Render/DesignRenders.h"
#include "QtTestSupport.h"
#include "Render/StderrCapture.h"

using namespace Parvelle;
namespace DR = Parvelle::DesignRenders;

namespace {

// The lines of the run's own on standard error (Qt may add notes of its own).
QStringList renderLines(const QByteArray& captured) {
    QStringList lines;
    for (const QString& line : QString::fromUtf8(captured).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("[design-renders]"))) lines << line;
    return lines;
}

// A view that asks for a size, paints a square inset from its edges in the
// palette's primary, and notes how it was drawn.
class Probe : public QWidget {
public:
    explicit Probe(QSize size) : size_(size) {}
    QSize sizeHint() const override { return size_; }

    bool paintedAsRender = false;
    QColor paintedPrimary;
    QColor square = Qt::red;

protected:
    void paintEvent(QPaintEvent*) override {
        paintedAsRender = Theme::isDesignRender(this);
        paintedPrimary = Theme::palette(this).primary;
        QPainter(this).fillRect(rect().adjusted(4, 4, -4, -4), square);
    }

private:
    QSize size_;
};

// A view whose height depends on its width (area 1200).
class Wrapping : public QWidget {
public:
    QSize sizeHint() const override { return {60, 20}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return 1200 / width; }
};

}  // namespace

TEST(RenderEntry, TheOutputFolderFromTheCommandLine) {
    const QString cwd = QDir::currentPath();
    struct Case {
        QStringList arguments;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {{"parvelle"}, std::nullopt},
        {{"parvelle", "--render-designs"}, std::nullopt},                      // nothing after it
        {{"parvelle", "--render-designs=/tmp/x"}, std::nullopt},               // only begins with the switch
        {{"parvelle", "-render-designs", "/tmp/x"}, std::nullopt},
        {{"parvelle", "--render-designs", "/tmp/out"}, "/tmp/out"},
        {{"parvelle", "--render-designs", "/tmp/out/"}, "/tmp/out"},           // no trailing slash
        {{"parvelle", "--render-designs", "/tmp/a/./b/../out"}, "/tmp/a/out"},  // standardized
        {{"parvelle", "--render-designs", "/"}, "/"},
        {{"parvelle", "--render-designs", "shots/../out"}, cwd + "/out"},      // relative to the working folder
        {{"parvelle", "--render-designs", "--verbose"}, cwd + "/--verbose"},   // whatever follows is the path
        {{"parvelle", "--render-designs", "/first", "--render-designs", "/second"}, "/first"},
        {{"parvelle", "--other", "--render-designs", "/x", "more"}, "/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DR::requestedOutputDirectory(c.arguments), c.expected) << c.arguments.join(' ').toStdString();

    // The process's own arguments, as main() hands them over.
    char program[] = "parvelle", flag[] = "--render-designs", path[] = "/tmp/renders";
    char* argv[] = {program, flag, path, nullptr};
    EXPECT_EQ(DR::requestedOutputDirectory(3, argv), QStringLiteral("/tmp/renders"));
    EXPECT_EQ(DR::requestedOutputDirectory(2, argv), std::nullopt);
}

TEST(RenderEntry, TheLastUpdateCheckIsAFixedDate) {
    EXPECT_EQ(DR::lastUpdateCheck().toSecsSinceEpoch(), 1787476260);
    EXPECT_EQ(DR::lastUpdateCheck().toUTC().toString(Qt::ISODate), QStringLiteral("2026-08-23T09:11:00Z"));
    EXPECT_EQ(&DR::lastUpdateCheck(), &DR::lastUpdateCheck());
}

TEST(RenderWriter, WritesTheViewAtItsOwnSizeOnAClearBackground) {
    ParvelleTest::app();
    QTemporaryDir dir;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Probe view(QSize(37, 23));
        ParvelleTest::StderrCapture capture;
        DR::write(view, dir.path(), QStringLiteral("probe-x"), scheme);
        EXPECT_TRUE(renderLines(capture.text()).isEmpty());

        QImage image(dir.filePath(QStringLiteral("probe-x.png")));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(37, 23));
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);  // nothing painted there: clear
        EXPECT_EQ(image.pixelColor(18, 11), QColor(Qt::red));
        // Drawn as a design render, in the scheme's palette, and closed again.
        EXPECT_TRUE(view.paintedAsRender);
        EXPECT_EQ(view.paintedPrimary, Palette::of(scheme).primary);
        EXPECT_FALSE(view.isVisible());
    }
}

TEST(RenderWriter, TheGivenHeightOrTheHeightForTheViewsOwnWidth) {
    ParvelleTest::app();
    QTemporaryDir dir;
    {
        Wrapping view;
        DR::write(view, dir.path(), QStringLiteral("own"), ColorScheme::light);
        EXPECT_EQ(QImage(dir.filePath(QStringLiteral("own.png"))).size(), QSize(60, 20));
    }
    {
        Probe view(QSize(30, 10));
        DR::write(view, dir.path(), QStringLiteral("given"), ColorScheme::light, 44.4);
        EXPECT_EQ(QImage(dir.filePath(QStringLiteral("given.png"))).size(), QSize(30, 44));
    }
    // A side the view fixes is drawn at that size, whatever it asks for; a given height still wins.
    struct Fixed {
        std::optional<int> width, height;
        std::optional<double> given;
        QSize expected;
    };
    const Fixed cases[] = {
        {70, 50, {}, {70, 50}},
        {70, {}, {}, {70, 1200 / 70}},
        {{}, 50, {}, {60, 50}},
        {70, 50, 12.0, {70, 12}},
    };
    for (const Fixed& c : cases) {
        Wrapping view;
        if (c.width) view.setFixedWidth(*c.width);
        if (c.height) view.setFixedHeight(*c.height);
        DR::write(view, dir.path(), QStringLiteral("fixed"), ColorScheme::light, c.given);
        EXPECT_EQ(QImage(dir.filePath(QStringLiteral("fixed.png"))).size(), c.expected);
    }
}

TEST(RenderWriter, TimersAndDeferredWorkRunBeforeTheCapture) {
    ParvelleTest::app();
    QTemporaryDir dir;
    Probe view(QSize(20, 20));
    // Work a view schedules when it is shown lands in the picture.
    QTimer::singleShot(DR::settleMilliseconds / 2, &view, [&view] {
        view.square = Qt::blue;
        view.update();
    });
    DR::write(view, dir.path(), QStringLiteral("settled"), ColorScheme::light);
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("settled.png"))).pixelColor(10, 10), QColor(Qt::blue));
}

TEST(RenderWriter, AnEmptyViewIsSaidAndWritesNothing) {
    ParvelleTest::app();
    QTemporaryDir dir;
    for (const QSize size : {QSize(0, 30), QSize(30, 1), QSize(1, 1)}) {
        Probe view(size);
        ParvelleTest::StderrCapture capture;
        DR::write(view, dir.path(), QStringLiteral("empty-light"), ColorScheme::light);
        EXPECT_EQ(renderLines(capture.text()), QStringList{QStringLiteral("[design-renders] FAILED (empty) empty-light")});
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("empty-light.png"))));
        EXPECT_FALSE(view.isVisible());
    }
    // A view of 2 by 2 is drawn.
    Probe small(QSize(2, 2));
    DR::write(small, dir.path(), QStringLiteral("small"), ColorScheme::light);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("small.png"))));
}

TEST(RenderWriter, AFileThatCannotBeWrittenIsNotReportedAndAnOldFileIsReplaced) {
    ParvelleTest::app();
    QTemporaryDir dir;
    // The folder is a regular file: nothing can be written into it, and nothing is said.
    const QString notAFolder = dir.filePath(QStringLiteral("file"));
    {
        QFile file(notAFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    Probe view(QSize(10, 10));
    ParvelleTest::StderrCapture capture;
    DR::write(view, notAFolder, QStringLiteral("probe"), ColorScheme::light);
    EXPECT_TRUE(renderLines(capture.text()).isEmpty());
    QFile kept(notAFolder);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));

    // A file of the same name from before is replaced, not appended to.
    const QString earlier = dir.filePath(QStringLiteral("probe.png"));
    {
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100000, 'x'));
    }
    DR::write(view, dir.path(), QStringLiteral("probe"), ColorScheme::light);
    EXPECT_EQ(QImage(earlier).size(), QSize(10, 10));
    EXPECT_LT(QFile(earlier).size(), 100000);
}
