#pragma once
// The words of a text as they arrive, as the import's word pattern finds them
// ([A-Za-z][A-Za-z'\u2019]*), with how many are stop words: one pass, no copy
// of a word.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace VoiceEngine::VoiceImporter {

// A word of up to `longest` bytes packed into two numbers, for the stop-word
// lookup: one multiply and, as a rule, one compare.
struct PackedWord {
    static constexpr std::size_t longest = 15;
    std::uint64_t lo = 0, hi = 0;
    // The byte at i (< longest).
    void add(std::size_t i, unsigned char c) {
        (i < 8 ? lo : hi) |= static_cast<std::uint64_t>(c) << (8 * (i & 7));
    }
    // Whether the word, `length` bytes long, is on the stop-word list.
    bool isStopWord(std::size_t length) const;
};

class WordCounter {
public:
    void bytes(std::string_view piece);
    // The text's end (or a line's: no word goes on over a line feed).
    void end();
    std::int64_t words = 0;
    std::int64_t stopWords = 0;

private:
    void endWord();
    bool inWord_ = false;
    bool apostrophe_ = false;
    std::size_t length_ = 0;
    PackedWord lowered_;
    int quoteBytes_ = 0;  // bytes of a U+2019 read so far inside a word
};

// The counts of a whole text.
WordCounter countWords(std::string_view text);

}  // namespace VoiceEngine::VoiceImporter
