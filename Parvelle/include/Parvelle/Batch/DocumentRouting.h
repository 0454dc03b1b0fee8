#pragma once
// How the rest of the app reaches the clean-files queue: the title of the
// popover's files row, and the open dialog that hands chosen files over.

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Parvelle {

class BatchCleaner;

namespace DocumentRouting {

// "Cleaning files: 2 of 5" while a request runs, "Clean files: 3 files open"
// while files are listed, else "Clean files...".
QString filesRowTitle(const BatchCleaner& queue);

// The name filter of the open dialog: every kind's extensions.
QStringList nameFilters();

// Where the open dialog starts: the folder files were last chosen from while
// the app runs, else the home folder.
QString startFolder();

// Opens the dialog for several existing files of the three kinds, in the
// desktop's colour scheme, and returns at once; `chosen` gets the files, in the
// dialog's order, when it ends with at least one (never on cancel).
void chooseFiles(std::function<void(const QList<QUrl>&)> chosen);

}  // namespace DocumentRouting
}  // namespace Parvelle
