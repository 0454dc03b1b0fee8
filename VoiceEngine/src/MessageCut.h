#pragma once
// The quote and signature cut of a message's text (cutQuotedAndSignature),
// made as the text arrives, with what the import's filters ask of the cut
// text: whether it is blank, its words and its stop words. The cut text itself
// is kept while it can still be a row's; once it holds more words than any row
// may, only the counts go on (and a line that alone holds that many is not
// kept either, whatever is decided about it).

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "MessageStream.h"
#include "WordCounter.h"

namespace VoiceEngine::VoiceImporter {

class MessageCut final : public VoiceMbox::TextSink {
public:
    // `rowsOnly`: the text is kept while it can still be a row's (else all of it).
    explicit MessageCut(bool rowsOnly = true) : rowsOnly_(rowsOnly) { reset(); }
    void reset();

    void text(std::string_view piece) override;
    void restart() override { reset(); }
    void end() override;
    bool wantsMore() const override { return !cut_; }

    // After end(): whether the cut text is blank, its counts, and whether it is
    // all kept (else the text is empty and the counts tell what it was).
    bool blank() const { return !content_; }
    bool whole() const { return whole_; }
    std::int64_t words() const { return words_; }
    std::int64_t stopWords() const { return stopWords_; }
    // The text, copied at its size: the cut keeps its room for the next message.
    std::string takeText() {
        std::string text(text_);
        text_.clear();
        return text;
    }

private:
    // One line of the text, as far as the cut needs to see it.
    struct Line {
        std::string text;     // the whole line, unless `cut`
        bool truncated = false;
        std::string head;     // when truncated: its first bytes after leading whitespace
        std::string tail;     // when truncated: its last bytes before trailing whitespace
        std::int64_t words = 0;
        std::int64_t stopWords = 0;
    };

    void lineBytes(std::string_view bytes);
    void lineEnd();
    void truncate();
    void resolve(bool atEnd);
    void commit(Line& line);

    bool rowsOnly_;
    bool cut_ = false;
    bool content_ = false;
    bool whole_ = true;
    bool lastWasReturn_ = false;
    std::string text_;
    std::deque<std::string> heldBlanks_;  // blank lines that a later line may keep
    std::deque<Line> pending_;            // lines whose fate waits for the lines after them
    Line line_;                           // the line being read
    WordCounter lineWords_;
    std::string partial_;                 // a character cut between two pieces (truncated lines)
    std::string spaces_;                  // whitespace after the tail of a truncated line
    std::int64_t words_ = 0;
    std::int64_t stopWords_ = 0;
};

}  // namespace VoiceEngine::VoiceImporter
