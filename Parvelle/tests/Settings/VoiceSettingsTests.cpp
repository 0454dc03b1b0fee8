// The Voice tab on a voice folder of its own: the three status lines from the
// summary, the stamp and the model check; which actions are enabled; the
// summary read again each time the tab shows; Forget behind its question, a
// cancelled or closed one deleting nothing, the question in light and dark;
// the pronoun saved; the rebuild started.
#include <filesystem>
#include <fstream>
#include <functional>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/SegmentedPicker.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Settings/ForgetConfirmation.h"
#include "Parvelle/Settings/VoiceSettings.h"
#include "Parvelle/Voice/VoiceCoordinator.h"
#include "Parvelle/Voice/VoiceWindowPresenting.h"
#include "RenderSupport.h"
#include "SettingsFixture.h"

using namespace Parvelle;
using ParvelleTest::SettingsFixture;
using VoiceEngine::VoiceCorpusMeta;

namespace {

// Builds a corpus summary with only the counts and the ready flag set; the thresholds keep their
// defaults, which the status line shows as 60 messages or 2000 words.
VoiceCorpusMeta summary(std::int64_t messages, std::int64_t words, bool ready) {
    VoiceCorpusMeta meta;
    meta.messages = messages;
    meta.words = words;
    meta.ready = ready;
    return meta;
}

// mkpath runs first so the voice folder exists; an ASSERT inside this void helper only returns
// from the helper, and the calling test carries on after a failed open.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Writes the summary in the text the corpus store itself produces, to corpus.meta.json in the
// voice folder.
void writeSummary(const SettingsFixture& f, const VoiceCorpusMeta& meta) {
    writeFile(f.voiceDir + QStringLiteral("/corpus.meta.json"),
              QByteArray::fromStdString(VoiceEngine::VoiceCorpusStore::metaText(meta)));
}

// Writes a profile through VoiceProfileStore and returns its stamp, so tests can compare the tab's
// line with the stamp's builtAt instead of a fixed string.
VoiceProfileStamp writeStamp(const SettingsFixture& f) {
    return VoiceProfileStore(f.voiceDir).write("A profile.", std::string(64, 'a'), "they",
                                               QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53), Qt::UTC));
}

// A corpus large enough for a profile: sixty messages of forty words.
void writeReadyCorpus(const SettingsFixture& f) {
    // Rows go through the corpus store, so both the corpus and its summary exist; 60 rows meet the
    // 60-message threshold, and 60 × 40 = 2400 words also pass 2000.
    std::vector<VoiceEngine::VoiceRow> rows;
    for (int i = 0; i < 60; ++i) {
        VoiceEngine::VoiceRow row;
        row.ts = "2024-01-01T10:00:00Z";
        row.source = "text";
        row.text = "Message " + std::to_string(i) +
                   " says that we will meet on Tuesday at the usual place, and I will bring the notes from "
                   "last week so that everyone can read them before we start talking about the plan again.";
        row.words = 40;
        rows.push_back(row);
    }
    VoiceEngine::VoiceCorpusStore(f.voiceDir.toStdString()).write(rows, std::nullopt);
}

}  // namespace

