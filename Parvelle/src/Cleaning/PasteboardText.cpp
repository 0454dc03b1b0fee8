/*
 * Reads the first usable UTF-8 string from the pasteboard without capturing anything else, after
 * first checking whether the pasteboard is off limits. One deadline built from bound covers the
 * type listing and every data request together. The change count is taken before any request is
 * made.
 */
#include "Parvelle/Cleaning/PasteboardText.h"

#include "Parvelle/Cleaning/PasteboardSnapshot.h"

namespace Parvelle {

QCoro::Task<PasteboardText> PasteboardText::fetch(const Pasteboard& pasteboard) {
    PasteboardText read;
    read.changeCount = pasteboard.changeCount();
    const QDeadlineTimer deadline(bound);
    QCoro::Task<std::optional<std::vector<QStringList>>> listing = pasteboard.fetchItemTypes(deadline);
    const std::optional<std::vector<QStringList>> items = co_await listing;
    // Without an item list, the pasteboard's own type list tells whether it is off limits.
    const bool offLimits =
        items ? std::any_of(items->cbegin(), items->cend(),
                            [](const QStringList& types) { return PasteboardHygiene::isOffLimits(types); })
              : PasteboardHygiene::isOffLimits(pasteboard.types().value_or(QStringList{}));
    if (offLimits) {
        read.found = Found::offLimits;
        co_return read;
    }
    // With no item list and nothing off limits, the result keeps its default found state.
    if (!items) co_return read;
    for (int index = 0; index < static_cast<int>(items->size()); ++index) {
        if (!(*items)[static_cast<std::size_t>(index)].contains(Pasteboard::stringType())) continue;
        QCoro::Task<std::optional<QByteArray>> fetching =
            pasteboard.fetchData(index, Pasteboard::stringType(), deadline);
        const std::optional<QByteArray> bytes = co_await fetching;
        // An item whose string fails to arrive or is not UTF-8 is passed over for the next one. An
        // empty but valid string stops the search with no text found.
        if (!bytes || !bytes->isValidUtf8()) continue;
        if (!bytes->isEmpty()) {
            read.found = Found::text;
            read.utf8 = *bytes;
        }
        break;
    }
    co_return read;
}

PasteboardText PasteboardText::read(const Pasteboard& pasteboard) { return QCoro::waitFor(fetch(pasteboard)); }

}  // namespace Parvelle
