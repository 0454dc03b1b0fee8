// The import's open panel: one item, the types of each source, the source's
// choose title; "Open" on a folder enters it, and a folder is chosen only with
// the choose button where the source allows folders (a chat export's folder,
// a mailbox folder), a mailbox package being one item.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QPushButton>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Voice/VoiceOpenPanel.h"
#include "QtTestSupport.h"
#include "RenderSupport.h"

using namespace Parvelle;

namespace {

void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

}  // namespace

TEST(VoiceOpenPanel, EachSourceHasItsTypesAndTitle) {
    struct Case {
        VoiceImportSource source;
        QStringList filters;  // as the panel lists them
        QString prompt;
    };
    const QStringList everyFile{QStringLiteral("All Files (*)")};
    for (const Case& c : {
             Case{VoiceImportSource::slack, {AppStrings::Voice::filterZip}, AppStrings::Voice::chooseSlack},
             Case{VoiceImportSource::mail, everyFile, AppStrings::Voice::chooseMailbox},
             Case{VoiceImportSource::textFile, {AppStrings::Voice::filterPlainText}, AppStrings::Voice::chooseFile},
             Case{VoiceImportSource::paste, {AppStrings::Voice::filterPlainText}, AppStrings::Voice::chooseFile},
             Case{VoiceImportSource::jsonl, {AppStrings::Voice::filterJSONL}, AppStrings::Voice::chooseFile},
         }) {
        VoiceOpenPanel panel(c.source);
        EXPECT_EQ(panel.fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(panel.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(panel.nameFilters(), c.filters);
        EXPECT_TRUE(panel.testOption(QFileDialog::DontUseNativeDialog));
        if (VoiceImportSources::foldersSelectable(c.source)) {
            // "Open" opens; the choose button beside it bears the source's title.
            EXPECT_EQ(panel.labelText(QFileDialog::Accept), AppStrings::Voice::panelOpen);
            ASSERT_TRUE(panel.chooseButton());
            EXPECT_EQ(panel.chooseButton()->text(), c.prompt);
        } else {
            EXPECT_EQ(panel.labelText(QFileDialog::Accept), c.prompt);
            EXPECT_FALSE(panel.chooseButton());
        }
    }
}

// "Open" on a folder enters it, whatever the source: a user going into a mail
// folder is not taken to have chosen it. The choose button chooses the folder
// selected, or the one on show.
TEST(VoiceOpenPanel, OpenEntersAFolderAndOnlyTheChooseButtonChoosesOne) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Mail/Sent"));
    const QString mail = QDir(dir.filePath(QStringLiteral("Mail"))).absolutePath();

    for (VoiceImportSource source : {VoiceImportSource::slack, VoiceImportSource::mail, VoiceImportSource::textFile,
                                     VoiceImportSource::jsonl}) {
        std::optional<QString> chosen;
        VoiceOpenPanel* panel = VoiceOpenPanel::begin(source, nullptr, [&](const QString& path) { chosen = path; });
        QPointer<VoiceOpenPanel> guard(panel);
        panel->setDirectory(dir.path());
        panel->selectFile(mail);
        panel->accept();
        QCoreApplication::processEvents();
        EXPECT_FALSE(chosen);
        ASSERT_TRUE(guard);
        EXPECT_EQ(QDir(panel->directory()).absolutePath(), mail);  // entered
        panel->reject();
        ParvelleTest::waitUntil([&] { return guard.isNull(); }, 1000);
        EXPECT_TRUE(guard.isNull());  // the panel goes away once it has ended
    }

    // The choose button chooses the folder selected, and with nothing selected the one on show.
    for (VoiceImportSource source : {VoiceImportSource::slack, VoiceImportSource::mail}) {
        std::optional<QString> chosen;
        VoiceOpenPanel* panel = VoiceOpenPanel::begin(source, nullptr, [&](const QString& path) { chosen = path; });
        panel->setDirectory(dir.path());
        panel->selectFile(mail);
        panel->chooseButton()->click();
        EXPECT_EQ(chosen, mail);
        chosen.reset();
        panel = VoiceOpenPanel::begin(source, nullptr, [&](const QString& path) { chosen = path; });
        panel->setDirectory(mail);
        panel->chooseButton()->click();
        EXPECT_EQ(chosen, mail);
    }
}

// A mailbox package (a *.mbox folder holding its mbox file) is one item: "Open"
// chooses it as it would a file, for the mail source only.
TEST(VoiceOpenPanel, OpenChoosesAMailboxPackage) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("Sent.MBOX"));
    touch(dir.filePath(QStringLiteral("Sent.MBOX/mbox")));
    QDir(dir.path()).mkdir(QStringLiteral("Empty.mbox"));
    const QString package = QDir(dir.filePath(QStringLiteral("Sent.MBOX"))).absolutePath();
    EXPECT_TRUE(VoiceOpenPanel::isMailboxPackage(package));
    EXPECT_FALSE(VoiceOpenPanel::isMailboxPackage(dir.filePath(QStringLiteral("Empty.mbox"))));
    EXPECT_FALSE(VoiceOpenPanel::isMailboxPackage(dir.filePath(QStringLiteral("Sent.MBOX/mbox"))));

    for (VoiceImportSource source : {VoiceImportSource::mail, VoiceImportSource::slack}) {
        std::optional<QString> chosen;
        VoiceOpenPanel* panel = VoiceOpenPanel::begin(source, nullptr, [&](const QString& path) { chosen = path; });
        QPointer<VoiceOpenPanel> guard(panel);
        panel->setDirectory(dir.path());
        panel->selectFile(package);
        panel->accept();
        QCoreApplication::processEvents();
        if (source == VoiceImportSource::mail) {
            EXPECT_EQ(chosen, package);
        } else {
            EXPECT_FALSE(chosen);
            ASSERT_TRUE(guard);
            EXPECT_EQ(QDir(panel->directory()).absolutePath(), package);
            panel->reject();
        }
        ParvelleTest::waitUntil([&] { return guard.isNull(); }, 1000);
    }
}