// corpusLine, canRebuild, modelLine, profileLine and canForget are called as static functions on
// plain values, so every case is checked without building a tab.
TEST(VoiceTab, StatusLinesAndEnabledActions) {
    struct Corpus {
        std::optional<VoiceCorpusMeta> meta;
        QString line;
        bool canRebuild;
    };
    // canRebuild matches ready in each row: 4 messages with 2400 words are ready by words, 75 with
    // 1500 by messages, and 1 with 300 by neither.
    const Corpus corpora[] = {
        {std::nullopt, "Nothing imported yet", false},
        {summary(12, 340, false), "12 messages, 340 words; ready at 60 messages or 2000 words", false},
        // The nouns stay plural for one.
        {summary(1, 300, false), "1 messages, 300 words; ready at 60 messages or 2000 words", false},
        {summary(4, 2400, true), "Ready: 4 messages, 2400 words", true},
        {summary(75, 1500, true), "Ready: 75 messages, 1500 words", true},
        // No grouping of thousands.
        {summary(12345, 1234567, true), "Ready: 12345 messages, 1234567 words", true},
    };
    for (const Corpus& c : corpora) {
        EXPECT_EQ(VoiceSettings::corpusLine(c.meta), c.line);
        EXPECT_EQ(VoiceSettings::canRebuild(c.meta), c.canRebuild) << c.line.toStdString();
    }
    // The thresholds are the summary's own.
    VoiceCorpusMeta custom = summary(3, 30, false);
    // With thresholds of 10 and 500, a summary of 3 messages and 30 words prints those numbers, so
    // the line takes its thresholds from the summary rather than from constants.
    custom.thresholdMessages = 10;
    custom.thresholdWords = 500;
    EXPECT_EQ(VoiceSettings::corpusLine(custom), QStringLiteral("3 messages, 30 words; ready at 10 messages or 500 words"));

    using State = VoiceRuntime::VoiceModelState;
    // nullopt means no model check has run yet; each checked state has its own line.
    EXPECT_EQ(VoiceSettings::modelLine(std::nullopt), QStringLiteral("Not checked yet"));
    EXPECT_EQ(VoiceSettings::modelLine(State::ollamaMissing), QStringLiteral("Ollama is not running"));
    EXPECT_EQ(VoiceSettings::modelLine(State::modelMissing), QStringLiteral("Not downloaded"));
    EXPECT_EQ(VoiceSettings::modelLine(State::ready), QStringLiteral("Downloaded"));
    EXPECT_EQ(VoiceSettings::modelLine(State::insufficientMemory), QStringLiteral("This computer has under 16 GB"));

    EXPECT_EQ(VoiceSettings::profileLine(std::nullopt), QStringLiteral("Not built yet"));
    const VoiceProfileStamp stamp{std::string(64, 'a'), "they", QDateTime(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC)};
    // The expected text comes from profileBuilt, so the test follows whatever date format that
    // function produces.
    EXPECT_EQ(VoiceSettings::profileLine(stamp), AppStrings::Voice::profileBuilt(stamp.builtAt));

    // Forget: while messages are counted, or a profile exists.
    EXPECT_FALSE(VoiceSettings::canForget(std::nullopt, std::nullopt));
    EXPECT_FALSE(VoiceSettings::canForget(summary(0, 0, false), std::nullopt));
    EXPECT_TRUE(VoiceSettings::canForget(summary(1, 3, false), std::nullopt));
    EXPECT_TRUE(VoiceSettings::canForget(std::nullopt, stamp));
}

// The tab reads the folder again on each show, not only when it is built.
TEST(VoiceTab, ReadsTheFolderEachTimeItShowsAndAnUnreadableSummaryIsNone) {
    SettingsFixture f;
    VoiceSettings tab(*f.model);
    tab.show();
    EXPECT_EQ(tab.corpusValue()->text(), QStringLiteral("Nothing imported yet"));
    EXPECT_EQ(tab.profileValue()->text(), QStringLiteral("Not built yet"));
    EXPECT_EQ(tab.modelValue()->text(), QStringLiteral("Not checked yet"));
    EXPECT_FALSE(tab.rebuildButton()->isEnabled());
    EXPECT_FALSE(tab.forgetButton()->isEnabled());
    // Rewrite and Import stay enabled with nothing imported, unlike Rebuild and Forget.
    EXPECT_TRUE(tab.rewriteButton()->isEnabled());
    EXPECT_TRUE(tab.importButton()->isEnabled());

    // Files written while the tab was away show when it comes back.
    writeSummary(f, summary(12, 340, false));
    const VoiceProfileStamp stamp = writeStamp(f);
    tab.hide();
    tab.show();
    EXPECT_EQ(tab.corpusValue()->text(), QStringLiteral("12 messages, 340 words; ready at 60 messages or 2000 words"));
    EXPECT_EQ(tab.profileValue()->text(), AppStrings::Voice::profileBuilt(stamp.builtAt));
    EXPECT_FALSE(tab.rebuildButton()->isEnabled());
    // Forget is on because 12 messages are counted and a stamp exists; Rebuild stays off because
    // the summary is not ready.
    EXPECT_TRUE(tab.forgetButton()->isEnabled());

    // A summary that does not parse reads as none, and says nothing more.
    writeFile(f.voiceDir + QStringLiteral("/corpus.meta.json"), "{ not json");
    tab.hide();
    tab.show();
    EXPECT_EQ(tab.corpusValue()->text(), QStringLiteral("Nothing imported yet"));
    // The profile alone still lets the user forget it.
    EXPECT_TRUE(tab.forgetButton()->isEnabled());
}

