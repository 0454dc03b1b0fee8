/*
 * Captures the pasteboard's items into a value that can be inspected, edited and written back, and
 * checks whether any item carries a marker type that puts it off limits. fetch asks for the
 * per-item type lists and trims each with typesToCapture. It then reads each kept type under a
 * per-question deadline that never outlives the deadline for the whole capture; capture runs it to
 * completion synchronously. replacingUtf8 swaps the plain text in one item while leaving its other
 * types in place. write puts the items back, and the string readers look only at the pasteboard's
 * string type.
 */
#include "Parvelle/Cleaning/PasteboardSnapshot.h"

#include <algorithm>

namespace Parvelle {

namespace {
// The deadline of the next question: its own bound, within what is left of the whole.
QDeadlineTimer nextDeadline(std::chrono::milliseconds bound, const QDeadlineTimer& whole) {
    const QDeadlineTimer one(bound);
    // Picks whichever deadline comes first. With a 500 ms per-type bound and 200 ms left of the
    // whole, the whole's deadline is used.
    return one.deadline() < whole.deadline() ? one : whole;
}
}  // namespace

bool PasteboardSnapshot::isPlainTextType(const QString& type) {
    static const QStringList plainTextTypes{
        Pasteboard::stringType(),
        QStringLiteral("text/plain;charset=utf-8"),
        QStringLiteral("text/plain;charset=utf-16"),
        QStringLiteral("UTF8_STRING"),
        QStringLiteral("STRING"),
        QStringLiteral("TEXT"),
    };
    // Matching is exact, so a type with other parameters or different casing is not treated as
    // plain text.
    return plainTextTypes.contains(type);
}

QStringList PasteboardSnapshot::typesToCapture(const QStringList& types) {
    const auto isImage = [](const QString& type) {
        return type.startsWith(QLatin1String("image/")) || type == QLatin1String("application/x-qt-image");
    };
    static const QString png = QStringLiteral("image/png");
    // Keeps every non-image type but at most one image type: image/png when offered, otherwise the
    // first image type listed. For example, text/html, image/jpeg and image/tiff keep text/html
    // and image/jpeg.
    const QString kept = types.contains(png) ? png : [&] {
        for (const QString& type : types)
            if (isImage(type)) return type;
        return QString();
    }();
    QStringList wanted;
    for (const QString& type : types)
        if (!isImage(type) || type == kept) wanted.append(type);
    return wanted;
}

QCoro::Task<PasteboardSnapshot> PasteboardSnapshot::fetch(const Pasteboard& pasteboard, SnapshotBounds bounds) {
    const QDeadlineTimer whole(bounds.whole);
    PasteboardSnapshot snapshot;
    QCoro::Task<std::optional<std::vector<QStringList>>> listing =
        pasteboard.fetchItemTypes(nextDeadline(bounds.typeList, whole));
    const std::optional<std::vector<QStringList>> listed = co_await listing;
    // A failed or timed-out listing yields no items, so the snapshot comes back empty apart from
    // its change count.
    const std::vector<QStringList> itemTypes = listed.value_or(std::vector<QStringList>{});
    for (int index = 0; index < static_cast<int>(itemTypes.size()); ++index) {
        Item item;
        const QStringList wanted = typesToCapture(itemTypes[static_cast<std::size_t>(index)]);
        for (const QString& type : wanted) {
            std::optional<QByteArray> bytes;
            // Once the whole deadline has passed, every remaining type is skipped without asking
            // and ends up in droppedTypes.
            if (!whole.hasExpired()) {
                QCoro::Task<std::optional<QByteArray>> fetching =
                    pasteboard.fetchData(index, type, nextDeadline(bounds.perType, whole));
                bytes = co_await fetching;
            }
            if (bytes) {
                item.types.append(type);
                item.payloads.insert(type, *bytes);
            } else {
                snapshot.droppedTypes.append(type);
            }
        }
        // An item whose every type was dropped is left out, so positions in the snapshot can
        // differ from the pasteboard's item indices.
        if (!item.types.isEmpty()) snapshot.items.push_back(std::move(item));
    }
    // The change count is read after all fetching has finished.
    snapshot.changeCount = pasteboard.changeCount();
    co_return snapshot;
}

// Blocks the caller until fetch completes.
PasteboardSnapshot PasteboardSnapshot::capture(const Pasteboard& pasteboard, SnapshotBounds bounds) {
    return QCoro::waitFor(fetch(pasteboard, bounds));
}

PasteboardSnapshot PasteboardSnapshot::plainText(const QString& text) { return plainTextUtf8(text.toUtf8()); }

PasteboardSnapshot PasteboardSnapshot::plainTextUtf8(const QByteArray& utf8) {
    Item item;
    item.types.append(Pasteboard::stringType());
    item.payloads.insert(Pasteboard::stringType(), utf8);
    // Yields a single item holding only the string type, with a change count of 0 and no dropped
    // types.
    return PasteboardSnapshot({std::move(item)}, 0, {});
}

PasteboardSnapshot::WriteOutcome PasteboardSnapshot::write(Pasteboard& pasteboard) const {
    // The pasteboard is cleared even when there is nothing to write, so writing an empty snapshot
    // leaves it empty and reports success.
    pasteboard.clearContents();
    if (items.empty()) return {true, pasteboard.changeCount()};
    std::vector<Item> toWrite;
    toWrite.reserve(items.size());
    for (const Item& item : items) {
        Item out;
        // Only types that have a payload are written, each once, in the item's type order.
        for (const QString& type : item.types) {
            const auto it = item.payloads.constFind(type);
            if (it == item.payloads.cend()) continue;
            if (!out.types.contains(type)) out.types.append(type);
            out.payloads.insert(type, it.value());
        }
        toWrite.push_back(std::move(out));
    }
    const bool didWrite = pasteboard.writeItems(toWrite);
    return {didWrite, pasteboard.changeCount()};
}

PasteboardSnapshot PasteboardSnapshot::replacingString(const QString& text) const { return replacingUtf8(text.toUtf8()); }

PasteboardSnapshot PasteboardSnapshot::replacingUtf8(const QByteArray& utf8) const {
    const auto hasPlain = [](const Item& item) {
        return std::any_of(item.types.cbegin(), item.types.cend(), isPlainTextType);
    };
    const auto target = std::find_if(items.cbegin(), items.cend(), hasPlain);
    // When no item carries plain text, the snapshot is returned unchanged rather than gaining a
    // new item.
    if (target == items.cend()) return *this;

    const Item& old = *target;
    const auto firstPlain = std::find_if(old.types.cbegin(), old.types.cend(), isPlainTextType);
    const qsizetype position = firstPlain - old.types.cbegin();

    Item replaced;
    for (const QString& type : old.types) {
        // Every plain text flavour is dropped, including the string type itself, so the new text
        // cannot sit beside a stale copy of the old one.
        if (isPlainTextType(type)) continue;
        replaced.types.append(type);
        replaced.payloads.insert(type, old.payloads.value(type));
    }
    // The string type takes the slot of the first plain text type. Types html, utf-8 text, STRING
    // and rtf give position 1, so the kept html and rtf become html, string, rtf.
    replaced.types.insert(std::min(position, replaced.types.size()), Pasteboard::stringType());
    replaced.payloads.insert(Pasteboard::stringType(), utf8);

    PasteboardSnapshot copy = *this;
    copy.items[static_cast<std::size_t>(target - items.cbegin())] = std::move(replaced);
    return copy;
}

std::optional<QString> PasteboardSnapshot::string(const Item& item) {
    const auto it = item.payloads.constFind(Pasteboard::stringType());
    if (it == item.payloads.cend()) return std::nullopt;
    return decodeUtf8Strict(it.value());
}

std::optional<QString> PasteboardSnapshot::string() const {
    // Returns the first item whose string payload decodes, passing over items that lack one.
    for (const Item& item : items) {
        if (auto text = string(item)) return text;
    }
    return std::nullopt;
}

std::optional<QByteArray> PasteboardSnapshot::utf8String(const Item& item) {
    const auto it = item.payloads.constFind(Pasteboard::stringType());
    // Bytes that are not valid UTF-8 count as absent, so utf8String() moves on to the next item.
    if (it == item.payloads.cend() || !it.value().isValidUtf8()) return std::nullopt;
    return it.value();
}

std::optional<QByteArray> PasteboardSnapshot::utf8String() const {
    for (const Item& item : items) {
        if (auto bytes = utf8String(item)) return bytes;
    }
    return std::nullopt;
}

namespace PasteboardHygiene {

bool isForbidden(const QString& type) {
    // A type is forbidden only on an exact match with one of the three marker types.
    return type == concealedType || type == transientType || type == passwordManagerHintType;
}

bool isOffLimits(const QStringList& types) {
    return std::any_of(types.cbegin(), types.cend(), isForbidden);
}

bool isOffLimits(const Pasteboard& pasteboard) {
    const auto items = pasteboard.itemTypes();
    // When per-item types cannot be read, the flat type list is checked instead. If that is
    // missing too, the pasteboard counts as not off limits.
    if (!items) return isOffLimits(pasteboard.types().value_or(QStringList{}));
    return std::any_of(items->cbegin(), items->cend(), [](const QStringList& t) { return isOffLimits(t); });
}

bool isOffLimits(const PasteboardSnapshot& snapshot) {
    return std::any_of(snapshot.items.cbegin(), snapshot.items.cend(),
                       [](const PasteboardSnapshot::Item& item) { return isOffLimits(item.types); });
}

}  // namespace PasteboardHygiene

}  // namespace Parvelle
