#pragma once
// The system clipboard (CLIPBOARD selection, not PRIMARY) through QClipboard.
// X11 has no change count, so one is kept here: stepped once per change that
// another application makes and once per write of our own.
//
// Another application's clipboard is read on an X connection and a thread of
// its own, never through Qt's clipboard reads, which wait on the main thread
// for an owner that may answer late or never: every question is bounded, and
// each copy is asked each question once (the answers are kept until the next
// change). Its plain text is read as the raw bytes its owner sends (Qt would
// replace bytes that are not UTF-8). The app's own plain text counts the
// fetches of the application that has the keyboard (a clipboard manager's
// fetch of every new copy does not count).

#include <QObject>
#include <QPointer>
#include <chrono>
#include <memory>

#include "Parvelle/Platform/Pasteboard.h"

class QClipboard;
class QMimeData;

namespace Parvelle {

namespace X11 {
class SelectionReader;
}

class ClipboardPasteboard : public QObject, public Pasteboard {
    Q_OBJECT
public:
    explicit ClipboardPasteboard(QClipboard* clipboard, QObject* parent = nullptr);
    ~ClipboardPasteboard() override;

    std::optional<std::vector<QStringList>> itemTypes() const override;
    std::optional<QStringList> types() const override;
    std::optional<QByteArray> data(int item, const QString& type) const override;
    QCoro::Task<std::optional<std::vector<QStringList>>> fetchItemTypes(QDeadlineTimer deadline) const override;
    QCoro::Task<std::optional<QByteArray>> fetchData(int item, QString type, QDeadlineTimer deadline) const override;
    void clearContents() override;
    bool writeItems(const std::vector<PasteboardItemData>& items) override;
    std::int64_t changeCount() const override { return m_changeCount; }
    std::optional<int> ownTextFetches() const override;

    // How long the synchronous questions wait for another program's answer.
    static constexpr std::chrono::milliseconds answerBound{500};

signals:
    void changed(qint64 changeCount);

private:
    void onClipboardChanged();
    const QMimeData* currentData() const;
    // Another program holds the clipboard and is asked over X.
    bool readsAnotherProgram() const;

    class OwnMimeData;
    struct OtherCopy;
    OtherCopy& otherCopy() const;

    QPointer<QClipboard> m_clipboard;
    QPointer<OwnMimeData> m_own;  // the data of the app's last write, while on the clipboard
    std::int64_t m_changeCount = 0;
    bool m_writing = false;
    X11::SelectionReader* m_reader = nullptr;  // on X11 only
    mutable std::unique_ptr<OtherCopy> m_otherCopy;
};

}  // namespace Parvelle
