/*
 * BatchCleaner keeps a list of document jobs and runs at most one request at a time on the
 * document worker pool. add admits local files, and commands set or drop each job's pending
 * request. pump picks the first job with a request and starts either an analysis or a clean. A
 * successful clean then chains into a write before the request counts as finished. Results come
 * back on the queue's thread and are applied by looking the job up by id, because it may have been
 * removed meanwhile. m_running holds the in-flight job and its cancel flag, and Notify guards
 * collect changes so each command or result emits jobsChanged and runningChanged at most once.
 */
#include "Parvelle/Batch/BatchCleaner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "BatchWork.h"
#include "Parvelle/Batch/DocumentWorkers.h"

namespace Parvelle {

// --- DocumentJob ---

QString DocumentJob::name() const { return QFileInfo(path).fileName(); }

// Gives the parent folder's name; "/a/b/c.txt" gives "b".
QString DocumentJob::folder() const { return QFileInfo(QFileInfo(path).path()).fileName(); }

bool DocumentJob::operator==(const DocumentJob& other) const {
    // The reports last: a long document's is costly to compare.
    return id == other.id && path == other.path && kind == other.kind && state == other.state && output == other.output &&
           outputStamp == other.outputStamp && refusal == other.refusal && request == other.request &&
           (report == other.report || (report && other.report && *report == *other.report));
}

namespace {

// Runs `work` on a document worker thread and hands its value to `done` on the
// main thread, unless the queue is gone by then.
template <class Work, class Done>
void onWorker(BatchCleaner* queue, Work work, Done done) {
    using Result = decltype(work());
    // Parented to the queue, so the watcher and its pending callback die with the queue.
    auto* watcher = new QFutureWatcher<Result>(queue);
    QObject::connect(watcher, &QFutureWatcherBase::finished, queue, [watcher, done = std::move(done)]() mutable {
        // deleteLater defers the deletion, so the future can still be read on the next line.
        watcher->deleteLater();
        done(watcher->future().takeResult());
    });
    // The work runs on DocumentWorkers::pool(); the watcher's finished signal brings the value
    // back.
    watcher->setFuture(QtConcurrent::run(DocumentWorkers::pool(), std::move(work)));
}

}  // namespace

// Collects the changes of one command or one result and signals them once,
// when the outermost guard ends, so that no one sees the state between a
// finished request and the start of the next.
class BatchCleaner::Notify {
public:
    // Guards nest, as when remove calls cancel; only the depth count tells the outermost guard
    // apart.
    explicit Notify(BatchCleaner* queue) : queue_(queue) { ++queue_->m_notifyDepth; }
    ~Notify() {
        if (--queue_->m_notifyDepth > 0) return;
        // The pending changes are reset before emitting, so a handler that issues a new command
        // collects into a fresh set.
        const Changes changes = std::exchange(queue_->m_changes, {});
        if (changes.jobs) emit queue_->jobsChanged();
        if (changes.running) emit queue_->runningChanged();
    }
    Notify(const Notify&) = delete;
    Notify& operator=(const Notify&) = delete;

private:
    BatchCleaner* queue_;
};

// --- creation ---

BatchCleaner::BatchCleaner(std::shared_ptr<const DocumentCleaning> cleaner,
                           std::shared_ptr<const DocumentFileStore> store, OptionsProvider options, QObject* parent)
    : QObject(parent), m_cleaner(std::move(cleaner)), m_store(std::move(store)), m_options(std::move(options)) {}

// Runs with a live cleaner and file store but no options provider, so any request it runs uses
// CleanOptions::none(); the preset jobs are not pumped.
BatchCleaner::BatchCleaner(std::vector<DocumentJob> renderJobs, QObject* parent)
    : BatchCleaner(DocumentCleanerFactory::live(), std::make_shared<FileSystemDocumentStore>(), {}, parent) {
    m_jobs = std::move(renderJobs);
}

BatchCleaner::~BatchCleaner() = default;

// --- admission ---

DocumentJob BatchCleaner::makeJob(const QString& path, bool isFolder) const {
    // Folders are refused at once; any other path is classified by its file name.
    DocumentJob job;
    job.id = QUuid::createUuid();
    job.path = path;
    if (isFolder) {
        job.state = DocumentFileState::refused;
        job.refusal = DocumentRefusal{DocumentRefusal::IsFolder{}};
        return job;
    }
    const auto kind = DocumentClassification::kind(job.name().toStdString());
    if (const auto* supported = std::get_if<DocumentKind>(&kind)) {
        job.kind = *supported;
        job.state = DocumentFileState::queued;
        // A supported file queues an analysis straight away, while a refused one gets no request
        // and pump passes it by.
        job.request = DocumentRequest::analyze;
    } else {
        job.state = DocumentFileState::refused;
        job.refusal = std::get<DocumentRefusal>(kind);
    }
    return job;
}

int BatchCleaner::add(const QList<QUrl>& urls) {
    // Non-local URLs and empty paths are skipped, and paths already listed are skipped too,
    // including repeats within the same call, since each new job is pushed before the next URL is
    // checked.
    const Notify notify(this);
    int added = 0;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        const QString raw = url.toLocalFile();
        if (raw.isEmpty()) continue;
        // Normalised to a clean absolute path so the duplicate check compares like with like.
        const QString path = QDir::cleanPath(QFileInfo(raw).absoluteFilePath());
        const bool listed =
            std::any_of(m_jobs.begin(), m_jobs.end(), [&](const DocumentJob& job) { return job.path == path; });
        if (listed) continue;
        // File managers here hand folders over without a closing separator, so
        // the file system is asked as well.
        const bool isFolder = raw.endsWith(QLatin1Char('/')) || QFileInfo(path).isDir();
        m_jobs.push_back(makeJob(path, isFolder));
        ++added;
    }
    // Returns the number of jobs added; only a non-zero count signals and pumps.
    if (added > 0) {
        m_changes.jobs = true;
        pump();
    }
    return added;
}

