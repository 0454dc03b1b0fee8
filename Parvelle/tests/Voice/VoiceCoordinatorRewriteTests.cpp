// The coordinator's rewrite against the fake model server: the clipboard and
// the draft, seeds of each attempt, progress, cancel, failures and the copy.
#include "Voice/VoiceFixture.h"
#include "Voice/ReadOnlyFolder.h"
#include "Parvelle/Cleaning/PasteboardSnapshot.h"
#include "Parvelle/Voice/VoiceText.h"

using namespace Parvelle;
using namespace ParvelleTest;
using Case = VoiceState::Case;
using FakeOllama::Answer;

namespace {

const std::string kDraft = "We will meet Anna on Friday to go over the budget for the spring launch.";

class VoiceRewriteTest : public VoiceFixture {
protected:
    std::unique_ptr<VoiceCoordinator> readyCoordinator(Options options = {}) {
        serveModel();
        storeCorpus(60);
        auto voice = makeCoordinator(options);
        runTask(voice->refresh());
        EXPECT_EQ(voice->state(), VoiceState::ready());
        return voice;
    }
    std::vector<std::int64_t> chatSeeds() const {
        std::vector<std::int64_t> seeds;
        for (const auto& request : server.requestsTo("/api/chat")) seeds.push_back(seedOf(request));
        return seeds;
    }
};

}  // namespace

TEST_F(VoiceRewriteTest, AClipboardTextBecomesAResultWithItsChecks) {
    auto voice = readyCoordinator();
    server.enqueue("POST", "/api/chat", streamedReply(kDraft));
    pasteboard.simulateCopyText(QString::fromStdString("\n  " + kDraft + " \n"));
    const auto before = pasteboard.items;
    StateLog log(*voice);
    runTask(voice->rewriteClipboard());

    ASSERT_TRUE(voice->state().is(Case::result)) << voice->state().describe();
    EXPECT_EQ(log.states.front(), VoiceState::rewriting(1, 20260901, 0, "", RewritePass::whole));
    const RewriteResult& result = *voice->result();
    EXPECT_EQ(result.best.text, kDraft);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.best.check.factsTotal, result.best.check.factsKept);
    EXPECT_TRUE(result.best.check.lengthOK);
    EXPECT_EQ(voice->lastRewrite(), result);
    EXPECT_FALSE(voice->needsWindow());
    // The session got the trimmed text; the clipboard and the draft are untouched.
    EXPECT_EQ(voice->rewrittenDraft(), QString::fromStdString(kDraft));
    ASSERT_EQ(server.requestsTo("/api/chat").size(), 1);
    const auto body = nlohmann::json::parse(server.requestsTo("/api/chat")[0].body.toStdString());
    EXPECT_NE(body["messages"][1]["content"].get<std::string>().find(kDraft), std::string::npos);
    EXPECT_EQ(body["keep_alive"], "10m");
    EXPECT_EQ(pasteboard.items, before);
    EXPECT_TRUE(voice->draft().isEmpty());
    EXPECT_TRUE(logged.empty());

    // Copy: one plain-text item holding the best text, and clean-on-copy told.
    EXPECT_TRUE(voice->copyLastRewrite());
    ASSERT_EQ(pasteboard.items.size(), 1u);
    EXPECT_EQ(pasteboard.string(), QString::fromStdString(kDraft));
    EXPECT_EQ(toldChangeCounts, std::vector<std::int64_t>{pasteboard.count});
    pasteboard.refuseWrites = true;
    EXPECT_FALSE(voice->copyLastRewrite());
    EXPECT_EQ(toldChangeCounts.size(), 2u);  // told also when refused

    // Back to the draft: the rewritten text for editing.
    voice->backToDraft();
    EXPECT_EQ(voice->state(), VoiceState::ready());
    EXPECT_EQ(voice->draft(), QString::fromStdString(kDraft));
}

