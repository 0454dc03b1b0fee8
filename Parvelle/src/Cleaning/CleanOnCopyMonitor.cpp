#include "Parvelle/Cleaning/CleanOnCopyMonitor.h"

namespace Parvelle {

CleanOnCopyMonitor::CleanOnCopyMonitor(Pasteboard& pasteboard, double interval, std::function<bool()> isPaused,
                                       std::function<CleanResult(const std::string&)> clean,
                                       std::function<void(const CleanRecord&)> didClean, QObject* parent)
    : QObject(parent),
      m_pasteboard(pasteboard),
      m_interval(interval),
      m_isPaused(std::move(isPaused)),
      m_clean(std::move(clean)),
      m_didClean(std::move(didClean)),
      m_lastChangeCount(pasteboard.changeCount()) {}

void CleanOnCopyMonitor::start() {
    if (m_timer) return;
    // Whatever is on the clipboard now counts as already seen.
    m_lastChangeCount = m_pasteboard.changeCount();
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(static_cast<int>(m_interval * 1000.0));
    connect(m_timer.get(), &QTimer::timeout, this, [this] { poll(); });
    m_timer->start();
}

void CleanOnCopyMonitor::stop() { m_timer.reset(); }

CleanOnCopyOutcome CleanOnCopyMonitor::poll() {
    using Skip = CleanOnCopyOutcome::Skip;
    if (m_isPaused()) return CleanOnCopyOutcome::skip(Skip::paused);
    const std::int64_t count = m_pasteboard.changeCount();
    if (count == m_lastChangeCount) return CleanOnCopyOutcome::skip(Skip::noChange);
    m_lastChangeCount = count;

    if (PasteboardHygiene::isOffLimits(m_pasteboard)) return CleanOnCopyOutcome::skip(Skip::skippedProtected);

    // The text comes from the snapshot that will be edited, so the text that
    // was cleaned and the item that is rewritten are the same copy.
    const PasteboardSnapshot snapshot = PasteboardSnapshot::capture(m_pasteboard);
    if (PasteboardHygiene::isOffLimits(snapshot)) return CleanOnCopyOutcome::skip(Skip::skippedProtected);
    const auto text = snapshot.utf8String();
    if (!text || text->isEmpty()) return CleanOnCopyOutcome::skip(Skip::skippedNonText);

    const std::string original = text->toStdString();
    CleanResult result = m_clean(original);
    if (!result.didChangeText) return CleanOnCopyOutcome::skip(Skip::alreadyClean);

    // Another copy landed while we cleaned: leave it for the next poll rather
    // than overwrite it with the cleaned text of the previous one.
    if (m_pasteboard.changeCount() != snapshot.changeCount) {
        m_lastChangeCount = snapshot.changeCount;
        return CleanOnCopyOutcome::skip(Skip::changedMeanwhile);
    }
    const auto written = snapshot.replacingUtf8(QByteArray::fromStdString(result.text)).write(m_pasteboard);
    m_lastChangeCount = written.changeCount;
    if (!written.didWrite) {
        // Nothing was cleaned as far as the user can tell: give the copy back.
        m_lastChangeCount = snapshot.write(m_pasteboard).changeCount;
        return CleanOnCopyOutcome::skip(Skip::writeFailed);
    }

    const CleanRecord record = CleanRecord::make(original, std::move(result), CleanRecord::Source::cleanOnCopy,
                                                 CleanRecord::WriteBack::pasteboard);
    const std::int64_t removed = record.result.summary.removed + record.result.summary.replaced;
    m_didClean(record);
    return CleanOnCopyOutcome::cleaned(removed);
}

}  // namespace Parvelle
