// The hand scans that stand in for three corpus-wide patterns must find
// exactly what the ICU patterns find, on texts built to hit their edges.
#include <gtest/gtest.h>

#include <random>

#include "MoneyScan.h"
#include "StatsText.h"
#include "common/Unicode.h"
#include "VoiceEngine/ProfileStatistics.h"
#include "VoiceEngine/StyleStatistics.h"

using namespace VoiceEngine;
using namespace VoiceEngine::detail;

namespace {

std::vector<std::pair<int32_t, int32_t>> icuSpans(const icu::RegexPattern& p, const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input(false, text.data(), static_cast<int32_t>(text.size()));
    std::unique_ptr<icu::RegexMatcher> m(p.matcher(input, status));
    std::vector<std::pair<int32_t, int32_t>> out;
    while (m->find(status)) out.emplace_back(m->start(status), m->end(status));
    return out;
}

std::vector<std::pair<int32_t, int32_t>> pairs(const std::vector<Span>& spans) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const auto& s : spans) out.emplace_back(s.start, s.end);
    return out;
}

// Random texts made of pieces that the patterns care about.
std::u16string randomText(std::mt19937& rng, const std::vector<std::u16string>& pieces, int length) {
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::u16string out;
    for (int i = 0; i < length; ++i) out += pieces[pick(rng)];
    return out;
}

}  // namespace

TEST(VoiceScanDifferential, WordScanEqualsWordPattern) {
    std::mt19937 rng(1);
    const std::vector<std::u16string> pieces = {u"a", u"Z", u"'", u"\u2019", u" ", u"-", u"1", u"\u00E9", u"_",
                                                u"\U0001D400", u"\xD800", u"ab", u"\n", u"q'"};
    for (int round = 0; round < 3000; ++round) {
        const std::u16string t = randomText(rng, pieces, round % 40);
        ASSERT_EQ(pairs(scanWordSpans(t)), icuSpans(VoiceStats::wordRegex(), t)) << round;
    }
}

TEST(VoiceScanDifferential, SentenceBreakScanEqualsSplitPattern) {
    std::mt19937 rng(2);
    const std::vector<std::u16string> pieces = {u"a", u".", u"!", u"?", u" ", u"\n", u"\t", u"\u3000", u"\u2028",
                                                u"\u0085", u"\u001C", u"x.", u"\U0001F600", u"\u200B"};
    for (int round = 0; round < 3000; ++round) {
        const std::u16string t = randomText(rng, pieces, round % 40);
        ASSERT_EQ(pairs(scanSentenceBreaks(t)), icuSpans(VoiceStats::sentenceSplitRegex(), t)) << round;
    }
}

TEST(VoiceScanDifferential, MoneyScanEqualsMoneyPattern) {
    std::mt19937 rng(3);
    const std::vector<std::u16string> pieces = {
        u"$",     u"\u20AC", u"\u00A3", u"\u00A5", u"\u20B9", u"5",      u"12",     u",",      u".",
        u" ",     u"\n",     u"\u00A0", u"usd",    u"USD",    u"eur",    u"euro",   u"euros",  u"gbp",
        u"chf",   u"jpy",    u"cad",    u"aud",    u"inr",    u"dollar", u"dollars", u"pound", u"cents",
        u"cent",  u"bucks",  u"BUC\u212AS", u"quid", u"grand", u"u\u017Fd", u"x",   u"_",      u"e",
        u"\u0663", u"\U0001D7CE", u"\u0345", u"\u00E9", u"s", u"\xDC00", u"-", u"zone", u"k",
    };
    for (int round = 0; round < 20000; ++round) {
        const std::u16string t = randomText(rng, pieces, round % 14);
        ASSERT_EQ(pairs(scanMoney(t)), icuSpans(VoiceStats::moneyRegex(), t))
            << round << " " << Common::fromUtf16(t);
    }
}
