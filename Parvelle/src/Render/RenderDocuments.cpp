/*
 * Builds the sample clean-files data for the renders. documentReport runs the engine cleaner with
 * no options on a fixed text, spreads its findings over the named parts, and adds a prose-habit
 * analysis. documentJobs wraps two such reports in eight jobs, one for each file state the list
 * can show. The reports are shared between jobs through shared_ptr, so the Word report is computed
 * only once.
 */
#include "Render/RenderDocuments.h"

#include <algorithm>
#include <map>

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include "Parvelle/Cleaning/EngineCleaner.h"
#include "Render/RenderSamples.h"
#include "common/Unicode.h"

namespace Parvelle::DesignRenders {

// Parts must not be empty: with none, count - 1 is -1 and the index below falls outside the
// vector.
DocumentReport documentReport(const std::string& text, DocumentKind kind, std::int64_t byteCount,
                              const std::vector<std::pair<std::string, DocumentPartKind>>& parts) {
    DocumentReport report;
    report.kind = kind;
    report.byteCount = byteCount;
    report.result = EngineCleaner().clean(text, CleanOptions::none());

    const auto scalars = static_cast<std::int64_t>(Common::toCodePoints(text).size());
    const auto count = static_cast<std::int64_t>(parts.size());
    // Each part gets an even share of code points, at least 1. With 305 code points over 3 parts
    // the share is 101, and a finding at index 304 gives 3, which is clamped to part 2. The last
    // part therefore takes the remainder.
    const std::int64_t share = std::max<std::int64_t>(1, scalars / std::max<std::int64_t>(1, count));
    std::map<std::string, std::vector<Finding>> byName;
    for (const Finding& finding : report.result.findings) {
        const std::int64_t at = std::min(finding.index / share, count - 1);
        byName[parts[static_cast<std::size_t>(at)].first].push_back(finding);
    }
    // Indexing byName creates an empty list for a part with no findings, so every part gets a
    // summary, possibly with all counts zero. Parts with the same name read the same list.
    for (const auto& [name, role] : parts) report.parts.push_back({name, role, CleanSummary::counting(byName[name])});

    report.changedNodes = 0;
    report.habits = ProseHabits::analyze(text);
    return report;
}

std::vector<DocumentJob> documentJobs() {
    const auto word = std::make_shared<const DocumentReport>(
        documentReport(Samples::wordText(), DocumentKind::docx, 84213,
                       {{"word/document.xml", DocumentPartKind::body},
                        {"word/header1.xml", DocumentPartKind::header},
                        {"word/footer1.xml", DocumentPartKind::footer}}));
    const auto markdown = std::make_shared<const DocumentReport>(
        documentReport(Samples::markdownText(), DocumentKind::markdown, 1204, {{"markdown", DocumentPartKind::body}}));

    using State = DocumentFileState;
    // Jobs that have not been read get no report, because the report argument defaults to null.
    auto job = [](const char* path, std::optional<DocumentKind> kind, State state,
                  std::shared_ptr<const DocumentReport> report = nullptr) {
        DocumentJob job;
        job.id = QUuid::createUuid();
        job.path = QStringLiteral("/Users/you/Documents/") + QString::fromUtf8(path);
        job.kind = kind;
        job.state = state;
        job.report = std::move(report);
        return job;
    };
    std::vector<DocumentJob> jobs{
        job("Quarterly report.docx", DocumentKind::docx, State::cleaned, word),
        job("Contract draft.docx", DocumentKind::docx, State::reportReady, word),
        job("Team update.docx", DocumentKind::docx, State::cleaning, word),
        job("notes.md", DocumentKind::markdown, State::reportReady, markdown),
        job("readme.txt", DocumentKind::text, State::queued),
        job("Appendix.docx", DocumentKind::docx, State::queued),
        job("budget.docx", DocumentKind::docx, State::refused),
        job("slides.odt", std::nullopt, State::refused),
    };
    // The cleaned copy sits next to the source, in the same folder.
    jobs[0].output = QFileInfo(jobs[0].path).dir().filePath(QStringLiteral("Quarterly report (cleaned).docx"));
    // Both queued jobs are marked for analysis only.
    jobs[4].request = DocumentRequest::analyze;
    jobs[5].request = DocumentRequest::analyze;
    jobs[6].refusal = DocumentRefusal{
        DocumentRefusal::DamagedPackage{"This package is damaged: the central directory ends before its last record."}};
    jobs[7].refusal = DocumentRefusal{DocumentRefusal::NotPortedYet{".odt"}};
    return jobs;
}

}  // namespace Parvelle::DesignRenders
