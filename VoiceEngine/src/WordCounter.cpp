#include "WordCounter.h"

#include "VoiceEngine/ImportPipeline.h"

namespace VoiceEngine::VoiceImporter {

namespace {
bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
}  // namespace

void WordCounter::bytes(std::string_view piece) {
    for (const unsigned char c : piece) {
        if (quoteBytes_ > 0) {
            // Inside a word, E2 80 99 (U+2019) goes on with it.
            if ((quoteBytes_ == 1 && c == 0x80) || (quoteBytes_ == 2 && c == 0x99)) {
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
            if (isLetter(c)) {
                if (length_ < sizeof lowered_) lowered_[length_] = static_cast<char>(c | 0x20);
                ++length_;
                continue;
            }
            if (c == '\'') {
                apostrophe_ = true;
                ++length_;
                continue;
            }
            if (c == 0xE2) {
                quoteBytes_ = 1;
                continue;
            }
            endWord();
        }
        if (isLetter(c)) {
            inWord_ = true;
            apostrophe_ = false;
            lowered_[0] = static_cast<char>(c | 0x20);
            length_ = 1;
        }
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
    if (!apostrophe_ && length_ <= sizeof lowered_ && isStopWord(std::string_view(lowered_, length_))) ++stopWords;
}

WordCounter countWords(std::string_view text) {
    WordCounter counter;
    counter.bytes(text);
    counter.end();
    return counter;
}

}  // namespace VoiceEngine::VoiceImporter
