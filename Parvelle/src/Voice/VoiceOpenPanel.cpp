#include "Parvelle/Voice/VoiceOpenPanel.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

VoiceOpenPanel::VoiceOpenPanel(VoiceImportSource source, QWidget* parent) : QFileDialog(parent), source_(source) {
    // Qt's own panel: the desktop's panels cannot offer "a file or a folder".
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);  // one item
    setOption(QFileDialog::ShowDirsOnly, false);
    const QStringList filters = VoiceImportSources::fileFilters(source);
    if (!filters.isEmpty()) setNameFilters(filters);
    setWindowTitle(VoiceImportSources::title(source));
    Theme::followSystem(this);
    setLabelText(QFileDialog::Accept, VoiceImportSources::chooseTitle(source));
    // The import page's body, under the panel's controls.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        auto* message = new QLabel(AppStrings::Voice::corpusBody);
        message->setObjectName(QStringLiteral("panelMessage"));
        message->setWordWrap(true);
        message->setTextFormat(Qt::PlainText);
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
}

VoiceOpenPanel* VoiceOpenPanel::begin(VoiceImportSource source, QWidget* parent, Completion completion) {
    auto* panel = new VoiceOpenPanel(source, parent);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel, &QDialog::finished, panel, [panel, completion = std::move(completion)](int result) {
        if (result != QDialog::Accepted || !completion) return;
        const QStringList files = panel->selectedFiles();
        if (files.isEmpty() || files.first().isEmpty()) return;
        completion(files.first());
    });
    panel->open();
    panel->raise();
    panel->activateWindow();
    return panel;
}

void VoiceOpenPanel::accept() {
    if (VoiceImportSources::foldersSelectable(source_)) {
        const QStringList files = selectedFiles();
        if (files.size() == 1) {
            const QFileInfo info(files.first());
            // The folder on show is not a choice; a folder selected inside it is.
            if (info.isDir() && QFileInfo(directory().absolutePath()) != info) {
                QDialog::accept();
                return;
            }
        }
    }
    QFileDialog::accept();
}

}  // namespace Parvelle
