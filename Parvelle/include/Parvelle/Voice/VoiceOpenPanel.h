#pragma once
// The open panel of the Voice import: one file, or a folder where the source
// allows one (a chat export's folder, a mailbox folder holding its mbox file),
// filtered to the source's types, with the source's choose title on the
// confirm button. It opens without blocking and hands back one path on OK.

#include <functional>

#include <QFileDialog>

#include "Parvelle/Voice/VoiceImportChoice.h"

class QLabel;

namespace Parvelle {

class VoiceOpenPanel : public QFileDialog {
    Q_OBJECT
public:
    using Completion = std::function<void(const QString& path)>;

    explicit VoiceOpenPanel(VoiceImportSource source, QWidget* parent = nullptr);
    VoiceImportSource source() const { return source_; }

    // A new panel for the source, shown without blocking and brought to the
    // front; the completion runs only for OK with a path. The panel deletes itself.
    static VoiceOpenPanel* begin(VoiceImportSource source, QWidget* parent, Completion completion);

public slots:
    // The confirm button with a folder selected chooses that folder where the
    // source allows folders (double-clicking a folder still opens it).
    void accept() override;

private:
    VoiceImportSource source_;
};

}  // namespace Parvelle