// The panel of a source that allows folders, with "Open" and the choose button
// side by side, in light and dark.
TEST(VoiceOpenPanel, RendersInLightAndDark) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Mail"));
    touch(dir.filePath(QStringLiteral("Sent.mbox")));
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        VoiceOpenPanel panel(VoiceImportSource::mail);
        Theme::setScheme(&panel, scheme);
        panel.setDirectory(dir.path());
        panel.resize(720, 460);
        panel.show();
        ParvelleTest::waitUntil([&] {
            panel.selectFile(dir.filePath(QStringLiteral("Mail")));
            return !panel.selectedFiles().isEmpty();
        }, 3000);
        const QImage image = ParvelleTest::renderAsIs(panel, QStringLiteral("parvelle-voice-window-renders"),
                                                      QStringLiteral("open-panel-mail-") + ParvelleTest::schemeName(scheme));
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(panel.chooseButton()->isVisibleTo(&panel));
    }
}

TEST(VoiceOpenPanel, AFileIsChosenAndACancelChoosesNothing) {
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("mine.txt")));
    std::vector<QString> chosen;
    VoiceOpenPanel* panel =
        VoiceOpenPanel::begin(VoiceImportSource::textFile, nullptr, [&](const QString& path) { chosen.push_back(path); });
    panel->setDirectory(dir.path());
    panel->selectFile(dir.filePath(QStringLiteral("mine.txt")));
    panel->accept();
    EXPECT_EQ(chosen, std::vector<QString>{QFileInfo(dir.filePath(QStringLiteral("mine.txt"))).absoluteFilePath()});

    VoiceOpenPanel* cancelled =
        VoiceOpenPanel::begin(VoiceImportSource::mail, nullptr, [&](const QString& path) { chosen.push_back(path); });
    cancelled->reject();
    EXPECT_EQ(chosen.size(), 1u);
}
