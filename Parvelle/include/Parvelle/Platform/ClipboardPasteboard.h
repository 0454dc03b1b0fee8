#pragma once
// The system clipboard (CLIPBOARD selection, not PRIMARY) through QClipboard.
// X11 has no change count, so one is kept here: stepped once per change that
// another application makes and once per write of our own.
//
// Another application's plain text is read as the raw bytes its owner sends
// (Qt would replace bytes that are not UTF-8), and the app's own plain text
// counts the fetches of the application in front (a clipboard manager's
// fetch of every new copy does not count).

#include <QObject>
#include <QPointer>

#include "Parvelle/Platform/Pasteboard.h"

class QClipboard;
class QMimeData;

namespace Parvelle {

class ClipboardPasteboard : public QObject, public Pasteboard {
    Q_OBJECT
public:
    explicit ClipboardPasteboard(QClipboard* clipboard, QObject* parent = nullptr);

    std::optional<std::vector<QStringList>> itemTypes() const override;
    std::optional<QStringList> types() const override;
    std::optional<QByteArray> data(int item, const QString& type) const override;
    void clearContents() override;
    bool writeItems(const std::vector<PasteboardItemData>& items) override;
    std::int64_t changeCount() const override { return m_changeCount; }
    std::optional<int> ownTextFetches() const override;

signals:
    void changed(qint64 changeCount);

private:
    void onClipboardChanged();
    const QMimeData* currentData() const;

    class OwnMimeData;

    QPointer<QClipboard> m_clipboard;
    QPointer<OwnMimeData> m_own;  // the data of the app's last write, while on the clipboard
    std::int64_t m_changeCount = 0;
    bool m_writing = false;
};

}  // namespace Parvelle