// --- commands ---

DocumentJob* BatchCleaner::find(const QUuid& id) {
    for (auto& job : m_jobs)
        if (job.id == id) return &job;
    return nullptr;
}

const DocumentJob* BatchCleaner::job(const QUuid& id) const {
    for (const auto& job : m_jobs)
        if (job.id == id) return &job;
    return nullptr;
}

void BatchCleaner::clean(const QUuid& id) {
    const Notify notify(this);
    DocumentJob* job = find(id);
    // Ignored for an unknown id, a job with no kind (refused) or a busy job; a pending analysis is
    // replaced by the clean.
    if (!job || !job->kind || isBusy(job->state)) return;
    if (job->request != DocumentRequest::clean) {
        job->request = DocumentRequest::clean;
        m_changes.jobs = true;
    }
    pump();
}

void BatchCleaner::cleanAll() {
    const Notify notify(this);
    bool any = false;
    bool changed = false;
    for (auto& job : m_jobs) {
        // Only cleanable jobs not yet cleaned are asked; if there are none, nothing is signalled
        // or pumped.
        if (!awaitsClean(job)) continue;
        any = true;
        if (job.request != DocumentRequest::clean) {
            job.request = DocumentRequest::clean;
            changed = true;
        }
    }
    if (!any) return;
    if (changed) m_changes.jobs = true;
    pump();
}

void BatchCleaner::cancel(const QUuid& id) {
    const Notify notify(this);
    // Drops a pending request; a request already running is only flagged, and the worker runs on
    // until its result is discarded.
    if (DocumentJob* job = find(id); job && job->request) {
        job->request.reset();
        m_changes.jobs = true;
    }
    if (m_running && m_running->id == id) m_running->cancelled = true;
}

void BatchCleaner::cancelAll() {
    const Notify notify(this);
    bool changed = false;
    for (auto& job : m_jobs) {
        if (job.request) {
            job.request.reset();
            changed = true;
        }
    }
    if (changed) m_changes.jobs = true;
    // Flags the running request even when its job had no pending request.
    if (m_running) m_running->cancelled = true;
}

void BatchCleaner::remove(const QUuid& id) {
    const Notify notify(this);
    // Cancelled first so a running request is flagged; its result later finds no job and just ends
    // the request.
    cancel(id);
    const auto before = m_jobs.size();
    std::erase_if(m_jobs, [&](const DocumentJob& job) { return job.id == id; });
    if (m_jobs.size() != before) m_changes.jobs = true;
}

