// The voice state's cases, equality and derived answers, and the errors' texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Parvelle/Voice/VoiceState.h"
#include "Parvelle/Support/SystemLog.h"
#include "Parvelle/Voice/VoiceServerAddress.h"
#include "Voice/ProgressThrottle.h"
#include "Parvelle/Voice/VoiceText.h"

using namespace Parvelle;
using Case = VoiceState::Case;

namespace {

// Checks the voice state value: its thirteen cases in declaration order, which of them need the
// window, equality over each case's payload including NaN and canonically equal text, and the
// typed accessors that answer null for other cases. It also covers the errors' raw names and
// messages, the import sources and their formats, whitespace trimming, the loopback-only server
// address, the progress throttle and the system log line. The helpers build small payloads: a
// corpus summary with twenty words per message, and a result whose best is its only candidate.
VoiceCorpusMeta metaWith(std::int64_t messages, bool ready) {
    VoiceCorpusMeta meta;
    meta.messages = messages;
    meta.words = messages * 20;
    meta.ready = ready;
    return meta;
}

RewriteResult resultWith(const std::string& text) {
    RewriteResult result;
    result.best.text = text;
    result.best.seed = 20260901;
    // The best is also the only candidate, so two results built from the same text hold equal
    // contents.
    result.candidates = {result.best};
    result.seedsRun = 1;
    return result;
}

// One value of each case, in declaration order.
std::vector<VoiceState> oneOfEach() {
    // The order must match allCases<Case>, since the test pairs the two by index.
    return {VoiceState::pullingModel(1, 2),
            VoiceState::corpusNotReady(std::nullopt),
            VoiceState::importing(0.5),
            VoiceState::rewriting(1, 20260901, 0.25, "so far", RewritePass::whole),
            VoiceState::result(resultWith("done")),
            VoiceState::failed(VoiceError::rewrite),
            VoiceState::checkingOllama(),
            VoiceState::ollamaMissing(),
            VoiceState::insufficientMemory(),
            VoiceState::modelMissing(),
            VoiceState::buildingProfile(),
            VoiceState::ready(),
            VoiceState::clipboardEmpty()};
}

}  // namespace

TEST(VoiceState, CasesInOrderWithTheirPayloadsAndWindowNeeds) {
    const auto states = oneOfEach();
    const auto cases = allCases<Case>();
    ASSERT_EQ(states.size(), cases.size());
    // Eight of the thirteen cases need the window; rewriting, result, failed, ready and
    // clipboardEmpty do not.
    const std::set<Case> windowed = {Case::pullingModel,   Case::corpusNotReady,     Case::importing,
                                     Case::checkingOllama, Case::ollamaMissing,      Case::insufficientMemory,
                                     Case::modelMissing,   Case::buildingProfile};
    for (std::size_t i = 0; i < states.size(); ++i) {
        EXPECT_EQ(states[i].kind(), cases[i]) << i;
        EXPECT_EQ(states[i].needsWindow(), windowed.count(cases[i]) == 1) << states[i].describe();
        // Every case equals itself and no other.
        for (std::size_t j = 0; j < states.size(); ++j) EXPECT_EQ(states[i] == states[j], i == j) << i << " " << j;
    }
    // A default-constructed state is checkingOllama.
    EXPECT_EQ(VoiceState(), VoiceState::checkingOllama());
    EXPECT_EQ(states[0].asPullingModel()->total, 2);
    EXPECT_EQ(states[3].asRewriting()->partial, "so far");
    EXPECT_EQ(states[4].asResult()->best.text, "done");
    EXPECT_TRUE(states[5].isFailed(VoiceError::rewrite));
    EXPECT_FALSE(states[5].isFailed(VoiceError::profile));
    // Index 11 is ready, which carries no rewriting or result payload, so both accessors answer
    // null.
    EXPECT_EQ(states[11].asRewriting(), nullptr);
    EXPECT_EQ(states[11].asResult(), nullptr);
}

