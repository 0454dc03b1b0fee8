// The Updates section and the result window: what they show for each state of
// the updater, what pressing does, and renders in light and dark (saved under
// $PARVELLE_RENDER_DIR, default /tmp/parvelle-updates-renders).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Updates/AppcastUpdater.h"
#include "Parvelle/Updates/ParvelleUpdater.h"
#include "Parvelle/Updates/UpdateResultWindow.h"
#include "Parvelle/Updates/UpdatesSection.h"
#include "QtTestSupport.h"
#include "Updates/LoopbackFeedServer.h"

using namespace Parvelle;

namespace {

QString renderDir() { return ParvelleTest::renderDirectory(QStringLiteral("parvelle-updates-renders")); }

// The section as it sits in the settings form: on paper, at the form's width.
QImage renderSection(UpdatesSection& section, ColorScheme scheme, const QString& name) {
    // The section is borrowed into a stack host only for the render, and the host's scheme and
    // size decide what the image shows.
    QWidget host;
    // The fixed width sets the grab's width, so the 520 expected by the render test comes from
    // Tokens::settingsWidth.
    host.setFixedWidth(static_cast<int>(Tokens::settingsWidth));
    // Without an auto-filled background the paper colour would not be painted, and the image would
    // show transparency around the section.
    host.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(30, 20, 30, 20);
    section.setParent(&host);
    layout->addWidget(&section);
    // The scheme is set on the host holding the section before sizing and grabbing, so the image
    // is taken in that scheme.
    Theme::setScheme(&host, scheme);
    host.adjustSize();
    QImage image = host.grab().toImage();
    image.save(renderDir() + u'/' + name + (scheme == ColorScheme::dark ? QStringLiteral("-dark.png")
                                                                          : QStringLiteral("-light.png")));
    // The section lives on the caller's stack, and a Qt parent deletes its children. Detaching it
    // before the host is destroyed keeps the host from deleting it.
    section.setParent(nullptr);
    return image;
}

// Turns the labels into their texts in the same order, so a whole caption list can be compared
// with one QStringList.
QStringList texts(const QList<TextLabel*>& labels) {
    QStringList out;
    for (const TextLabel* label : labels) out << label->text();
    return out;
}

// A feed address makes the updater count as set up; the not-set-up cases use UpdaterPolicy::m3()
// instead.
UpdaterPolicy withFeed() {
    UpdaterPolicy policy = UpdaterPolicy::release();
    policy.feedURL = QUrl(QStringLiteral("https://updates.example/releases/appcast.xml"));
    return policy;
}

}  // namespace

TEST(UpdatesSection, SaysWhatAutomaticChecksDoAndFollowsTheSwitch) {
    ParvelleTest::app();
    // As the Case fields below name them: it can check, has no last check, and the installed
    // version is 1.0.0.
    ParvelleUpdater updater(withFeed(), true, std::nullopt, QStringLiteral("1.0.0"));
    UpdatesSection section(updater);
    Theme::setScheme(&section, ColorScheme::light);
    const Palette& light = Palette::light();

    EXPECT_TRUE(section.toggle()->isChecked());
    EXPECT_EQ(texts(section.captions()), (QStringList{AppStrings::Updates::whatItDoes,
                                                      AppStrings::Updates::nothingIsDownloaded,
                                                      AppStrings::Updates::nothingIsSent}));
    // The second and third captions use different inks: ink2, then the lighter ink3.
    EXPECT_EQ(section.captions()[1]->resolvedColor(), light.ink2);
    EXPECT_EQ(section.captions()[2]->resolvedColor(), light.ink3);
    EXPECT_EQ(section.versionLine()->text(), QStringLiteral("Parvelle 1.0.0"));
    EXPECT_EQ(section.lastCheckLine()->text(), QStringLiteral("Not checked yet"));

    // Off: the updater's own setting changes once, and the single caption follows.
    QSignalSpy automatic(&updater, &ParvelleUpdater::automaticallyChecksForUpdatesChanged);
    // Clicking the checked toggle turns automatic checks off on the updater itself, not only in
    // the widget.
    section.toggle()->click();
    EXPECT_FALSE(updater.automaticallyChecksForUpdates());
    // Exactly one change signal, so the click does not echo back through the section.
    EXPECT_EQ(automatic.count(), 1);
    EXPECT_EQ(texts(section.captions()), QStringList{AppStrings::Updates::manualOnly});
    // A change made elsewhere shows too.
    updater.setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(section.toggle()->isChecked());
    EXPECT_EQ(section.captions().size(), 3);
}

