#pragma once
// The open panel of the Voice import: one file, or a folder where the source
// allows one (a chat export's folder, a mailbox folder holding its mbox file),
// filtered to the source's types. It opens without blocking and hands back one
// path on OK.
//
// "Open" does what it says: on a file it chooses the file, on a folder it
// enters the folder. Where the source allows folders, the choose button beside
// it (the source's choose title) chooses what is selected, file or folder, or
// else the folder on show; and a mailbox folder named *.mbox that holds its
// mbox file is one item, which "Open" chooses as it would a file.

#include <functional>

#include <QFileDialog>

#include "Parvelle/Voice/VoiceImportChoice.h"

class QPushButton;

namespace Parvelle {

class VoiceOpenPanel : public QFileDialog {
    Q_OBJECT
public:
    using Completion = std::function<void(const QString& path)>;

    explicit VoiceOpenPanel(VoiceImportSource source, QWidget* parent = nullptr);
    VoiceImportSource source() const { return source_; }
    // The choose button of a source that allows folders; null otherwise.
    QPushButton* chooseButton() const { return choose_; }
    // What the panel ended with: the item chosen (OK only).
    QString chosenPath() const;

    // A new panel for the source, shown without blocking and brought to the
    // front; the completion runs only for OK with a path. The panel deletes itself.
    static VoiceOpenPanel* begin(VoiceImportSource source, QWidget* parent, Completion completion);

    // A folder that is one mailbox item: named *.mbox (any case) and holding a
    // regular file named "mbox".
    static bool isMailboxPackage(const QString& path);

public slots:
    // "Open": a mailbox package is chosen; any other folder is entered.
    void accept() override;
    // The choose button: the item selected, or the folder on show.
    void chooseSelection();

private:
    VoiceImportSource source_;
    QPushButton* choose_ = nullptr;
    QString chosen_;
};

}  // namespace Parvelle