// Forget asks first; a cancel keeps both files and the status lines, and the tab drops its pointer
// to the question.
TEST(VoiceTab, ForgetAsksFirstAndACancelDeletesNothing) {
    SettingsFixture f;
    writeSummary(f, summary(75, 1500, true));
    writeStamp(f);
    VoiceSettings tab(*f.model);
    tab.show();
    EXPECT_TRUE(tab.rebuildButton()->isEnabled());

    tab.forgetButton()->click();
    ForgetConfirmation* dialog = tab.forgetConfirmation();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->title()->text(), QStringLiteral("Forget your voice?"));
    EXPECT_EQ(dialog->body()->text(), AppStrings::Voice::forgetConfirmBody);
    dialog->cancelButton()->click();
    // processEvents lets the work queued by the click run before the dialog pointer and the files
    // are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(tab.forgetConfirmation(), nullptr);
    EXPECT_TRUE(QFile::exists(f.voiceDir + QStringLiteral("/corpus.meta.json")));
    EXPECT_TRUE(QFile::exists(f.voiceDir + QStringLiteral("/profile.meta.json")));
    EXPECT_EQ(tab.corpusValue()->text(), QStringLiteral("Ready: 75 messages, 1500 words"));

    tab.forgetButton()->click();
    dialog = tab.forgetConfirmation();
    ASSERT_NE(dialog, nullptr);
    // Confirming deletes both the corpus summary and the profile stamp; every line and button
    // returns to the empty state, and the failure line stays hidden.
    dialog->forgetButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(f.voiceDir + QStringLiteral("/corpus.meta.json")));
    EXPECT_FALSE(QFile::exists(f.voiceDir + QStringLiteral("/profile.meta.json")));
    EXPECT_EQ(tab.corpusValue()->text(), QStringLiteral("Nothing imported yet"));
    EXPECT_EQ(tab.profileValue()->text(), QStringLiteral("Not built yet"));
    EXPECT_FALSE(tab.rebuildButton()->isEnabled());
    EXPECT_FALSE(tab.forgetButton()->isEnabled());
    EXPECT_FALSE(tab.forgetFailure()->isVisibleTo(&tab));

    // Shown again, the tab finds nothing on disk either.
    tab.hide();
    tab.show();
    // A fresh read after the hide and show finds the folder empty too, so the cleared lines are
    // not just the tab's memory.
    EXPECT_EQ(tab.corpusValue()->text(), QStringLiteral("Nothing imported yet"));
    EXPECT_EQ(tab.profileValue()->text(), QStringLiteral("Not built yet"));
}

// The deletion fails here, and the tab shows the forgetFailed text.
TEST(VoiceTab, AForgetThatCannotDeleteSaysSo) {
    SettingsFixture f;
    writeSummary(f, summary(12, 340, false));
    VoiceSettings tab(*f.model);
    tab.show();
    // A folder in the summary's place cannot be removed as a file.
    QFile::remove(f.voiceDir + QStringLiteral("/corpus.jsonl"));
    QDir().mkpath(f.voiceDir + QStringLiteral("/corpus.jsonl/held"));
    tab.forgetButton()->click();
    tab.forgetConfirmation()->forgetButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(tab.forgetFailure()->isVisibleTo(&tab));
    EXPECT_EQ(tab.forgetFailure()->text(), AppStrings::Settings::forgetFailed);
}

