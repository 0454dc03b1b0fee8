#pragma once
// Platform: the interfaces the app reaches the desktop through, with their X11,
// freedesktop and in-memory (fake) implementations; it uses nothing above it.
//
// The clipboard seen as an ordered list of items, each offering its data under
// several type identifiers (MIME types here), with a change count that moves on
// every change. The X11 clipboard holds a single item and keeps no change
// count, so its implementation keeps one of its own.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <QCoroTask>

namespace Parvelle {

struct PasteboardItemData {
    QStringList types;                   // in the item's own order
    QHash<QString, QByteArray> payloads;  // data of each type in `types`
    bool operator==(const PasteboardItemData&) const = default;
};

class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // The UTF-8 plain-text type every write of the app's own uses.
    static const QString& stringType();

    // Types of each item, in item order; nullopt when the list is unavailable.
    virtual std::optional<std::vector<QStringList>> itemTypes() const = 0;
    // The pasteboard's own type list (used when the item list is unavailable).
    virtual std::optional<QStringList> types() const = 0;
    // Data of one type of one item; nullopt when it cannot be delivered.
    virtual std::optional<QByteArray> data(int item, const QString& type) const = 0;

    // The same questions of a clipboard that another program holds, which
    // answers when it gets round to it, or never. Each read finishes by its
    // deadline, on the calling thread, without holding up the thread's event
    // loop meanwhile; what was not answered by then reads as unavailable (and
    // is not asked again while the clipboard holds the same copy). A pasteboard
    // in memory answers at once. The synchronous questions above ask these with
    // a short deadline and wait for the answer.
    virtual QCoro::Task<std::optional<std::vector<QStringList>>> fetchItemTypes(QDeadlineTimer deadline) const;
    virtual QCoro::Task<std::optional<QByteArray>> fetchData(int item, QString type, QDeadlineTimer deadline) const;

    virtual void clearContents() = 0;
    // Writes whole items in one call; false when the pasteboard refused them.
    virtual bool writeItems(const std::vector<PasteboardItemData>& items) = 0;
    virtual std::int64_t changeCount() const = 0;

    // How many times another application fetched the plain text of the app's
    // own last write (a paste fetches it when the target handles the key,
    // which may be well after the key was sent); none when the clipboard no
    // longer holds that write or this pasteboard cannot tell.
    virtual std::optional<int> ownTextFetches() const { return std::nullopt; }

    // The first item's plain text under stringType(), decoded as UTF-8;
    // absent when no item has it or it is not valid UTF-8.
    std::optional<QString> string() const;
};

// Decodes strict UTF-8; nullopt when the bytes are not valid UTF-8.
std::optional<QString> decodeUtf8Strict(const QByteArray& bytes);
// Decodes UTF-8 keeping a leading byte-order mark, which QString::fromUtf8
// drops: a BOM is text the cleaner must see. Ill-formed bytes become U+FFFD.
QString textFromUtf8(std::string_view bytes);

}  // namespace Parvelle
