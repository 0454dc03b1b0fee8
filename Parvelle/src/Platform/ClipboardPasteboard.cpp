#include "Parvelle/Platform/ClipboardPasteboard.h"

#include <QClipboard>
#include <QCoroFuture>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>

#include "Parvelle/Platform/ClipboardText.h"
#include "x11/SelectionReader.h"
#include "x11/TextRequests.h"

namespace Parvelle {

namespace {
bool isPlainText(const QString& type) { return type.startsWith(QLatin1String("text/plain")); }

// Targets of the X protocol itself (TARGETS, MULTIPLE, TIMESTAMP, PIXMAP...),
// named in capitals, are no data of the copy.
bool isProtocolTarget(const QString& name) {
    if (name.isEmpty()) return true;
    for (const QChar c : name) {
        if (!(c.isUpper() || c.isDigit() || c == QLatin1Char('_'))) return false;
    }
    return true;
}

// The types of a copy as the app names them: every text target is the one
// plain-text type, in the place of the first.
QStringList typesOf(const QStringList& targets) {
    QStringList types;
    for (const QString& name : targets) {
        QString type = name;
        if (isPlainText(name) || ClipboardText::textTarget({name}) || name == QLatin1String("TEXT") ||
            name == QLatin1String("COMPOUND_TEXT"))
            type = Pasteboard::stringType();
        else if (isProtocolTarget(name))
            continue;
        if (!types.contains(type)) types.append(type);
    }
    return types;
}
}  // namespace

// The questions asked of another program's copy, shared by everyone who asks
// them while the clipboard holds that copy: each is asked once, and its answer
// (or its failure to come in time) is kept.
struct ClipboardPasteboard::OtherCopy {
    std::int64_t change = -1;
    std::optional<QFuture<X11::SelectionReader::Targets>> targets;
    QHash<QString, QFuture<std::optional<QByteArray>>> data;  // by target
};

// The app's own clipboard data. Qt reads it to answer another application's
// request; a read of the plain text while answering the client whose window
// had the keyboard at the write (the paste's target; any client when none
// had) counts as a fetch.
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
    : QObject(parent), m_clipboard(clipboard), m_otherCopy(std::make_unique<OtherCopy>()) {
    if (m_clipboard) {
        connect(m_clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard) onClipboardChanged();
        });
    }
    X11::TextRequests::watch();
    // Qt's clipboard is the X server's only when Qt runs on it.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) m_reader = X11::SelectionReader::shared();
}

ClipboardPasteboard::~ClipboardPasteboard() = default;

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

bool ClipboardPasteboard::readsAnotherProgram() const {
    return m_reader && m_clipboard && !m_clipboard->ownsClipboard();
}

ClipboardPasteboard::OtherCopy& ClipboardPasteboard::otherCopy() const {
    if (m_otherCopy->change != m_changeCount) {
        *m_otherCopy = OtherCopy{};
        m_otherCopy->change = m_changeCount;
    }
    return *m_otherCopy;
}

std::optional<std::vector<QStringList>> ClipboardPasteboard::itemTypes() const {
    if (readsAnotherProgram()) return QCoro::waitFor(fetchItemTypes(QDeadlineTimer(answerBound)));
    const QMimeData* mime = currentData();
    if (!mime) return std::nullopt;
    const QStringList formats = mime->formats();
    if (formats.isEmpty()) return std::vector<QStringList>{};
    return std::vector<QStringList>{formats};
}

std::optional<QStringList> ClipboardPasteboard::types() const {
    const auto items = itemTypes();
    if (!items) return std::nullopt;
    return items->empty() ? QStringList{} : items->front();
}

std::optional<QByteArray> ClipboardPasteboard::data(int item, const QString& type) const {
    if (readsAnotherProgram()) return QCoro::waitFor(fetchData(item, type, QDeadlineTimer(answerBound)));
    const QMimeData* mime = currentData();
    if (item != 0 || !mime || !mime->hasFormat(type)) return std::nullopt;
    return mime->data(type);
}

QCoro::Task<std::optional<std::vector<QStringList>>> ClipboardPasteboard::fetchItemTypes(
    QDeadlineTimer deadline) const {
    if (!readsAnotherProgram()) co_return itemTypes();
    OtherCopy& copy = otherCopy();
    if (!copy.targets) copy.targets = m_reader->targets(deadline);
    const QFuture<X11::SelectionReader::Targets> asked = *copy.targets;
    const X11::SelectionReader::Targets offered = co_await asked;
    using Outcome = X11::SelectionReader::Targets::Outcome;
    if (offered.outcome == Outcome::failed) co_return std::nullopt;
    const QStringList types = typesOf(offered.names);
    if (types.isEmpty()) co_return std::vector<QStringList>{};
    co_return std::vector<QStringList>{types};
}

QCoro::Task<std::optional<QByteArray>> ClipboardPasteboard::fetchData(int item, QString type,
                                                                      QDeadlineTimer deadline) const {
    if (!readsAnotherProgram()) co_return data(item, type);
    if (item != 0) co_return std::nullopt;
    QPointer<const ClipboardPasteboard> self(this);
    const std::int64_t change = m_changeCount;
    if (!otherCopy().targets) otherCopy().targets = m_reader->targets(deadline);
    const QFuture<X11::SelectionReader::Targets> asked = *otherCopy().targets;
    const X11::SelectionReader::Targets offered = co_await asked;
    // The clipboard changed hands meanwhile: this copy is gone.
    if (!self || m_changeCount != change || offered.outcome != X11::SelectionReader::Targets::Outcome::offered)
        co_return std::nullopt;

    std::optional<QString> target = type;
    if (type == stringType()) target = ClipboardText::textTarget(offered.names);
    else if (!offered.names.contains(type)) target.reset();
    if (!target) co_return std::nullopt;

    OtherCopy& copy = otherCopy();
    auto known = copy.data.constFind(*target);
    if (known == copy.data.cend()) known = copy.data.insert(*target, m_reader->fetch(*target, deadline));
    const QFuture<std::optional<QByteArray>> fetching = known.value();
    std::optional<QByteArray> bytes = co_await fetching;
    if (!bytes) co_return std::nullopt;
    // Another application's text: the bytes as sent, not as Qt would decode them.
    if (type == stringType()) co_return ClipboardText::asUtf8(*target, std::move(*bytes));
    co_return bytes;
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
    auto* mime = new OwnMimeData(X11::TextRequests::focusedClient());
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
