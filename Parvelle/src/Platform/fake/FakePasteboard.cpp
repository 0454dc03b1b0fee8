/*
 * An in-memory pasteboard for tests. Items come from simulateCopy() or writeItems(). Flags make
 * listing fail, make types never answer or make them undeliverable, and requested logs each type
 * asked for. count moves on clearContents() and simulateCopy() but not on writeItems(), whose
 * items are marked as the program's own.
 */
#include "Parvelle/Platform/fake/FakePasteboard.h"

#include <QCoroTimer>

namespace Parvelle {

std::optional<std::vector<QStringList>> FakePasteboard::itemTypes() const {
    if (itemsUnavailable) return std::nullopt;
    std::vector<QStringList> out;
    for (const auto& item : items) out.push_back(item.types);
    return out;
}

std::optional<QStringList> FakePasteboard::types() const {
    // With items unavailable, the flat type list still answers from pasteboardTypes.
    if (itemsUnavailable) return pasteboardTypes;
    QStringList all;
    for (const auto& item : items) all += item.types;
    return all;
}

std::optional<QByteArray> FakePasteboard::data(int item, const QString& type) const {
    // Logged before any check, so silent and missing types are counted too.
    requested.append(type);
    if (silentTypes.contains(type)) return std::nullopt;
    if (item < 0 || item >= static_cast<int>(items.size()) || undeliverableTypes.contains(type)) return std::nullopt;
    const auto& payloads = items[static_cast<std::size_t>(item)].payloads;
    const auto it = payloads.constFind(type);
    if (it == payloads.cend()) return std::nullopt;
    return it.value();
}

QCoro::Task<std::optional<QByteArray>> FakePasteboard::fetchData(int item, QString type,
                                                                 QDeadlineTimer deadline) const {
    if (silentTypes.contains(type)) {
        requested.append(type);
        while (!deadline.hasExpired()) {
            // Sleeps one millisecond past the remaining time so the loop ends with the deadline
            // expired.
            QCoro::Task<> waiting = QCoro::sleepFor(std::chrono::milliseconds(deadline.remainingTime() + 1));
            co_await waiting;
        }
        co_return std::nullopt;
    }
    co_return data(item, type);
}

void FakePasteboard::clearContents() {
    items.clear();
    ++count;
}

bool FakePasteboard::writeItems(const std::vector<PasteboardItemData>& newItems) {
    ++writeCount;
    if (refuseWrites) return false;
    items = newItems;
    ownWrite = true;
    fetches = 0;
    return true;
}

// Gives nullopt once the content comes from a simulated copy rather than from a write.
std::optional<int> FakePasteboard::ownTextFetches() const {
    if (!ownWrite) return std::nullopt;
    return fetches;
}

void FakePasteboard::simulateCopy(std::vector<PasteboardItemData> newItems) {
    items = std::move(newItems);
    ownWrite = false;
    ++count;
}

void FakePasteboard::simulateCopyText(const QString& text) {
    PasteboardItemData item;
    item.types = {stringType()};
    item.payloads.insert(stringType(), text.toUtf8());
    simulateCopy({item});
}

}  // namespace Parvelle
