// The module's byte-level helpers, held to plain references on random text.

#include <gtest/gtest.h>

#include <random>

#include "Utf8.h"
#include "common/Unicode.h"

namespace {

using namespace ParvelleDocuments;

std::string randomBytes(std::mt19937& rng) {
    static const std::vector<std::string> pieces = {"a", "<w:t>", "<w:", "w:rsid", "\xC3\xA9", "\xE2\x80\x8B", "\xF0\x9F\x98\x80",
                                                    "\xED\xA0\x80", "\xC0\xAF", "\xFF", "\x80", "\xE2\x80", "\xF4\x90\x80\x80",
                                                    "\xEF\xBF\xBD", std::string(13, 'x'), std::string(1, '\0')};
    std::string s;
    const int n = static_cast<int>(rng() % 12);
    for (int k = 0; k < n; ++k) s += pieces[rng() % pieces.size()];
    return s;
}

TEST(Utf8, ValidityEqualsARoundTrip) {
    std::mt19937 rng(21);
    for (int round = 0; round < 20000; ++round) {
        // ASCII of any length between the pieces puts each of them at every offset
        // of the stretches that are passed over whole.
        const std::string s = randomBytes(rng) + std::string(rng() % 70, 'k') + randomBytes(rng);
        // Decoding maps each ill-formed sequence to U+FFFD, so only well-formed text comes back unchanged.
        ASSERT_EQ(detail::isValidUtf8(s), Common::fromCodePoints(Common::toCodePoints(s)) == s) << round;
    }
}

TEST(Utf8, FindTextEqualsFind) {
    std::mt19937 rng(22);
    const std::vector<std::string> needles = {"<w:t", "w:rsid", "<", "a", "xx", "", "\xE2\x80\x8B", "<w:t><w:"};
    for (int round = 0; round < 20000; ++round) {
        const std::string s = randomBytes(rng);
        const std::string& needle = needles[rng() % needles.size()];
        const std::size_t from = rng() % (s.size() + 3);
        ASSERT_EQ(detail::findText(s, needle, from), std::string_view(s).find(needle, from)) << round;
    }
}


TEST(Utf8, FindEitherEqualsAPlainSearch) {
    std::mt19937 rng(3);
    const std::string alphabet = "<>:ab\x80\xFF";
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const std::size_t n = rng() % 40;
        for (std::size_t i = 0; i < n; ++i) text += rng() % 6 == 0 ? alphabet[rng() % 3] : alphabet[3 + rng() % 4];
        for (std::size_t from = 0; from <= text.size(); ++from) {
            const std::size_t plain = text.find_first_of("<>", from);
            ASSERT_EQ(detail::findEither(text, from, '<', '>'), plain == std::string::npos ? text.size() : plain) << text;
            const std::size_t colon = text.find(':', from);
            ASSERT_EQ(detail::findEither(text, from, ':', ':'), colon == std::string::npos ? text.size() : colon) << text;
        }
    }
}

}  // namespace
