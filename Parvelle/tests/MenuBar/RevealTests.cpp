// The verdict's reveal: a group holding a card with its own shadow draws
// without painter warnings while the reveal plays, and the shadow is back once
// the reveal settles, or once a newer reveal replaces it.
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "MenuBar/Reveal.h"
#include "QtTestSupport.h"

using namespace Parvelle;

namespace {

QStringList g_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) g_warnings << message;
}

struct Group {
    QWidget widget;
    QWidget* card = new QWidget();
    QGraphicsDropShadowEffect* shadow = new QGraphicsDropShadowEffect();

    Group() {
        widget.resize(200, 120);
        auto* layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(12, 12, 12, 12);
        card->setAutoFillBackground(true);
        layout->addWidget(card);
        shadow->setBlurRadius(20);
        shadow->setOffset(0, 4);
        card->setGraphicsEffect(shadow);
        widget.show();
    }
};

}  // namespace

TEST(Reveal, AGroupWithAShadowedCardDrawsCleanlyAndGetsItsShadowBack) {
    ParvelleTest::app();
    Group group;
    ParvelleTest::waitUntil([] { return false; }, 50);  // the first paint, before any reveal
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    Reveal::play(&group.widget, 0.2, 4.0);
    const bool playing = group.widget.graphicsEffect() != nullptr;
    QImage image(group.widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    group.widget.render(&image);
    const bool settled = ParvelleTest::waitUntil([&] { return group.widget.graphicsEffect() == nullptr; });
    qInstallMessageHandler(previous);

    EXPECT_TRUE(playing);
    EXPECT_TRUE(settled);
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(group.shadow->isEnabled());
}

TEST(Reveal, ARestartedRevealStillGivesTheShadowBackWhenItSettles) {
    ParvelleTest::app();
    Group group;
    Reveal::play(&group.widget, 0.2, 4.0);
    Reveal::play(&group.widget, 0.2, 4.0);  // replaces the first, which never finishes
    EXPECT_FALSE(group.shadow->isEnabled());
    EXPECT_TRUE(ParvelleTest::waitUntil([&] { return group.widget.graphicsEffect() == nullptr; }));
    EXPECT_TRUE(group.shadow->isEnabled());
}