void BatchCleaner::clearAll() {
    const Notify notify(this);
    cancelAll();
    // cancelAll has already flagged any running request, so an empty list needs nothing more.
    if (m_jobs.empty()) return;
    m_jobs.clear();
    m_changes.jobs = true;
}

void BatchCleaner::waitUntilIdle() {
    while (m_running) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// --- the run of one request ---

void BatchCleaner::pump() {
    // One request at a time; finishRequest calls pump again.
    if (m_running) return;
    // Jobs are served in list order.
    auto next = std::find_if(m_jobs.begin(), m_jobs.end(), [](const DocumentJob& job) { return job.request.has_value(); });
    if (next == m_jobs.end()) {
        // Queue drained: the finished count goes back to zero for the next run.
        if (m_completedThisRun != 0) {
            m_completedThisRun = 0;
            m_changes.running = true;
        }
        return;
    }
    const DocumentRequest request = *next->request;
    // The request is taken off the job so pump will not start it twice.
    next->request.reset();
    next->state = request == DocumentRequest::clean ? DocumentFileState::cleaning : DocumentFileState::reading;
    m_running = Running{next->id, false};
    // A copy is handed on because handlers find the job by id later, after m_jobs may have
    // changed.
    const DocumentJob copy = *next;
    m_changes.jobs = true;
    m_changes.running = true;
    // Options are read once, when the request starts.
    const CleanOptions options = m_options ? m_options() : CleanOptions::none();
    if (request == DocumentRequest::clean)
        startClean(copy, options);
    else
        startAnalysis(copy, options);
}

void BatchCleaner::startAnalysis(const DocumentJob& job, const CleanOptions& options) {
    onWorker(
        this,
        [cleaner = m_cleaner, store = m_store, path = job.path, fileName = job.name().toStdString(), options] {
            return BatchWork::analyze(*cleaner, *store, path, fileName, options);
        },
        [this, id = job.id](BatchWork::AnalysisResult result) {
            const Notify notify(this);
            DocumentJob* job = find(id);
            // A cancelled analysis puts the job back to queued with no request, keeping no report.
            if (m_running && m_running->cancelled) {
                if (job) job->state = DocumentFileState::queued;
            } else if (job) {
                if (auto* refusal = std::get_if<DocumentRefusal>(&result)) {
                    job->refusal = *refusal;
                    job->state = DocumentFileState::refused;
                } else {
                    job->report = std::get<std::shared_ptr<const DocumentReport>>(std::move(result));
                    job->refusal.reset();
                    job->state = DocumentFileState::reportReady;
                }
            }
            // A removed job still ends the request, so the queue keeps moving.
            if (job) m_changes.jobs = true;
            finishRequest();
        });
}

void BatchCleaner::startClean(const DocumentJob& job, const CleanOptions& options) {
    onWorker(
        this,
        [cleaner = m_cleaner, store = m_store, path = job.path, fileName = job.name().toStdString(), options] {
            return BatchWork::clean(*cleaner, *store, path, fileName, options);
        },
        [this, copy = job](BatchWork::CleanResultBytes result) {
            const Notify notify(this);
            DocumentJob* job = find(copy.id);
            if (m_running && m_running->cancelled) {
                if (job) {
                    // A cancelled clean goes back to reportReady if a report exists, else to
                    // queued.
                    job->state = job->report ? DocumentFileState::reportReady : DocumentFileState::queued;
                    m_changes.jobs = true;
                }
                finishRequest();
                return;
            }
            if (auto* refusal = std::get_if<DocumentRefusal>(&result)) {
                if (job) {
                    job->refusal = *refusal;
                    job->state = DocumentFileState::refused;
                    m_changes.jobs = true;
                }
                finishRequest();
                return;
            }
            // m_running stays set through the write, so pump cannot start another request in
            // between.
            startWrite(copy, std::get<std::shared_ptr<CleanedDocumentBytes>>(std::move(result)));
        });
}

void BatchCleaner::startWrite(const DocumentJob& job, std::shared_ptr<CleanedDocumentBytes> cleaned) {
    // The report goes to the job; the bytes only to the writer, which drops them.
    auto report = std::make_shared<const DocumentReport>(std::move(cleaned->report));
    // The bytes are moved out, and the shared result is dropped here so only the write task holds
    // them.
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::move(cleaned->bytes));
    cleaned.reset();
    onWorker(
        this,
        [store = m_store, bytes = std::move(bytes), source = job.path, previous = job.output,
         previousStamp = job.outputStamp]() mutable {
            auto result = BatchWork::write(*store, *bytes, source, previous, previousStamp);
            // The bytes are released on the worker as soon as they are written.
            bytes.reset();
            return result;
        },
        [this, id = job.id, report = std::move(report)](BatchWork::WriteResult result) {
            const Notify notify(this);
            // Once the write has started it is applied, cancelled or not.
            if (DocumentJob* job = find(id)) {
                // The report is stored even when the write is refused.
                job->report = report;
                if (auto* refusal = std::get_if<DocumentRefusal>(&result)) {
                    job->refusal = *refusal;
                    job->state = DocumentFileState::refused;
                } else {
                    auto& written = std::get<BatchWork::WrittenCopy>(result);
                    job->output = std::move(written.path);
                    job->outputStamp = std::move(written.stamp);
                    job->refusal.reset();
                    job->state = DocumentFileState::cleaned;
                }
                m_changes.jobs = true;
            }
            finishRequest();
        });
}

