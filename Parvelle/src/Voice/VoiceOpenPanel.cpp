/*
 * Provides a Qt file dialog tailored to each import source. For Slack and mail, an extra choose
 * button can return a folder as well as a file, and a .mbox package folder counts as a mailbox.
 * begin shows the dialog with open() and calls the completion only on acceptance with a non-empty
 * path. chosen_ holds a path picked outside the dialog's own selection, and chosenPath prefers it.
 */
#include "Parvelle/Voice/VoiceOpenPanel.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

VoiceOpenPanel::VoiceOpenPanel(VoiceImportSource source, QWidget* parent) : QFileDialog(parent), source_(source) {
    // Qt's own panel: the desktop's panels cannot offer "a file or a folder".
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    // In this mode the standard accept enters a folder instead of returning it.
    setFileMode(QFileDialog::ExistingFile);  // one item
    setOption(QFileDialog::ShowDirsOnly, false);
    const QStringList filters = VoiceImportSources::fileFilters(source);
    if (!filters.isEmpty()) setNameFilters(filters);
    setWindowTitle(VoiceImportSources::title(source));
    Theme::followSystem(this);
    // The grid and the button box belong to Qt's own dialog. If either cannot be found, no choose
    // button is added.
    auto* grid = qobject_cast<QGridLayout*>(layout());
    auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (VoiceImportSources::foldersSelectable(source) && grid && buttons) {
        // "Open" opens; the source's choose button beside it chooses. The
        // three buttons stand in a row of their own along the bottom.
        setLabelText(QFileDialog::Accept, AppStrings::Voice::panelOpen);
        choose_ = buttons->addButton(VoiceImportSources::chooseTitle(source), QDialogButtonBox::ActionRole);
        choose_->setObjectName(QStringLiteral("chooseButton"));
        connect(choose_, &QPushButton::clicked, this, &VoiceOpenPanel::chooseSelection);
        // The button box is taken out of the grid so it can be re-added below the message as a
        // full-width row.
        grid->removeWidget(buttons);
        buttons->setOrientation(Qt::Horizontal);
    } else {
        setLabelText(QFileDialog::Accept, VoiceImportSources::chooseTitle(source));
        // Nulled so the box is not moved again below.
        buttons = nullptr;
    }
    // The import page's body, under the panel's controls.
    if (grid) {
        auto* message = new QLabel(AppStrings::Voice::corpusBody);
        message->setObjectName(QStringLiteral("panelMessage"));
        message->setWordWrap(true);
        message->setTextFormat(Qt::PlainText);
        // Using rowCount as the row index appends a new row that spans every column.
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
        if (buttons) grid->addWidget(buttons, grid->rowCount(), 0, 1, grid->columnCount());
    }
}

VoiceOpenPanel* VoiceOpenPanel::begin(VoiceImportSource source, QWidget* parent, Completion completion) {
    auto* panel = new VoiceOpenPanel(source, parent);
    // The dialog deletes itself on close, so the returned pointer must not be used after it
    // finishes.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel, &QDialog::finished, panel, [panel, completion = std::move(completion)](int result) {
        if (result != QDialog::Accepted || !completion) return;
        const QString path = panel->chosenPath();
        if (!path.isEmpty()) completion(path);
    });
    panel->open();
    panel->raise();
    panel->activateWindow();
    return panel;
}

QString VoiceOpenPanel::chosenPath() const {
    // A path set by chooseSelection or by the mailbox-package case takes precedence over the
    // dialog's selection.
    if (!chosen_.isEmpty()) return chosen_;
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

// For example, a folder named Inbox.mbox that holds a file named mbox counts as a package. A plain
// file named Inbox.mbox does not, because it is not a folder.
bool VoiceOpenPanel::isMailboxPackage(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() && info.suffix().compare(QStringLiteral("mbox"), Qt::CaseInsensitive) == 0 &&
           QFileInfo(QDir(path).filePath(QStringLiteral("mbox"))).isFile();
}

void VoiceOpenPanel::accept() {
    const QStringList files = selectedFiles();
    // Pressing Open on a package folder chooses it instead of entering it.
    if (source_ == VoiceImportSource::mail && files.size() == 1 && isMailboxPackage(files.first())) {
        chosen_ = QFileInfo(files.first()).absoluteFilePath();
        // QDialog::accept skips QFileDialog's own handling, which would enter the folder.
        QDialog::accept();
        return;
    }
    // A file is chosen, a folder is entered.
    QFileDialog::accept();
}

void VoiceOpenPanel::chooseSelection() {
    const QStringList files = selectedFiles();
    // With no selection, or more than one item, the folder being shown is chosen.
    QString path = files.size() == 1 ? files.first() : QString();
    if (path.isEmpty()) path = directory().absolutePath();
    const QFileInfo info(path);
    if (!info.exists()) return;  // a name typed that names nothing
    chosen_ = info.absoluteFilePath();
    QDialog::accept();
}

}  // namespace Parvelle
