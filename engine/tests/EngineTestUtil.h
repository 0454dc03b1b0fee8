#pragma once
// Small helpers shared by the engine's tests.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/Unicode.h"

namespace EngineTest {

// UTF-8 text from code points.
inline std::string u8(std::u32string_view cps) { return Common::fromCodePoints(cps); }

// Random texts from an alphabet of pieces, from a fixed seed.
class RandomText {
public:
    explicit RandomText(std::uint32_t seed) : rng_(seed) {}

    std::u16string next(std::size_t maxLength, const std::vector<std::u16string>& alphabet) {
        std::uniform_int_distribution<std::size_t> length(0, maxLength);
        std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
        std::u16string out;
        const std::size_t n = length(rng_);
        for (std::size_t i = 0; i < n; ++i) out += alphabet[pick(rng_)];
        return out;
    }

    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

private:
    std::mt19937 rng_;
};

}  // namespace EngineTest
