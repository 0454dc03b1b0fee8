// The sample document reports of the renders: findings shared out over the
// parts by where they fall in the text, counts by action, the habits of the
// text, and the size given rather than the text's.
#include <gtest/gtest.h>

#include "Parvelle/Cleaning/EngineCleaner.h"
#include "Render/RenderDocuments.h"
#include "Render/RenderSamples.h"

using namespace Parvelle;
using namespace Parvelle::DesignRenders;

namespace {

using Parts = std::vector<std::pair<std::string, DocumentPartKind>>;

// Removed zero width spaces per part, in part order.
std::vector<std::int64_t> removedPerPart(const DocumentReport& report) {
    // Counts are collected in the order of report.parts, so comparing against an expected vector
    // checks both which part got each finding and the order the parts come back in.
    std::vector<std::int64_t> counts;
    for (const DocumentPartCount& part : report.parts) counts.push_back(part.summary.removed);
    return counts;
}

}  // namespace

TEST(RenderDocuments, FindingsCountForThePartTheirCodePointFallsIn) {
    const std::string zwsp = "\u200B";
    const auto body = DocumentPartKind::body, header = DocumentPartKind::header, footer = DocumentPartKind::footer;
    struct Case {
        const char* what;
        std::string text;
        Parts parts;
        std::vector<std::int64_t> removed;
    };
    // Tracing the first case: 10 code points over 3 parts puts indices 0–2, 3–5 and 6–9 in the
    // three parts. The spaces at 0, 3 and 9 give one finding each, so {1, 1, 1}.
    const Case cases[] = {
        // 10 code points over 3 parts: 3 each, the last one also takes the tenth.
        {"remainder to the last part", zwsp + "ab" + zwsp + "cdefg" + zwsp,
         {{"a", body}, {"b", header}, {"c", footer}}, {1, 1, 1}},
        {"a single part takes everything", zwsp + "abc" + zwsp, {{"only", body}}, {2}},
        // More parts than code points: one code point each, the rest to the last.
        {"more parts than code points", zwsp + zwsp,
         {{"a", body}, {"b", body}, {"c", body}, {"d", body}}, {1, 1, 0, 0}},
        // Parts of one name share one list: both report the findings of both.
        {"parts of one name", zwsp + "abcde" + zwsp + "f",
         {{"same", body}, {"other", header}, {"same", footer}}, {2, 0, 2}},
        {"parts of one name, both with findings", zwsp + "abc" + zwsp + "abcd" + zwsp,
         {{"same", body}, {"other", header}, {"same", footer}}, {2, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the split over parts is checked in this loop, so the byte count passed in is never
        // asserted.
        const DocumentReport report = documentReport(c.text, DocumentKind::text, 7, c.parts);
        // This is an ASSERT rather than an EXPECT, so a short parts list stops the case before the
        // loop indexes past report.parts.
        ASSERT_EQ(report.parts.size(), c.parts.size());
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            EXPECT_EQ(report.parts[i].name, c.parts[i].first);
            EXPECT_EQ(report.parts[i].kind, c.parts[i].second);
        }
        // Comparing whole vectors shows every part's count in one message when a case goes wrong.
        EXPECT_EQ(removedPerPart(report), c.removed);
    }
}

TEST(RenderDocuments, TheWordSampleReportsItsTwoHiddenCopiesInBodyAndFooter) {
    // The three parts each take a third of the whole sample text, in the order given. The header,
    // listed second, gets the middle third.
    const DocumentReport report =
        documentReport(Samples::wordText(), DocumentKind::docx, 84213,
                       {{"word/document.xml", DocumentPartKind::body},
                        {"word/header1.xml", DocumentPartKind::header},
                        {"word/footer1.xml", DocumentPartKind::footer}});
    EXPECT_EQ(report.kind, DocumentKind::docx);
    EXPECT_EQ(report.byteCount, 84213);
    EXPECT_EQ(report.changedNodes, 0);
    // The whole result matches one clean of the full text with every option off. Splitting into
    // parts only shares out the counts; it does not change the result.
    EXPECT_EQ(report.result, EngineCleaner().clean(Samples::wordText(), CleanOptions::none()));

    // Each copy of the hidden-character sample, alone, finds what its part counts.
    const CleanSummary copy = EngineCleaner().clean(Samples::hiddenCharacters(), CleanOptions::none()).summary;
    // If the sample alone found nothing, the two summary checks below would pass by comparing
    // empty with empty. This assertion rules that out.
    ASSERT_FALSE(copy.isEmpty());
    ASSERT_EQ(report.parts.size(), 3u);
    EXPECT_EQ(report.parts[0].summary, copy);
    EXPECT_EQ(report.parts[2].summary, copy);
    // The header's share is plain ASCII from the habits paragraph.
    EXPECT_TRUE(report.parts[1].summary.isEmpty());

    // The habits of the whole text: long enough for rates.
    EXPECT_EQ(report.habits, ProseHabits::analyze(Samples::wordText()));
    EXPECT_EQ(report.habits.reach, ProseHabitsReport::Reach::measured);
}

TEST(RenderDocuments, ThePlainMarkdownSampleHasNothingToReport) {
    const DocumentReport report =
        documentReport(Samples::markdownText(), DocumentKind::markdown, 1204, {{"markdown", DocumentPartKind::body}});
    EXPECT_EQ(report.byteCount, 1204);
    // The markdown sample is expected to yield no findings and no change, so its single part has
    // nothing to count.
    EXPECT_TRUE(report.result.findings.empty());
    EXPECT_FALSE(report.result.didChangeText);
    ASSERT_EQ(report.parts.size(), 1u);
    EXPECT_TRUE(report.parts[0].summary.isEmpty());
    EXPECT_EQ(report.changedNodes, 0);
}

TEST(RenderDocuments, TheEightSampleJobs) {
    const std::vector<DocumentJob> jobs = documentJobs();
    using State = DocumentFileState;
    struct Expected {
        const char* name;
        std::optional<DocumentKind> kind;
        State state;
        bool wordReport, markdownReport;
        std::optional<DocumentRequest> request;
    };
    // The rows follow the order documentJobs returns. The checks below on jobs[0], jobs[6] and
    // jobs[7] rely on that order.
    const Expected table[] = {
        {"Quarterly report.docx", DocumentKind::docx, State::cleaned, true, false, {}},
        {"Contract draft.docx", DocumentKind::docx, State::reportReady, true, false, {}},
        {"Team update.docx", DocumentKind::docx, State::cleaning, true, false, {}},
        {"notes.md", DocumentKind::markdown, State::reportReady, false, true, {}},
        {"readme.txt", DocumentKind::text, State::queued, false, false, DocumentRequest::analyze},
        {"Appendix.docx", DocumentKind::docx, State::queued, false, false, DocumentRequest::analyze},
        {"budget.docx", DocumentKind::docx, State::refused, false, false, {}},
        {"slides.odt", std::nullopt, State::refused, false, false, {}},
    };
    ASSERT_EQ(jobs.size(), std::size(table));
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const DocumentJob& job = jobs[i];
        const Expected& e = table[i];
        SCOPED_TRACE(e.name);
        // Each job's path is the shared sample folder joined with its file name.
        EXPECT_EQ(job.path, QStringLiteral("/Users/you/Documents/") + e.name);
        EXPECT_EQ(job.kind, e.kind);
        EXPECT_EQ(job.state, e.state);
        EXPECT_EQ(job.request, e.request);
        // Ids must be set on every job, because the second list below must show them differing.
        EXPECT_FALSE(job.id.isNull());
        if (e.wordReport) {
            ASSERT_TRUE(job.hasReport());
            EXPECT_EQ(job.report->kind, DocumentKind::docx);
            EXPECT_EQ(job.report->byteCount, 84213);
            EXPECT_EQ(job.report->parts.size(), 3u);
            // Each Word job's report equals the first job's, so all three carry the same sample
            // report.
            EXPECT_EQ(*job.report, *jobs[0].report);
        } else if (e.markdownReport) {
            ASSERT_TRUE(job.hasReport());
            EXPECT_EQ(job.report->byteCount, 1204);
        } else {
            EXPECT_FALSE(job.hasReport());
        }
        // Only the first, cleaned job has an output path; every other job leaves it empty.
        EXPECT_EQ(job.output.has_value(), i == 0);
        // A refusal is present exactly when the job is in the refused state, and for no other job.
        EXPECT_EQ(job.refusal.has_value(), e.state == State::refused);
    }
    EXPECT_EQ(jobs[0].output, QStringLiteral("/Users/you/Documents/Quarterly report (cleaned).docx"));
    // jobs[6] is budget.docx and jobs[7] is slides.odt, so the two refusal kinds are checked
    // against those rows.
    EXPECT_EQ(jobs[6].refusal, (DocumentRefusal{DocumentRefusal::DamagedPackage{
                                   "This package is damaged: the central directory ends before its last record."}}));
    EXPECT_EQ(jobs[7].refusal, (DocumentRefusal{DocumentRefusal::NotPortedYet{".odt"}}));

    // A second list: the same jobs under new ids.
    const std::vector<DocumentJob> again = documentJobs();
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        // Each call to documentJobs gives new ids. The old id is copied over before comparing, so
        // any remaining difference would lie in another field.
        EXPECT_NE(again[i].id, jobs[i].id);
        DocumentJob same = again[i];
        same.id = jobs[i].id;
        EXPECT_EQ(same, jobs[i]);
    }
}
