#pragma once
// Cleans every text the user copies, as soon as it lands on the clipboard, by
// polling the clipboard's change count on a repeating timer. A new copy is
// examined without holding up the main thread: its plain text is read first
// (nothing else when there is none, or none in time), a long text is cleaned
// on a worker thread, and only a clean that changed the text captures the rest
// of the copy and writes it back, on the main thread, and only while the
// clipboard still holds that copy.

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <variant>

#include "Parvelle/Cleaning/CleanRecord.h"
#include "Parvelle/Cleaning/PasteboardSnapshot.h"

namespace Parvelle {

struct CleanOnCopyOutcome {
    struct Cleaned {
        std::int64_t removed = 0;
        bool operator==(const Cleaned&) const = default;
    };
    enum class Skip {
        paused,
        noChange,
        skippedProtected,
        skippedNonText,
        alreadyClean,
        // Another copy landed while this one was being cleaned; it is examined next.
        changedMeanwhile,
        // The clipboard refused the cleaned text; the copy was written back as it was.
        writeFailed,
        // The new copy is being read and cleaned; `examined` tells how that ends.
        examining,
        // An earlier copy is still being examined; nothing was looked at.
        busy,
    };

    std::variant<Cleaned, Skip> value;

    static CleanOnCopyOutcome cleaned(std::int64_t removed) { return {Cleaned{removed}}; }
    static CleanOnCopyOutcome skip(Skip reason) { return {reason}; }
    bool operator==(const CleanOnCopyOutcome&) const = default;
};

class CleanOnCopyMonitor : public QObject {
    Q_OBJECT
public:
    // A clean with the cleaner and options of the moment it was made; a long text is cleaned on a worker thread.
    using Clean = std::function<CleanResult(const std::string&)>;
    // Texts up to this many bytes are cleaned on the main thread: a small
    // fraction of a frame, and the poll then settles at once.
    static constexpr std::size_t mainThreadCleanLimit = 64 * 1024;

    // `cleaning` is asked on the main thread, once per copy, for the clean to run.
    CleanOnCopyMonitor(Pasteboard& pasteboard, double interval, std::function<bool()> isPaused,
                       std::function<Clean()> cleaning, std::function<void(const CleanRecord&)> didClean,
                       QObject* parent = nullptr);

    void start();
    void stop();
    bool isRunning() const { return m_timer != nullptr; }
    void suppress(std::int64_t changeCount) { m_lastChangeCount = changeCount; }
    std::int64_t lastChangeCount() const { return m_lastChangeCount; }
    bool isExamining() const { return m_examining; }

    // One look at the clipboard. A new copy answers `examining` unless it is
    // settled at once (its clipboard answers at once and its text is short);
    // `examined` tells how every examination ended.
    CleanOnCopyOutcome poll();

signals:
    void examined(const Parvelle::CleanOnCopyOutcome& outcome);

private:
    QCoro::Task<> examine();
    QCoro::Task<CleanOnCopyOutcome> cleanCopy();

    Pasteboard& m_pasteboard;
    double m_interval;
    std::function<bool()> m_isPaused;
    std::function<Clean()> m_cleaning;
    std::function<void(const CleanRecord&)> m_didClean;
    std::unique_ptr<QTimer> m_timer;
    std::int64_t m_lastChangeCount;
    bool m_examining = false;
    // How the last examination ended.
    CleanOnCopyOutcome m_examined = CleanOnCopyOutcome::skip(CleanOnCopyOutcome::Skip::noChange);
};

}  // namespace Parvelle
