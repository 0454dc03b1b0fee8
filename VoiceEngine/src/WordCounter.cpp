#include "WordCounter.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "VoiceEngine/ImportPipeline.h"

namespace VoiceEngine::VoiceImporter {

namespace {

bool isLetter(unsigned char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26; }

constexpr int kSlotBits = 12;
constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;

std::size_t slotOf(std::uint64_t lo, std::uint64_t hi, std::uint64_t multiplier) {
    return static_cast<std::size_t>(((lo ^ (hi * 0x9E3779B97F4A7C15ull)) * multiplier) >> (64 - kSlotBits));
}

// The list, packed with each word's length in the top byte (so that a NUL byte
// never passes for padding), each word in a slot of its own: the hash's
// multiplier is the first that gives no two words one slot, so that a word is
// looked up with one compare and no branch. An empty slot has lo == 0, which
// no word starting with a letter has.
struct StopWordTable {
    std::vector<PackedWord> slots;
    std::uint64_t multiplier = 0xFF51AFD7ED558CCDull;
};

const StopWordTable& stopWordTable() {
    static const StopWordTable table = [] {
        std::vector<PackedWord> words;
        for (const std::string& word : stopwords()) {
            if (word.empty() || word.size() > PackedWord::longest || word[0] == '\0') std::abort();
            PackedWord w;
            for (std::size_t i = 0; i < word.size(); ++i) w.add(i, static_cast<unsigned char>(word[i]));
            w.hi |= static_cast<std::uint64_t>(word.size()) << 56;
            words.push_back(w);
        }
        StopWordTable t;
        for (int attempt = 0; attempt < 100000; ++attempt, t.multiplier += 0x9E3779B97F4A7C16ull) {
            t.slots.assign(kSlots, PackedWord{});
            bool apart = true;
            for (const PackedWord& w : words) {
                PackedWord& slot = t.slots[slotOf(w.lo, w.hi, t.multiplier)];
                if (slot.lo != 0) {
                    apart = false;
                    break;
                }
                slot = w;
            }
            if (apart) return t;
        }
        std::abort();
    }();
    return table;
}

}  // namespace

bool PackedWord::isStopWord(std::size_t length) const {
    const StopWordTable& table = stopWordTable();
    const std::uint64_t h = hi | static_cast<std::uint64_t>(length) << 56;
    const PackedWord& slot = table.slots[slotOf(lo, h, table.multiplier)];
    return (slot.lo == lo) & (slot.hi == h);
}

void WordCounter::bytes(std::string_view piece) {
    const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
    const auto* const stop = p + piece.size();
    while (p < stop) {
        if (quoteBytes_ > 0) {
            // Inside a word, E2 80 99 (U+2019) goes on with it.
            const unsigned char c = *p;
            if ((quoteBytes_ == 1 && c == 0x80) || (quoteBytes_ == 2 && c == 0x99)) {
                ++p;
                if (++quoteBytes_ == 3) {
                    quoteBytes_ = 0;
                    apostrophe_ = true;
                    ++length_;
                }
                continue;
            }
            quoteBytes_ = 0;
            endWord();
        }
        if (inWord_) {
            for (; p < stop; ++p) {
                const unsigned char c = *p;
                if (isLetter(c)) {
                    if (length_ < PackedWord::longest) lowered_.add(length_, static_cast<unsigned char>(c | 0x20));
                    ++length_;
                } else if (c == '\'') {
                    apostrophe_ = true;
                    ++length_;
                } else {
                    break;
                }
            }
            if (p == stop) return;
            if (*p == 0xE2) {
                quoteBytes_ = 1;
                ++p;
                continue;
            }
            endWord();
        }
        // Between words: on to the next letter.
        while (p < stop && !isLetter(*p)) ++p;
        if (p == stop) return;
        inWord_ = true;
        apostrophe_ = false;
        lowered_ = PackedWord{};
        lowered_.add(0, static_cast<unsigned char>(*p | 0x20));
        length_ = 1;
        ++p;
    }
}

void WordCounter::end() {
    quoteBytes_ = 0;
    if (inWord_) endWord();
}

void WordCounter::endWord() {
    inWord_ = false;
    ++words;
    // A word with an apostrophe is never a stop word.
    if (!apostrophe_ && length_ <= PackedWord::longest && lowered_.isStopWord(length_)) ++stopWords;
}

WordCounter countWords(std::string_view text) {
    WordCounter counter;
    counter.bytes(text);
    counter.end();
    return counter;
}

}  // namespace VoiceEngine::VoiceImporter
