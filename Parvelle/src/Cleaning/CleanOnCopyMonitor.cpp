#include "Parvelle/Cleaning/CleanOnCopyMonitor.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "Parvelle/Cleaning/PasteboardText.h"

namespace Parvelle {

namespace {
// Started from an ordinary function, not inside the coroutine: the lambda
// then owns plain copies of what it cleans.
QFuture<CleanResult> cleanOnWorker(CleanOnCopyMonitor::Clean clean, std::string text) {
    return QtConcurrent::run([clean = std::move(clean), text = std::move(text)] { return clean(text); });
}
}  // namespace

CleanOnCopyMonitor::CleanOnCopyMonitor(Pasteboard& pasteboard, double interval, std::function<bool()> isPaused,
                                       std::function<Clean()> cleaning,
                                       std::function<void(const CleanRecord&)> didClean, QObject* parent)
    : QObject(parent),
      m_pasteboard(pasteboard),
      m_interval(interval),
      m_isPaused(std::move(isPaused)),
      m_cleaning(std::move(cleaning)),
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
    // Polls never overlap: a copy that lands meanwhile waits for the next one.
    if (m_examining) return CleanOnCopyOutcome::skip(Skip::busy);
    if (m_isPaused()) return CleanOnCopyOutcome::skip(Skip::paused);
    const std::int64_t count = m_pasteboard.changeCount();
    if (count == m_lastChangeCount) return CleanOnCopyOutcome::skip(Skip::noChange);
    // From here on this copy is never examined again, whatever the outcome.
    m_lastChangeCount = count;
    m_examining = true;
    examine();
    return m_examining ? CleanOnCopyOutcome::skip(Skip::examining) : m_examined;
}

QCoro::Task<> CleanOnCopyMonitor::examine() {
    QPointer<CleanOnCopyMonitor> self(this);
    QCoro::Task<CleanOnCopyOutcome> cleaning = cleanCopy();
    const CleanOnCopyOutcome outcome = co_await cleaning;
    if (!self) co_return;
    m_examining = false;
    m_examined = outcome;
    emit examined(outcome);
}

QCoro::Task<CleanOnCopyOutcome> CleanOnCopyMonitor::cleanCopy() {
    using Skip = CleanOnCopyOutcome::Skip;
    QPointer<CleanOnCopyMonitor> self(this);
    Pasteboard& pasteboard = m_pasteboard;

    QCoro::Task<PasteboardText> reading = PasteboardText::fetch(pasteboard);
    const PasteboardText read = co_await reading;
    if (!self) co_return CleanOnCopyOutcome::skip(Skip::changedMeanwhile);
    if (read.found == PasteboardText::Found::offLimits) co_return CleanOnCopyOutcome::skip(Skip::skippedProtected);
    if (read.found == PasteboardText::Found::noText) co_return CleanOnCopyOutcome::skip(Skip::skippedNonText);

    std::string original = read.utf8.toStdString();
    const Clean clean = m_cleaning();
    CleanResult result;
    if (original.size() <= mainThreadCleanLimit) {
        result = clean(original);
    } else {
        QFuture<CleanResult> cleaning = cleanOnWorker(clean, original);
        result = co_await cleaning;
    }
    if (!self) co_return CleanOnCopyOutcome::skip(Skip::changedMeanwhile);
    if (!result.didChangeText) co_return CleanOnCopyOutcome::skip(Skip::alreadyClean);

    // Another copy landed while we cleaned (or the app wrote): leave it for
    // the next poll rather than overwrite it with the cleaned text of this one.
    if (pasteboard.changeCount() != read.changeCount) co_return CleanOnCopyOutcome::skip(Skip::changedMeanwhile);
    // Only now is the rest of the copy fetched: the cleaned text goes back in
    // place of its plain text, beside its other representations.
    QCoro::Task<PasteboardSnapshot> capturing = PasteboardSnapshot::fetch(pasteboard);
    const PasteboardSnapshot snapshot = co_await capturing;
    if (!self) co_return CleanOnCopyOutcome::skip(Skip::changedMeanwhile);
    if (pasteboard.changeCount() != read.changeCount || snapshot.changeCount != read.changeCount ||
        snapshot.utf8String() != read.utf8)
        co_return CleanOnCopyOutcome::skip(Skip::changedMeanwhile);
    if (PasteboardHygiene::isOffLimits(snapshot)) co_return CleanOnCopyOutcome::skip(Skip::skippedProtected);

    const auto written = snapshot.replacingUtf8(QByteArray::fromStdString(result.text)).write(pasteboard);
    m_lastChangeCount = written.changeCount;
    if (!written.didWrite) {
        // Nothing was cleaned as far as the user can tell: give the copy back.
        m_lastChangeCount = snapshot.write(pasteboard).changeCount;
        co_return CleanOnCopyOutcome::skip(Skip::writeFailed);
    }

    const CleanRecord record = CleanRecord::make(std::move(original), std::move(result),
                                                 CleanRecord::Source::cleanOnCopy, CleanRecord::WriteBack::pasteboard);
    const std::int64_t removed = record.result.summary.removed + record.result.summary.replaced;
    m_didClean(record);
    co_return CleanOnCopyOutcome::cleaned(removed);
}

}  // namespace Parvelle