TEST(VoiceState, PayloadEquality) {
    struct Row {
        const char* what;
        VoiceState a, b;
        bool equal;
    };
    // NaN compares unequal to itself, so a state carrying it is unequal even to an identical copy.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each row changes one payload field, or whether a payload is present; the partial text
    // compares by canonical equivalence, so a precomposed é equals e followed by a combining
    // acute.
    const std::vector<Row> rows = {
        {"same download counts", VoiceState::pullingModel(5, 10), VoiceState::pullingModel(5, 10), true},
        {"other completed", VoiceState::pullingModel(5, 10), VoiceState::pullingModel(6, 10), false},
        {"other total", VoiceState::pullingModel(5, 10), VoiceState::pullingModel(5, 11), false},
        {"both summaries absent", VoiceState::corpusNotReady(std::nullopt), VoiceState::corpusNotReady(std::nullopt), true},
        {"absent against present", VoiceState::corpusNotReady(std::nullopt),
         VoiceState::corpusNotReady(VoiceCorpusMeta{}), false},
        {"equal summaries", VoiceState::corpusNotReady(metaWith(3, false)), VoiceState::corpusNotReady(metaWith(3, false)),
         true},
        {"summaries differing in one field", VoiceState::corpusNotReady(metaWith(3, false)),
         VoiceState::corpusNotReady(metaWith(4, false)), false},
        {"importing", VoiceState::importing(0), VoiceState::importing(0), true},
        {"importing NaN equals nothing", VoiceState::importing(nan), VoiceState::importing(nan), false},
        {"rewriting, identical", VoiceState::rewriting(2, 7, 0.5, "abc", RewritePass::whole),
         VoiceState::rewriting(2, 7, 0.5, "abc", RewritePass::whole), true},
        {"rewriting, only partial differs", VoiceState::rewriting(2, 7, 0.5, "abc", RewritePass::whole),
         VoiceState::rewriting(2, 7, 0.5, "abcd", RewritePass::whole), false},
        {"rewriting, partial canonically equal", VoiceState::rewriting(1, 7, 0, "caf\xC3\xA9", RewritePass::whole),
         VoiceState::rewriting(1, 7, 0, "cafe\xCC\x81", RewritePass::whole), true},
        {"rewriting, other pass", VoiceState::rewriting(1, 7, 0, "", RewritePass::whole),
         VoiceState::rewriting(1, 7, 0, "", RewritePass::blocks), false},
        {"rewriting, other seed", VoiceState::rewriting(1, 7, 0, "", RewritePass::whole),
         VoiceState::rewriting(1, 8, 0, "", RewritePass::whole), false},
        {"rewriting, NaN fraction", VoiceState::rewriting(1, 7, nan, "", RewritePass::whole),
         VoiceState::rewriting(1, 7, nan, "", RewritePass::whole), false},
        {"same result", VoiceState::result(resultWith("x")), VoiceState::result(resultWith("x")), true},
        {"other result", VoiceState::result(resultWith("x")), VoiceState::result(resultWith("y")), false},
        {"same error", VoiceState::failed(VoiceError::profile), VoiceState::failed(VoiceError::profile), true},
        {"other error", VoiceState::failed(VoiceError::profile), VoiceState::failed(VoiceError::rewrite), false},
    };
    for (const auto& row : rows) EXPECT_EQ(row.a == row.b, row.equal) << row.what;
}

TEST(VoiceError, RawValuesMessagesAndOrder) {
    const auto errors = allCases<VoiceError>();
    ASSERT_EQ(errors.size(), 12u);
    EXPECT_EQ(errors.front(), VoiceError::ollamaUnreachable);
    EXPECT_EQ(errors.back(), VoiceError::notReady);
    std::set<QString> messages;
    for (const VoiceError e : errors) {
        // Each raw value converts back to its own error.
        EXPECT_EQ(fromRaw<VoiceError>(rawValue(e)), e);
        EXPECT_FALSE(message(e).isEmpty());
        messages.insert(message(e));
        EXPECT_FALSE(message(e).contains(QStringLiteral("Mac"))) << rawValue(e);
    }
    // A set of messages as large as the error list means no two errors share a message.
    EXPECT_EQ(messages.size(), errors.size());  // one text each
    EXPECT_EQ(fromRaw<VoiceError>("rewrite"), VoiceError::rewrite);
    // fromRaw matches exactly: a different letter case or a trailing space gives no error.
    EXPECT_EQ(fromRaw<VoiceError>("Rewrite"), std::nullopt);
    EXPECT_EQ(fromRaw<VoiceError>("rewrite "), std::nullopt);
    EXPECT_EQ(message(VoiceError::rewrite),
              QStringLiteral("The model did not finish. Check that Ollama is running, then try again."));
    EXPECT_EQ(message(VoiceError::profile),
              QStringLiteral("Your profile could not be built. Check that the messages you imported are still on "
                             "this computer."));

    const auto sources = allCases<VoiceImportSource>();
    // The five import sources must come in this order.
    const std::vector<VoiceImportSource> expected = {VoiceImportSource::slack, VoiceImportSource::mail,
                                                     VoiceImportSource::textFile, VoiceImportSource::paste,
                                                     VoiceImportSource::jsonl};
    EXPECT_EQ(std::vector<VoiceImportSource>(sources.begin(), sources.end()), expected);
    // The paste source is read in the plain text format, and the slack source in the slackExport
    // format.
    EXPECT_EQ(importFormat(VoiceImportSource::paste), VoiceEngine::VoiceImportFormat::text);
    EXPECT_EQ(importFormat(VoiceImportSource::slack), VoiceEngine::VoiceImportFormat::slackExport);
}