TEST_F(VoiceRewriteTest, EachTryAgainUsesTheNextSeeds) {
    auto voice = readyCoordinator();
    // A rewrite that keeps no fact fails its check, so all three seeds run.
    server.setStanding("POST", "/api/chat", streamedReply("Something else entirely, said in a new way today."));
    voice->setDraft(QString::fromStdString(kDraft));
    runTask(voice->rewrite());
    ASSERT_TRUE(voice->state().is(Case::result));
    EXPECT_FALSE(voice->result()->ok);
    runTask(voice->tryAgain());
    runTask(voice->tryAgain());
    EXPECT_EQ(voice->attempt(), 2);
    runTask(voice->rewrite());  // back to the base seeds
    EXPECT_EQ(voice->attempt(), 0);
    EXPECT_EQ(chatSeeds(), (std::vector<std::int64_t>{20260901, 20260902, 20260903, 20260904, 20260905, 20260906,
                                                      20260907, 20260908, 20260909, 20260901, 20260902, 20260903}));

    // Try again before any run only counts; the count is always told.
    auto fresh = makeCoordinator();
    int told = 0;
    QObject::connect(fresh.get(), &VoiceCoordinator::attemptChanged, [&] { ++told; });
    runTask(fresh->tryAgain());
    EXPECT_EQ(fresh->attempt(), 1);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(fresh->state(), VoiceState::checkingOllama());
}

TEST_F(VoiceRewriteTest, CancelReturnsToReadyWithNothingLogged) {
    auto voice = readyCoordinator();
    // First a finished rewrite, so there is a last one to keep.
    server.enqueue("POST", "/api/chat", streamedReply(kDraft));
    voice->setDraft(QString::fromStdString(kDraft));
    runTask(voice->rewrite());
    const auto last = voice->lastRewrite();
    ASSERT_TRUE(last);

    voice->cancelRewrite();  // no run: nothing
    EXPECT_TRUE(voice->state().is(Case::result));

    server.enqueue("POST", "/api/chat", Answer::hang());
    auto running = voice->rewrite();
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo("/api/chat").size() == 2; }, 5000));
    EXPECT_TRUE(voice->isRewriting());
    // A second start while one runs changes nothing.
    runTask(voice->tryAgain());
    EXPECT_EQ(server.requestsTo("/api/chat").size(), 2);
    voice->cancelRewrite();
    runTask(std::move(running));
    EXPECT_EQ(voice->state(), VoiceState::ready());
    EXPECT_EQ(voice->lastRewrite(), last);
    EXPECT_TRUE(logged.empty());
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }, 5000));
}

TEST_F(VoiceRewriteTest, FailuresOfTheModelAreLoggedOnceAndNeverASuccess) {
    struct Row {
        const char* what;
        Answer answer;
    };
    std::vector<Row> rows;
    {
        Answer dropped = Answer::lines({chatLine("We will meet Anna "), chatLine("on Friday")});
        dropped.dropAtEnd = true;
        rows.push_back({"a stream that breaks off", dropped});
    }
    rows.push_back({"an error status", Answer::json(500, R"({"error":"model crashed"})")});
    rows.push_back({"an error inside the stream", Answer::lines({chatLine("We"), R"({"error":"out of memory"})"})});
    rows.push_back({"not HTTP", Answer::garbage("\x01\x02 nonsense")});
    for (auto& row : rows) {
        auto voice = readyCoordinator();
        logged.clear();
        server.setStanding("POST", "/api/chat", row.answer);
        pasteboard.simulateCopyText(QString::fromStdString(kDraft));
        runTask(voice->rewriteClipboard());
        EXPECT_EQ(voice->state(), VoiceState::failed(VoiceError::rewrite)) << row.what;
        EXPECT_EQ(voice->lastRewrite(), std::nullopt) << row.what;
        ASSERT_EQ(logged.size(), 1u) << row.what;
        EXPECT_EQ(logged[0].rfind("voice: rewrite failed: ", 0), 0u) << logged[0];
        EXPECT_FALSE(voice->needsWindow());
    }
    // The server gone altogether.
    auto voice = readyCoordinator();
    logged.clear();
    server.stopListening();
    voice->setDraft(QString::fromStdString(kDraft));
    runTask(voice->rewrite());
    EXPECT_EQ(voice->state(), VoiceState::failed(VoiceError::rewrite));
    EXPECT_EQ(logged.size(), 1u);
}