// A stored pronoun outside he, she and they puts the picker on they, index 2.
TEST(VoiceTab, ThePronounIsSavedAndAnyOtherStoredValueShowsThey) {
    SettingsFixture f;
    // The pronoun xe is saved through the model before the tab is built, so the tab starts from
    // that stored value.
    f.model->updatePreferences([](Preferences& p) { p.voicePronoun = "xe"; });
    VoiceSettings tab(*f.model);
    EXPECT_EQ(tab.pronounPicker()->titles(), (QStringList{"he", "she", "they"}));
    EXPECT_EQ(tab.pronounPicker()->currentIndex(), 2);

    QSignalSpy saves(f.model.get(), &AppModel::preferencesChanged);
    // The tab is sized and shown so the picker is laid out before segmentRect(1) is used as a
    // click point.
    tab.resize(520, 600);
    tab.show();
    QTest::mouseClick(tab.pronounPicker(), Qt::LeftButton, {}, tab.pronounPicker()->segmentRect(1).center());
    EXPECT_EQ(saves.count(), 1);
    // One click is one save, and stored() reads the store back the way a new launch would.
    EXPECT_EQ(f.stored().voicePronoun, "she");
    // A restart keeps the choice.
    f.build();
    VoiceSettings reopened(*f.model);
    EXPECT_EQ(reopened.pronounPicker()->currentIndex(), 1);
}

// The rebuild finishes after the click returns, so the test waits for a stamp before checking the
// row and profile.txt.
TEST(VoiceTab, RebuildBuildsTheProfileAndTheRowShowsItsDate) {
    SettingsFixture f;
    writeReadyCorpus(f);
    VoiceSettings tab(*f.model);
    tab.show();
    ASSERT_TRUE(tab.rebuildButton()->isEnabled());
    EXPECT_EQ(tab.profileValue()->text(), QStringLiteral("Not built yet"));
    tab.rebuildButton()->click();
    // waitUntil polls the condition for up to 20000 ms; the ASSERT makes sure the stamp exists
    // before it is dereferenced below.
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return f.model->voice().profileStamp().has_value(); }, 20000));
    EXPECT_EQ(tab.profileValue()->text(), AppStrings::Voice::profileBuilt(f.model->voice().profileStamp()->builtAt));
    EXPECT_TRUE(QFile::exists(f.voiceDir + QStringLiteral("/profile.txt")));
}


namespace {

// Stands in for the voice window: it is never visible and counts each presentVoiceWindow call.
struct CountingWindow : VoiceWindowPresenting {
    int presented = 0;
    bool isVoiceWindowVisible() const override { return false; }
    void presentVoiceWindow() override { ++presented; }
};

}  // namespace

// "Rewrite in my voice" opens the window on whatever the feature shows;
// "Import more messages" opens it on the import page. And a rebuild is one at
// a time: its button is off while it runs.
TEST(VoiceTab, TheTwoOpeningButtonsAndOneRebuildAtATime) {
    SettingsFixture f;
    writeReadyCorpus(f);
    CountingWindow window;
    f.model->setVoiceWindow(&window);
    VoiceSettings tab(*f.model);
    VoiceCoordinator& voice = f.model->voice();

    tab.rewriteButton()->click();
    EXPECT_EQ(window.presented, 1);
    EXPECT_EQ(voice.state(), VoiceState::checkingOllama());  // no page asked for
    // Import presents the window again and moves the coordinator to the corpus-not-ready page
    // carrying the summary, even though this corpus is ready.
    tab.importButton()->click();
    EXPECT_EQ(window.presented, 2);
    ASSERT_TRUE(voice.state().asCorpusNotReady());
    EXPECT_TRUE(voice.state().asCorpusNotReady()->meta);  // the import page, with the summary

    ASSERT_TRUE(tab.rebuildButton()->isEnabled());
    // isBusy turns true right after the click and the button is disabled at once, so a second
    // click cannot start another rebuild.
    tab.rebuildButton()->click();
    EXPECT_TRUE(voice.isBusy());
    EXPECT_FALSE(tab.rebuildButton()->isEnabled());
    // When the run ends, the button is enabled again and a profile stamp exists.
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return !voice.isBusy(); }, 20000));
    EXPECT_TRUE(tab.rebuildButton()->isEnabled());
    EXPECT_TRUE(voice.profileStamp());
    // The pointer is cleared before the local window is destroyed, which happens before the
    // fixture's model because window is declared after f.
    f.model->setVoiceWindow(nullptr);
}

