#pragma once
// An in-memory pasteboard for tests: several items, a change count, types
// whose data cannot be delivered or never comes, and writes that can be refused.

#include <QSet>

#include "Parvelle/Platform/Pasteboard.h"

namespace Parvelle {

class FakePasteboard : public Pasteboard {
public:
    std::vector<PasteboardItemData> items;
    bool itemsUnavailable = false;     // itemTypes() answers nullopt
    QStringList pasteboardTypes;       // answered by types() when items are unavailable
    QSet<QString> undeliverableTypes;  // data() answers nullopt for these
    // Types whose owner never answers: a read waits out its deadline and gets nothing.
    QSet<QString> silentTypes;
    mutable QStringList requested;     // every type whose data was asked for, in order
    bool refuseWrites = false;
    std::int64_t count = 0;
    int writeCount = 0;

    std::optional<std::vector<QStringList>> itemTypes() const override;
    std::optional<QStringList> types() const override;
    std::optional<QByteArray> data(int item, const QString& type) const override;
    QCoro::Task<std::optional<QByteArray>> fetchData(int item, QString type, QDeadlineTimer deadline) const override;
    void clearContents() override;
    bool writeItems(const std::vector<PasteboardItemData>& newItems) override;
    std::int64_t changeCount() const override { return count; }
    std::optional<int> ownTextFetches() const override;

    // What another application's copy does: replace everything, step the count.
    void simulateCopy(std::vector<PasteboardItemData> newItems);
    void simulateCopyText(const QString& text);
    // What a paste into another application does: fetch the plain text.
    void simulateFetch() { ++fetches; }

private:
    bool ownWrite = false;  // the items are the app's own last write
    int fetches = 0;        // of that write's text
};

}  // namespace Parvelle
