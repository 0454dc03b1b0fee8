#include "Parvelle/Platform/ClipboardPasteboard.h"

#include <QClipboard>
#include <QMimeData>

namespace Parvelle {

ClipboardPasteboard::ClipboardPasteboard(QClipboard* clipboard, QObject* parent)
    : QObject(parent), m_clipboard(clipboard) {
    if (m_clipboard) {
        connect(m_clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard) onClipboardChanged();
        });
    }
}

void ClipboardPasteboard::onClipboardChanged() {
    // Our own writes are counted once, in writeItems/clearContents.
    if (m_writing) return;
    ++m_changeCount;
    emit changed(m_changeCount);
}

const QMimeData* ClipboardPasteboard::currentData() const {
    return m_clipboard ? m_clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

std::optional<std::vector<QStringList>> ClipboardPasteboard::itemTypes() const {
    const QMimeData* mime = currentData();
    if (!mime) return std::nullopt;
    const QStringList formats = mime->formats();
    if (formats.isEmpty()) return std::vector<QStringList>{};
    return std::vector<QStringList>{formats};
}

std::optional<QStringList> ClipboardPasteboard::types() const {
    const QMimeData* mime = currentData();
    if (!mime) return std::nullopt;
    return mime->formats();
}

std::optional<QByteArray> ClipboardPasteboard::data(int item, const QString& type) const {
    const QMimeData* mime = currentData();
    if (item != 0 || !mime || !mime->hasFormat(type)) return std::nullopt;
    return mime->data(type);
}

void ClipboardPasteboard::clearContents() {
    if (!m_clipboard) return;
    m_writing = true;
    m_clipboard->clear(QClipboard::Clipboard);
    m_writing = false;
    ++m_changeCount;
    emit changed(m_changeCount);
}

bool ClipboardPasteboard::writeItems(const std::vector<PasteboardItemData>& items) {
    if (!m_clipboard) return false;
    // The X11 clipboard offers one set of targets: items are merged in order,
    // the first item that offers a type supplying its data.
    auto* mime = new QMimeData;
    for (const PasteboardItemData& item : items) {
        for (const QString& type : item.types) {
            if (mime->hasFormat(type)) continue;
            mime->setData(type, item.payloads.value(type));
        }
    }
    m_writing = true;
    m_clipboard->setMimeData(mime, QClipboard::Clipboard);
    m_writing = false;
    ++m_changeCount;
    emit changed(m_changeCount);
    // The clipboard took ownership; it refused the data when it holds another object.
    return m_clipboard->mimeData(QClipboard::Clipboard) == mime || m_clipboard->ownsClipboard();
}

}  // namespace Parvelle
