#include "Parvelle/Platform/ClipboardPasteboard.h"

#include <QClipboard>
#include <QMimeData>

#include "Parvelle/Platform/ClipboardText.h"
#include "x11/TextRequests.h"

namespace Parvelle {

namespace {
bool isPlainText(const QString& type) { return type.startsWith(QLatin1String("text/plain")); }
}  // namespace

// The app's own clipboard data. Qt reads it to answer another application's
// request; a read of the plain text while answering the client of the window
// that was in front at the write (the paste's target; any client when no
// window was) counts as a fetch.
class ClipboardPasteboard::OwnMimeData : public QMimeData {
public:
    explicit OwnMimeData(std::optional<std::uint32_t> target) : m_target(target) {}
    int fetches() const { return m_fetches; }

protected:
    QVariant retrieveData(const QString& type, QMetaType metaType) const override {
        if (isPlainText(type)) {
            if (const auto requestor = X11::TextRequests::currentRequestor()) {
                if (!m_target || X11::TextRequests::clientOf(*requestor) == *m_target) ++m_fetches;
            }
        }
        return QMimeData::retrieveData(type, metaType);
    }

private:
    std::optional<std::uint32_t> m_target;
    mutable int m_fetches = 0;
};

ClipboardPasteboard::ClipboardPasteboard(QClipboard* clipboard, QObject* parent)
    : QObject(parent), m_clipboard(clipboard) {
    if (m_clipboard) {
        connect(m_clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard) onClipboardChanged();
        });
    }
    X11::TextRequests::watch();
}

std::optional<int> ClipboardPasteboard::ownTextFetches() const {
    if (!m_own || currentData() != m_own) return std::nullopt;
    return m_own->fetches();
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
    // Another application's text: the bytes as sent, not as Qt decoded them.
    if (type == stringType() && !m_clipboard->ownsClipboard()) {
        const ClipboardText::Read read = ClipboardText::readUtf8();
        if (read.outcome == ClipboardText::Read::Outcome::bytes) return read.bytes;
        if (read.outcome == ClipboardText::Read::Outcome::failed) return std::nullopt;
    }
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
    auto* mime = new OwnMimeData(X11::TextRequests::activeClient());
    for (const PasteboardItemData& item : items) {
        for (const QString& type : item.types) {
            if (mime->hasFormat(type)) continue;
            mime->setData(type, item.payloads.value(type));
        }
    }
    m_writing = true;
    m_clipboard->setMimeData(mime, QClipboard::Clipboard);
    m_writing = false;
    m_own = mime;
    ++m_changeCount;
    emit changed(m_changeCount);
    // The clipboard took ownership; it refused the data when it holds another object.
    return m_clipboard->mimeData(QClipboard::Clipboard) == mime || m_clipboard->ownsClipboard();
}

}  // namespace Parvelle
