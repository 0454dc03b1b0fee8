// The import's open panel: one item, the types of each source, the source's
// choose title, and a folder chosen with the confirm button only where the
// source allows folders (a chat export's folder, a mailbox folder).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Voice/VoiceOpenPanel.h"
#include "QtTestSupport.h"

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
        EXPECT_EQ(panel.labelText(QFileDialog::Accept), c.prompt);
        EXPECT_TRUE(panel.testOption(QFileDialog::DontUseNativeDialog));
    }
}

TEST(VoiceOpenPanel, TheConfirmButtonChoosesAFolderOnlyWhereFoldersAreAllowed) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("Sent.mbox"));
    touch(dir.filePath(QStringLiteral("Sent.mbox/mbox")));
    const QString folder = QDir(dir.filePath(QStringLiteral("Sent.mbox"))).absolutePath();

    for (VoiceImportSource source : {VoiceImportSource::slack, VoiceImportSource::mail, VoiceImportSource::textFile,
                                     VoiceImportSource::jsonl}) {
        std::optional<QString> chosen;
        VoiceOpenPanel* panel = VoiceOpenPanel::begin(source, nullptr, [&](const QString& path) { chosen = path; });
        QPointer<VoiceOpenPanel> guard(panel);
        panel->setDirectory(dir.path());
        panel->selectFile(folder);
        panel->accept();
        QCoreApplication::processEvents();
        if (VoiceImportSources::foldersSelectable(source)) {
            EXPECT_EQ(chosen, folder);
        } else {
            // The folder opens instead; nothing is chosen.
            EXPECT_FALSE(chosen);
            ASSERT_TRUE(guard);
            EXPECT_EQ(QDir(panel->directory()).absolutePath(), folder);
            panel->reject();
        }
        ParvelleTest::waitUntil([&] { return guard.isNull(); }, 1000);
        EXPECT_TRUE(guard.isNull());  // the panel goes away once it has ended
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