TEST_F(VoiceRewriteTest, TheClipboardRules) {
    auto voice = readyCoordinator();
    struct Row {
        const char* what;
        std::vector<PasteboardItemData> items;
    };
    const auto item = [](QStringList types, QByteArray text) {
        PasteboardItemData data;
        data.types = types;
        for (const auto& t : types) data.payloads.insert(t, t == Pasteboard::stringType() ? text : QByteArray("x"));
        return data;
    };
    const std::vector<Row> rows = {
        {"empty clipboard", {}},
        {"only spaces and line breaks", {item({Pasteboard::stringType()}, " \n\t \r\n")}},
        {"an image only", {item({QStringLiteral("image/png")}, {})}},
        {"text that is not UTF-8", {item({Pasteboard::stringType()}, "\xFF\xFE\xFD")}},
        {"concealed", {item({Pasteboard::stringType(), PasteboardHygiene::concealedType}, "secret words here")}},
        {"transient", {item({Pasteboard::stringType(), PasteboardHygiene::transientType}, "secret words here")}},
        {"a password manager's hint",
         {item({Pasteboard::stringType(), PasteboardHygiene::passwordManagerHintType}, "secret words here")}},
    };
    voice->setDraft(QStringLiteral("draft stays"));
    for (const auto& row : rows) {
        runTask(voice->tryAgain());  // attempt 1 (nothing to rewrite again: rewrittenDraft is empty)
        const int attempt = voice->attempt();
        pasteboard.simulateCopy(row.items);
        pasteboard.dataReads = 0;
        runTask(voice->rewriteClipboard());
        EXPECT_EQ(voice->state(), VoiceState::clipboardEmpty()) << row.what;
        EXPECT_EQ(voice->attempt(), attempt) << row.what;
        EXPECT_FALSE(voice->needsWindow());
    }
    // A concealed clipboard is not even read.
    pasteboard.simulateCopy({item({Pasteboard::stringType(), PasteboardHygiene::concealedType}, "secret")});
    pasteboard.dataReads = 0;
    runTask(voice->rewriteClipboard());
    EXPECT_EQ(pasteboard.dataReads, 0);
    EXPECT_TRUE(server.requestsTo("/api/chat").isEmpty());
    EXPECT_EQ(voice->draft(), QStringLiteral("draft stays"));
}

TEST_F(VoiceRewriteTest, BusyStatesIgnoreTheClipboardAndSetupStatesRefreshFirst) {
    serveModel(false);
    storeCorpus(60);
    auto voice = makeCoordinator();
    runTask(voice->refresh());
    ASSERT_EQ(voice->state(), VoiceState::modelMissing());
    pasteboard.simulateCopyText(QString::fromStdString(kDraft));
    pasteboard.dataReads = 0;
    runTask(voice->rewriteClipboard());  // still missing after the refresh: the clipboard is not read
    EXPECT_EQ(voice->state(), VoiceState::modelMissing());
    EXPECT_TRUE(voice->needsWindow());
    EXPECT_EQ(pasteboard.dataReads, 0);

    // Now everything is there: the same call refreshes and rewrites.
    serveModel(true);
    server.enqueue("POST", "/api/chat", streamedReply(kDraft));
    runTask(voice->rewriteClipboard());
    EXPECT_TRUE(voice->state().is(Case::result));

    // While an import runs, the clipboard row does nothing.
    Barrier barrier;
    workerHook = [&](VoiceCoordinator::Job) { barrier.arrive(); };
    auto importing = voice->importMessages(textFileOf(2), VoiceEngine::VoiceImportFormat::text);
    ASSERT_TRUE(barrier.waitForArrival());
    pasteboard.dataReads = 0;
    runTask(voice->rewriteClipboard());
    EXPECT_EQ(voice->state(), VoiceState::importing(0));
    EXPECT_EQ(pasteboard.dataReads, 0);
    barrier.open();
    runTask(std::move(importing));
}

TEST_F(VoiceRewriteTest, ProgressReportsAreThrottledOnlyBetweenSeedStarts) {
    const std::string other = "Something else entirely, said in a new way today by somebody.";
    // An interval no run outlasts: after each seed start, one report is taken.
    auto voice = readyCoordinator({.progressInterval = 3600});
    server.setStanding("POST", "/api/chat", streamedReply(other, 5));
    voice->setDraft(QString::fromStdString(kDraft));
    StateLog log(*voice);
    runTask(voice->rewrite());
    ASSERT_TRUE(voice->state().is(Case::result));
    std::vector<std::pair<std::int64_t, bool>> seen;  // seedsRun, partial empty
    for (const auto& s : log.states)
        if (const auto* r = s.asRewriting()) seen.push_back({r->seedsRun, r->partial.empty()});
    // Seed start, one report; three times (the first start is the run's own).
    EXPECT_EQ(seen, (std::vector<std::pair<std::int64_t, bool>>{
                        {1, true}, {1, false}, {2, true}, {2, false}, {3, true}, {3, false}}));

    // With no interval every piece shows, and the fraction only grows.
    auto eager = readyCoordinator({.progressInterval = 0});
    eager->setDraft(QString::fromStdString(kDraft));
    StateLog all(*eager);
    runTask(eager->rewrite());
    double last = -1;
    int reports = 0;
    for (const auto& s : all.states) {
        if (const auto* r = s.asRewriting()) {
            EXPECT_GE(r->fraction, last);
            last = r->fraction;
            ++reports;
        }
    }
    EXPECT_GT(reports, 6);
}