void BatchCleaner::finishRequest() {
    m_running.reset();
    // Counts toward progress until pump finds the queue empty and resets it.
    ++m_completedThisRun;
    m_changes.running = true;
    pump();
}

// --- queries ---

bool BatchCleaner::isWorking() const {
    return std::any_of(m_jobs.begin(), m_jobs.end(), [](const DocumentJob& job) { return isBusy(job.state); });
}

CleanSummary BatchCleaner::aggregate() const {
    CleanSummary total;
    for (const auto& job : m_jobs) {
        if (!job.report) continue;
        // Sums the four counters over every job that has a report.
        const CleanSummary& s = job.report->result.summary;
        total.removed += s.removed;
        total.replaced += s.replaced;
        total.keptLoadBearing += s.keptLoadBearing;
        total.foundNotTargeted += s.foundNotTargeted;
    }
    return total;
}

std::int64_t BatchCleaner::reportedCount() const {
    return std::count_if(m_jobs.begin(), m_jobs.end(), [](const DocumentJob& job) { return job.hasReport(); });
}

std::int64_t BatchCleaner::cleanedCount() const {
    return std::count_if(m_jobs.begin(), m_jobs.end(),
                         [](const DocumentJob& job) { return job.state == DocumentFileState::cleaned; });
}

std::int64_t BatchCleaner::refusedCount() const {
    return std::count_if(m_jobs.begin(), m_jobs.end(),
                         [](const DocumentJob& job) { return job.state == DocumentFileState::refused; });
}

std::int64_t BatchCleaner::cleanableCount() const {
    return std::count_if(m_jobs.begin(), m_jobs.end(), [](const DocumentJob& job) { return job.isCleanable(); });
}

bool BatchCleaner::awaitsClean(const DocumentJob& job) {
    return job.isCleanable() && job.state != DocumentFileState::cleaned;
}

std::int64_t BatchCleaner::awaitingCleanCount() const {
    return std::count_if(m_jobs.begin(), m_jobs.end(), [](const DocumentJob& job) { return awaitsClean(job); });
}

bool BatchCleaner::hasUnwrittenWork() const {
    return std::any_of(m_jobs.begin(), m_jobs.end(), [](const DocumentJob& job) {
        return job.hasReport() && job.state != DocumentFileState::cleaned;
    });
}

std::optional<BatchProgress> BatchCleaner::progress() const {
    auto busy = std::find_if(m_jobs.begin(), m_jobs.end(), [](const DocumentJob& job) { return isBusy(job.state); });
    if (busy == m_jobs.end()) return std::nullopt;
    const auto waiting =
        std::count_if(m_jobs.begin(), m_jobs.end(), [](const DocumentJob& job) { return job.request.has_value(); });
    // For example 2 finished and 3 still waiting give 2 of 6, the running job counting as one; the
    // flag tells whether that job is cleaning.
    return BatchProgress{m_completedThisRun, m_completedThisRun + waiting + 1,
                         busy->state == DocumentFileState::cleaning};
}

}  // namespace Parvelle
