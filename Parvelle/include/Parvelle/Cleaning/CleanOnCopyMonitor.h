#pragma once
// Cleans every text the user copies, as soon as it lands on the clipboard, by
// polling the clipboard's change count on a repeating timer.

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
    };

    std::variant<Cleaned, Skip> value;

    static CleanOnCopyOutcome cleaned(std::int64_t removed) { return {Cleaned{removed}}; }
    static CleanOnCopyOutcome skip(Skip reason) { return {reason}; }
    bool operator==(const CleanOnCopyOutcome&) const = default;
};

class CleanOnCopyMonitor : public QObject {
    Q_OBJECT
public:
    CleanOnCopyMonitor(Pasteboard& pasteboard, double interval, std::function<bool()> isPaused,
                       std::function<CleanResult(const std::string&)> clean,
                       std::function<void(const CleanRecord&)> didClean, QObject* parent = nullptr);

    void start();
    void stop();
    bool isRunning() const { return m_timer != nullptr; }
    void suppress(std::int64_t changeCount) { m_lastChangeCount = changeCount; }
    std::int64_t lastChangeCount() const { return m_lastChangeCount; }

    CleanOnCopyOutcome poll();

private:
    Pasteboard& m_pasteboard;
    double m_interval;
    std::function<bool()> m_isPaused;
    std::function<CleanResult(const std::string&)> m_clean;
    std::function<void(const CleanRecord&)> m_didClean;
    std::unique_ptr<QTimer> m_timer;
    std::int64_t m_lastChangeCount;
};

}  // namespace Parvelle