TEST(UpdatesSection, CheckNowFollowsTheClientAndTheLastCheckIsShownWithPlainSpaces) {
    ParvelleTest::app();
    // The loopback feed lists only 1.0.0, so a check of installed 1.0.0 ends as up to date.
    ParvelleTest::LoopbackFeedServer server;
    server.body = ParvelleTest::feedOf({"1.0.0"});
    auto client = std::make_unique<AppcastUpdater>(server.url(), QStringLiteral("1.0.0"));
    // With automatic checks off, the button press is the only thing that starts a check.
    client->setAutomaticallyChecksForUpdates(false);
    std::vector<UpdateCheckResult> shown;
    // The user driver collects results instead of showing a window, so the test can read the
    // outcome.
    client->setUserDriver([&](const UpdateCheckResult& result) { shown.push_back(result); });
    UpdaterPolicy policy = withFeed();
    policy.feedURL = server.url();
    ParvelleUpdater updater(policy, std::move(client));
    UpdatesSection section(updater);
    // Not started: nothing to press.
    EXPECT_FALSE(section.checkNowButton()->isEnabled());
    ASSERT_TRUE(updater.start());
    EXPECT_TRUE(section.checkNowButton()->isEnabled());

    section.checkNowButton()->click();
    // Waits for both the result and a re-enabled button, for at most 15 seconds, before reading
    // the last-check line.
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return shown.size() == 1 && section.checkNowButton()->isEnabled(); },
                                        15000));
    EXPECT_EQ(shown[0].outcome, UpdateCheckResult::Outcome::upToDate);
    const QString line = section.lastCheckLine()->text();
    EXPECT_EQ(line, AppStrings::Updates::lastChecked(*updater.lastCheckedAt()));
    EXPECT_TRUE(line.startsWith(QStringLiteral("Last checked ")));
    // Any space character other than U+0020 fails, such as a no-break space that date formatting
    // may insert.
    for (QChar c : line) EXPECT_TRUE(c == u' ' || !c.isSpace()) << line.toStdString();
}

TEST(UpdatesSection, ABuildWithoutAFeedSaysUpdatesAreNotSetUp) {
    ParvelleTest::app();
    // No feed in the policy and none in the client, so start() returns false and the section must
    // show the not-set-up state.
    ParvelleUpdater updater(UpdaterPolicy::m3(), std::make_unique<AppcastUpdater>(std::nullopt, QStringLiteral("1.0.0")));
    EXPECT_FALSE(updater.start());
    UpdatesSection section(updater);
    EXPECT_EQ(texts(section.captions()), QStringList{AppStrings::Updates::notSetUp});
    EXPECT_FALSE(section.toggle()->isEnabled());
    EXPECT_FALSE(section.checkNowButton()->isEnabled());
}

TEST(UpdatesSection, RendersEachStateInLightAndDark) {
    ParvelleTest::app();
    // A fixed UTC time keeps the rendered last-check line the same on every run.
    const QDateTime checked(QDate(2024, 11, 5), QTime(9, 41), Qt::UTC);
    struct Case {
        const char* name;
        UpdaterPolicy policy;
        bool automatic;
        bool canCheck;
        std::optional<QDateTime> last;
    };
    const Case cases[] = {
        {"updates-automatic", withFeed(), true, true, checked},
        {"updates-manual", withFeed(), false, false, std::nullopt},
        {"updates-not-set-up", UpdaterPolicy::m3(), false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            // A fresh updater and section for each scheme, so no state carries over between the
            // two renders.
            ParvelleUpdater updater(c.policy, c.canCheck, c.last, QStringLiteral("1.0.0"));
            updater.setAutomaticallyChecksForUpdates(c.automatic);
            UpdatesSection section(updater);
            const QImage image = renderSection(section, scheme, QString::fromLatin1(c.name));
            EXPECT_EQ(image.width(), 520);
            EXPECT_GT(image.height(), 100);
        }
    }
}