TEST_F(VoiceRewriteTest, DraftsAtTheEdges) {
    auto voice = readyCoordinator();
    server.setStanding("POST", "/api/chat", streamedReply(kDraft));
    // Empty or blank: nothing happens at all.
    for (const QString& blank : {QString(), QStringLiteral(" \n\t ")}) {
        voice->setDraft(blank);
        StateLog log(*voice);
        runTask(voice->rewrite());
        EXPECT_TRUE(log.states.empty());
    }
    EXPECT_TRUE(server.requestsTo("/api/chat").isEmpty());

    // One word: rewritten and checked like any draft.
    voice->setDraft(QStringLiteral("Thanks"));
    runTask(voice->rewrite());
    ASSERT_TRUE(voice->state().is(Case::result)) << voice->state().describe();
    EXPECT_EQ(voice->rewrittenDraft(), QStringLiteral("Thanks"));

    // A draft of 1 MiB is sent whole and ends in a result or the rewrite's failure, never a hang.
    QString big;
    while (big.size() < (1 << 20)) big += QString::fromStdString(kDraft) + QLatin1Char(' ');
    voice->setDraft(big);
    runTask(voice->rewrite());
    EXPECT_TRUE(voice->state().is(Case::result) || voice->state() == VoiceState::failed(VoiceError::rewrite))
        << voice->state().describe();
    EXPECT_EQ(voice->rewrittenDraft().size(), VoiceText::trimmed(big).size());
    EXPECT_GE(server.requestsTo("/api/chat").back().body.size(), 1 << 20);
}

TEST_F(VoiceRewriteTest, ARunStopsWhereSetupStops) {
    auto voice = readyCoordinator();
    server.setStanding("POST", "/api/chat", streamedReply(kDraft));
    voice->setDraft(QString::fromStdString(kDraft));
    {
        // A profile that must be rebuilt but cannot be written: the build's
        // failure stays on show and nothing is sent.
        QFile::remove(voiceFile("profile.txt"));
        ReadOnlyFolder readOnly(voiceDir);
        if (readOnly.holds()) {
            runTask(voice->rewrite());
            EXPECT_EQ(voice->state(), VoiceState::failed(VoiceError::profile));
            EXPECT_TRUE(server.requestsTo("/api/chat").isEmpty());
        }
    }
    // Without a corpus the run stops in corpusNotReady, not in a failure.
    voice->forget();
    voice->setDraft(QString::fromStdString(kDraft));
    runTask(voice->rewrite());
    EXPECT_EQ(voice->state(), VoiceState::corpusNotReady(std::nullopt));
    EXPECT_TRUE(server.requestsTo("/api/chat").isEmpty());
    EXPECT_TRUE(logged.empty());
}

TEST_F(VoiceRewriteTest, ReleaseTheModel) {
    auto voice = readyCoordinator();
    server.setStanding("POST", "/api/chat", Answer::json(200, R"({"done":true})"));
    runTask(voice->releaseModel());
    ASSERT_EQ(server.requestsTo("/api/chat").size(), 1);
    const auto body = nlohmann::json::parse(server.requestsTo("/api/chat")[0].body.toStdString());
    EXPECT_EQ(body["keep_alive"], 0);
    EXPECT_EQ(body["model"], "gemma4:12b");
    EXPECT_EQ(voice->state(), VoiceState::ready());
    // A failing unload is ignored; during a rewrite nothing is sent.
    server.stopListening();
    runTask(voice->releaseModel());
    EXPECT_EQ(voice->state(), VoiceState::ready());
}
