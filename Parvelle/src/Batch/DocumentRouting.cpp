/*
 * Builds the documents menu row's title from a BatchCleaner's state, and opens a file chooser for
 * documents. nameFilters gathers a "*" pattern for each extension of the docx, markdown and text
 * kinds into one filter entry. chooseFiles opens a QFileDialog at startFolder, which is the home
 * folder until a choice is accepted; after that it is the folder of the first chosen local file
 * for the rest of the run. The chosen callback runs only on an accepted, non-empty selection.
 */
#include "Parvelle/Batch/DocumentRouting.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "Parvelle/Batch/BatchCleaner.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle::DocumentRouting {

// Progress takes precedence over the count: a running queue shows done of total, say 3 of 10, an
// idle loaded queue its job count, and an empty one the plain row.
QString filesRowTitle(const BatchCleaner& queue) {
    if (const auto progress = queue.progress()) return AppStrings::Documents::menuRowBusy(progress->done, progress->total);
    if (!queue.isEmpty()) return AppStrings::Documents::menuRowLoaded(static_cast<std::int64_t>(queue.jobs().size()));
    return AppStrings::Documents::menuRow;
}

QStringList nameFilters() {
    QStringList patterns;
    for (DocumentKind kind : {DocumentKind::docx, DocumentKind::markdown, DocumentKind::text})
        for (const std::string& extension : extensions(kind))
            patterns << QStringLiteral("*") + QString::fromStdString(extension);
    // The dialog has no message line: the note names the kinds in the filter.
    return {AppStrings::Documents::emptyNote + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')')};
}

namespace {

// The folder the files were last chosen from, while the app runs.
QString& lastFolder() {
    // A function-local static is built on first use and lives for the whole run; it stays empty
    // until a choice is first accepted.
    static QString folder;
    return folder;
}

}  // namespace

QString startFolder() { return lastFolder().isEmpty() ? QDir::homePath() : lastFolder(); }

void chooseFiles(std::function<void(const QList<QUrl>&)> chosen) {
    // The dialog has no parent; WA_DeleteOnClose frees it when it closes, so nothing here deletes
    // the pointer.
    auto* dialog = new QFileDialog(nullptr, AppStrings::Documents::windowTitle, startFolder());
    dialog->setObjectName(QStringLiteral("chooseDocumentsDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    Theme::followSystem(dialog);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilters(nameFilters());
    dialog->setLabelText(QFileDialog::Accept, AppStrings::Documents::add);
    // With the dialog as context, the connection goes with the dialog, and the moved-in callback
    // outlives this call.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, chosen = std::move(chosen)](int result) {
        if (result != QDialog::Accepted) return;
        const QList<QUrl> urls = dialog->selectedUrls();
        // Only a local file URL updates the remembered folder; other URLs leave it as it was.
        if (!urls.isEmpty() && urls.front().isLocalFile())
            lastFolder() = QFileInfo(urls.front().toLocalFile()).absolutePath();
        if (!urls.isEmpty() && chosen) chosen(urls);
    });
    // open() returns at once, and the result arrives later through finished.
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
}

}  // namespace Parvelle::DocumentRouting