TEST(VoiceText, TrimmingAndBlankness) {
    struct Row {
        QString text;
        QString trimmed;
    };
    // ASCII whitespace, the no-break and em spaces, the ideographic space, the paragraph
    // separator, the next-line control and the narrow no-break space are trimmed from both ends;
    // inner spaces stay.
    const std::vector<Row> rows = {
        {QString(), QString()},
        {QStringLiteral(" \t\r\n\v\f"), QString()},
        {QStringLiteral("\u00A0\u2003word\u3000\u2029"), QStringLiteral("word")},
        {QStringLiteral("\u0085 a b \u202F"), QStringLiteral("a b")},
        // Not trimmed here: the zero-width space and the engine's own separators.
        {QStringLiteral("\u200Bx\u001F"), QStringLiteral("\u200Bx\u001F")},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(VoiceText::trimmed(row.text), row.trimmed) << row.text.toStdString();
        // Blank means nothing is left after the same trimming.
        EXPECT_EQ(VoiceText::isBlank(row.text), row.trimmed.isEmpty()) << row.text.toStdString();
    }
}

TEST(VoiceServerAddress, OnlyLoopbackAddressesAreTaken) {
    struct Row {
        const char* host;
        const char* url;  // empty: refused
    };
    const std::vector<Row> rows = {
        {"", ""},
        {"127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost:11500", "http://localhost:11500"},
        {"localhost", "http://localhost:11434"},
        {"[::1]:11434", "http://[::1]:11434"},
        {":11500", "http://127.0.0.1:11500"},
        {"127.0.0.2:9", "http://127.0.0.2:9"},
        {"0.0.0.0:11434", ""},
        {"192.168.1.10:11434", ""},
        {"example.com", ""},
        {"https://127.0.0.1:11434", ""},
        {"http://user@127.0.0.1:1", ""},
        {"127.0.0.1:1/some/path", ""},
        {"localhost.example.com", ""},
    };
    for (const auto& row : rows) {
        // An accepted address is written back as an http URL; a bare localhost gets port 11434,
        // and a bare port gets host 127.0.0.1.
        const auto address = VoiceServerAddress::loopbackAddress(QString::fromLatin1(row.host));
        // A first character of 0 means the expected url is empty, so the address must be refused.
        if (*row.url == 0) {
            EXPECT_FALSE(address) << row.host << " -> " << address->toString().toStdString();
        } else {
            ASSERT_TRUE(address) << row.host;
            EXPECT_EQ(address->toString(), QString::fromLatin1(row.url)) << row.host;
        }
    }
}

TEST(ProgressThrottle, TakesAReportPerIntervalOnTheMonotonicClock) {
    // The clock must be steady, so changes to the wall clock cannot stretch or shrink the
    // interval.
    static_assert(ProgressThrottle::Clock::is_steady);
    using std::chrono::milliseconds;
    // An interval of 0.05 seconds, that is 50 milliseconds.
    ProgressThrottle throttle(0.05);
    // Time points are built one hour past the clock's epoch, so the test never reads the real
    // clock.
    const auto t0 = ProgressThrottle::Clock::time_point(std::chrono::hours(1));
    EXPECT_TRUE(throttle.accept(t0));                      // the first report
    EXPECT_FALSE(throttle.accept(t0 + milliseconds(10)));  // too soon
    EXPECT_FALSE(throttle.accept(t0 + milliseconds(49)));
    // The interval is inclusive: a report exactly 50 ms after the last accepted one is taken.
    EXPECT_TRUE(throttle.accept(t0 + milliseconds(50)));  // exactly the interval
    // 60 ms is only 10 ms after the report taken at 50, so it is refused.
    EXPECT_FALSE(throttle.accept(t0 + milliseconds(60)));
    throttle.reset();  // a seed starts: the next report is taken whatever its timing
    EXPECT_TRUE(throttle.accept(t0 + milliseconds(61)));
    // With a zero interval every report is taken, even two at the same instant.
    ProgressThrottle none(0);
    EXPECT_TRUE(none.accept(t0));
    EXPECT_TRUE(none.accept(t0));
}

TEST(SystemLog, TheCategoryHeadsTheLine) {
    // The category, a colon and a space come before the message.
    EXPECT_EQ(SystemLog::line("voice", "rewrite failed: no answer"), "voice: rewrite failed: no answer");
    // The log identity is the fixed string parvelle.
    EXPECT_STREQ(SystemLog::ident, "parvelle");
}