// Each of the three dismissals emits answered(false) exactly once, clears the tab's pointer to the
// question and leaves the summary file in place.
TEST(VoiceTab, TheKeyboardAndClosingTheQuestionForgetNothing) {
    SettingsFixture f;
    writeSummary(f, summary(12, 340, false));
    VoiceSettings tab(*f.model);
    tab.show();
    const QString summaryFile = f.voiceDir + QStringLiteral("/corpus.meta.json");
    // Escape, Return, and the window closed from its title bar: each a "Cancel".
    const std::function<void(ForgetConfirmation&)> dismissals[] = {
        [](ForgetConfirmation& d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](ForgetConfirmation& d) { QTest::keyClick(&d, Qt::Key_Return); },
        [](ForgetConfirmation& d) { d.close(); },
    };
    for (const auto& dismiss : dismissals) {
        tab.forgetButton()->click();
        ForgetConfirmation* dialog = tab.forgetConfirmation();
        ASSERT_NE(dialog, nullptr);
        // A new spy is made for each dialog because each dismissal removes the one before.
        QSignalSpy answers(dialog, &ForgetConfirmation::answered);
        dismiss(*dialog);
        QCoreApplication::processEvents();
        ASSERT_EQ(answers.count(), 1);
        // The only emission carries false, the same answer as Cancel.
        EXPECT_FALSE(answers.front().front().toBool());
        EXPECT_EQ(tab.forgetConfirmation(), nullptr);
        EXPECT_TRUE(QFile::exists(summaryFile));
    }
    // A second press while the question is up asks no second question.
    tab.forgetButton()->click();
    ForgetConfirmation* dialog = tab.forgetConfirmation();
    // A second click while the question is up returns the same dialog, and the tab has exactly one
    // ForgetConfirmation child.
    tab.forgetButton()->click();
    EXPECT_EQ(tab.forgetConfirmation(), dialog);
    EXPECT_EQ(tab.findChildren<ForgetConfirmation*>().size(), 1);
    // The question is cancelled so that it is gone before the tab goes out of scope.
    dialog->cancelButton()->click();
}

// The question takes the scheme of the tab it belongs to: its paper in the corner, and clay in the
// warning symbol and in the Forget button.
TEST(VoiceTab, TheQuestionInLightAndDark) {
    SettingsFixture f;
    writeSummary(f, summary(75, 1500, true));
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const Palette& p = Palette::of(scheme);
        VoiceSettings tab(*f.model);
        Theme::setScheme(&tab, scheme);
        tab.show();
        tab.forgetButton()->click();
        ForgetConfirmation* dialog = tab.forgetConfirmation();
        ASSERT_NE(dialog, nullptr);
        QCoreApplication::processEvents();
        const QString name = QStringLiteral("settings-voice-forget-") + ParvelleTest::schemeName(scheme);
        const QImage image = ParvelleTest::renderAsIs(*dialog, QStringLiteral("parvelle-settings-renders"), name);
        // Only the width is pinned to ForgetConfirmation::width; the height follows the dialog's
        // content.
        EXPECT_EQ(image.width(), ForgetConfirmation::width);
        // The settings window's scheme: its paper, a clay warning, a clay "Forget".
        EXPECT_TRUE(ParvelleTest::near(image.pixelColor(3, 3), p.paper)) << name.toStdString();
        EXPECT_TRUE(ParvelleTest::contains(image, p.clay, dialog->symbol()->geometry())) << name.toStdString();
        EXPECT_TRUE(ParvelleTest::contains(image, p.clay, dialog->forgetButton()->geometry(), 40)) << name.toStdString();
        // The dialog is cancelled before the next scheme builds a new tab and asks again.
        dialog->cancelButton()->click();
    }
}