TEST(UpdateResultWindow, OffersTheDownloadPageOnlyForANewVersion) {
    ParvelleTest::app();
    const Appcast appcast = *Appcast::parse(ParvelleTest::feedOf({"1.0.0", "1.2.0"})).appcast;
    std::vector<QUrl> opened;
    // The opener records each address it is asked to open and reports success by returning true.
    UpdateResultPresenter presenter([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_EQ(presenter.window(), nullptr);  // built on the first result

    // A feed of 1.0.0 and 1.2.0 judged against installed 1.0.0 gives 1.2.0 as the new version.
    presenter.show(UpdateCheckResult::judge(appcast, QStringLiteral("1.0.0")));
    UpdateResultView* window = presenter.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), AppStrings::Updates::resultWindowTitle);
    EXPECT_EQ(window->title()->text(), QStringLiteral("Parvelle 1.2.0 is available"));
    EXPECT_FALSE(window->openButton()->isHidden());
    EXPECT_TRUE(window->closeButton()->isHidden());
    window->openButton()->click();
    // Only the 1.2.0 download address is opened, once, by the open button.
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl(QStringLiteral("https://parvelle.example/download/1.2.0"))});
    // The window is waited on for up to two seconds rather than checked at once; opening the
    // download page removes the window.
    ParvelleTest::waitUntil([&] { return presenter.window() == nullptr; }, 2000);
    EXPECT_EQ(presenter.window(), nullptr);

    // Judged against 1.2.0, nothing newer exists, so the new window hides the open button.
    presenter.show(UpdateCheckResult::judge(appcast, QStringLiteral("1.2.0")));
    ASSERT_NE(presenter.window(), nullptr);
    EXPECT_EQ(presenter.window()->title()->text(), AppStrings::Updates::upToDateTitle);
    EXPECT_TRUE(presenter.window()->openButton()->isHidden());
    // A later result replaces what the open window says.
    UpdateCheckResult failed;
    failed.installedVersion = QStringLiteral("1.2.0");
    failed.feedError = AppcastError::badVersion;
    presenter.show(failed);
    EXPECT_EQ(presenter.window()->title()->text(), AppStrings::Updates::failedTitle);
    EXPECT_EQ(presenter.window()->body()->text(), AppStrings::Updates::feedError(AppcastError::badVersion));
    presenter.window()->closeButton()->click();
    // Closing opens nothing: the count stays at the single open from before.
    EXPECT_EQ(opened.size(), 1u);
}

TEST(UpdateResultWindow, AMinimisedWindowComesBackWithTheNextResult) {
    ParvelleTest::app();
    const Appcast appcast = *Appcast::parse(ParvelleTest::feedOf({"1.0.0"})).appcast;
    UpdateResultPresenter presenter([](const QUrl&) { return true; });
    presenter.show(UpdateCheckResult::judge(appcast, QStringLiteral("1.0.0")));
    ASSERT_NE(presenter.window(), nullptr);
    // Minimising keeps the window alive, so the next show must restore it rather than build a new
    // one.
    presenter.window()->showMinimized();
    presenter.show(UpdateCheckResult::judge(appcast, QStringLiteral("1.0.0")));
    EXPECT_TRUE(presenter.window()->isVisible());
    EXPECT_FALSE(presenter.window()->isMinimized());
    presenter.window()->close();
}

TEST(UpdateResultWindow, RendersEachOutcomeInLightAndDark) {
    ParvelleTest::app();
    // One version in the feed: judged against 1.0.0 it is an update, and against 1.2.0 it is up to
    // date.
    const Appcast appcast = *Appcast::parse(ParvelleTest::feedOf({"1.2.0"})).appcast;
    UpdateCheckResult failed;
    failed.installedVersion = QStringLiteral("1.0.0");
    // An unreachable feed with a detail string, which the failed render shows.
    failed.failure = UpdateCheckResult::Failure::unreachable;
    failed.detail = QStringLiteral("Connection refused");
    const std::pair<const char*, UpdateCheckResult> cases[] = {
        {"update-available", UpdateCheckResult::judge(appcast, QStringLiteral("1.0.0"))},
        {"update-up-to-date", UpdateCheckResult::judge(appcast, QStringLiteral("1.2.0"))},
        {"update-failed", failed},
    };
    for (const auto& [name, result] : cases) {
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            // The view is built directly, without a presenter, so only setResult and the scheme
            // shape the image.
            UpdateResultView view;
            view.setResult(result);
            Theme::setScheme(&view, scheme);
            view.adjustSize();
            const QImage image = view.grab().toImage();
            image.save(renderDir() + u'/' + QString::fromLatin1(name) +
                       (scheme == ColorScheme::dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
            EXPECT_EQ(image.width(), 420);
            // A pixel near the corner must be the scheme's paper colour, which shows the window's
            // background is painted in that scheme.
            EXPECT_EQ(image.pixelColor(2, 2), Palette::of(scheme).paper);
        }
    }
}
