#pragma once
// The queue behind the "Clean files" window: one job per file handed in, read
// and cleaned one request at a time in list order. The reading, the cleaning
// and the writing of a copy run on worker threads that receive only values
// (paths, bytes, options, the stateless cleaner and store) and hand back a
// result; every job, every count and every signal lives on the main thread.
//
// Nothing fails: every problem of a document ends as a DocumentRefusal on its
// job. Commands return at once; the views follow jobsChanged and
// runningChanged.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QList>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include "Parvelle/Batch/DocumentCleaning.h"
#include "Parvelle/Batch/DocumentJob.h"

namespace Parvelle {

class BatchCleaner : public QObject {
    Q_OBJECT
public:
    // The options of the next request; called once as each request starts.
    using OptionsProvider = std::function<CleanOptions()>;

    // Without an options provider every switch is off.
    BatchCleaner(std::shared_ptr<const DocumentCleaning> cleaner, std::shared_ptr<const DocumentFileStore> store,
                 OptionsProvider options = {}, QObject* parent = nullptr);
    // A queue over the engine cleaner and the file system holding these jobs as
    // they are; nothing starts until a command pumps the queue.
    explicit BatchCleaner(std::vector<DocumentJob> renderJobs, QObject* parent = nullptr);
    ~BatchCleaner() override;

    // --- commands (each returns at once) ---
    // Admits local files in the order given, skipping those already listed and
    // any URL that is not a local file; returns how many jobs were added.
    int add(const QList<QUrl>& urls);
    void clean(const QUuid& id);
    // Cleans every job that can be cleaned and has not been cleaned yet: a copy
    // already written is not written again (only "Clean again" on its row does).
    void cleanAll();
    // Withdraws the job's waiting request and stops its running one.
    void cancel(const QUuid& id);
    void cancelAll();
    void remove(const QUuid& id);
    void clearAll();
    // Runs the event loop until nothing runs and nothing waits.
    void waitUntilIdle();

    // --- queries ---
    const std::vector<DocumentJob>& jobs() const { return m_jobs; }
    // The first job with that id, or null.
    const DocumentJob* job(const QUuid& id) const;
    bool isEmpty() const { return m_jobs.empty(); }
    bool isWorking() const;
    // The four counts summed over every report held, whatever the job's state.
    CleanSummary aggregate() const;
    std::int64_t reportedCount() const;
    std::int64_t cleanedCount() const;
    std::int64_t refusedCount() const;
    std::int64_t cleanableCount() const;
    // The jobs cleanAll() would clean.
    std::int64_t awaitingCleanCount() const;
    // Some job holds a report and has not been cleaned.
    bool hasUnwrittenWork() const;
    // Present while a request runs.
    std::optional<BatchProgress> progress() const;

signals:
    // A job was added, removed or changed.
    void jobsChanged();
    // The running request started or ended, or the count of finished ones changed.
    void runningChanged();

private:
    struct Running {
        QUuid id;
        bool cancelled = false;
    };
    struct Changes {
        bool jobs = false;
        bool running = false;
    };
    class Notify;

    static bool awaitsClean(const DocumentJob& job);
    DocumentJob* find(const QUuid& id);
    DocumentJob makeJob(const QString& path, bool isFolder) const;
    void pump();
    void startAnalysis(const DocumentJob& job, const CleanOptions& options);
    void startClean(const DocumentJob& job, const CleanOptions& options);
    void startWrite(const DocumentJob& job, std::shared_ptr<CleanedDocumentBytes> cleaned);
    void finishRequest();

    std::shared_ptr<const DocumentCleaning> m_cleaner;
    std::shared_ptr<const DocumentFileStore> m_store;
    OptionsProvider m_options;
    std::vector<DocumentJob> m_jobs;
    std::int64_t m_completedThisRun = 0;
    std::optional<Running> m_running;
    Changes m_changes;
    int m_notifyDepth = 0;
};

namespace BatchWork {
// The readable reason of an error: trimmed at both ends, one final full stop dropped.
std::string readableReason(const std::string& text);
}  // namespace BatchWork

}  // namespace Parvelle
