#pragma once
// A message of a mailbox read as its bytes arrive, never held whole: its
// headers, and the text of its first plain-text part that decodes (or else of
// its first HTML part that decodes, turned into text), handed on piece by piece. The pieces are those
// that parse(), body() and the decoders give for the whole message, so that the
// text is the same; only the copy budget of parse() has no counterpart here (a
// part is never copied), while the nesting bound is the same.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "VoiceEngine/MailboxFormat.h"

namespace VoiceEngine::VoiceMbox {

// Receives a message's text, piece by piece, in order.
class TextSink {
public:
    virtual ~TextSink() = default;
    virtual void text(std::string_view piece) = 0;
    // The text so far was no text after all: it is started afresh (a base64
    // part that turned out not to be base64 has an empty text; a part that
    // did not decode has none, and the next part may give the text).
    virtual void restart() = 0;
    virtual void end() = 0;
    // False once nothing more of the text can change what the sink makes of it.
    virtual bool wantsMore() const { return true; }
};

// Which part gave the text of a message.
enum class TextSource { none, plain, html };

class EntityReader;

class MessageReader {
public:
    // `onHeaders` is told the message's headers once they are read (those its
    // text and row are read from: From, Date, Subject, Content-Type and
    // Content-Transfer-Encoding; no other is kept), and answers
    // whether its text is wanted; `plain` and `html` receive the text of the
    // first plain-text part and of the first HTML part (before any plain one)
    // that decode.
    MessageReader(std::function<bool(const Entity&)> onHeaders, TextSink& plain, TextSink& html);
    ~MessageReader();

    // One message: its bytes (lines with their LF), in pieces of any size.
    void begin();
    void bytes(std::string_view piece);
    // The part whose text the message has (the text was handed to that sink).
    TextSource end();

private:
    friend class EntityReader;
    std::function<bool(const Entity&)> onHeaders_;
    TextSink& plain_;
    TextSink& html_;
    std::unique_ptr<EntityReader> root_;
    TextSource source_ = TextSource::none;
    bool plainStarted_ = false;
    bool done_ = false;  // the text is settled: the rest of the message is passed over
};

// Splits a mailbox's bytes into messages as they arrive, with the quoted
// separators of their lines unquoted, in pieces of any size.
class MessageStreamSplitter {
public:
    MessageStreamSplitter(std::function<void()> onBegin, std::function<void(std::string_view)> onBytes,
                          std::function<void()> onEnd);
    void bytes(std::string_view piece);
    void finish();

private:
    // Starts a line whose first bytes are `head` (a separator opens a message);
    // answers how many of them are no part of the message (a quoted separator's ">").
    std::size_t lineStart(std::string_view head);
    std::function<void()> onBegin_;
    std::function<void(std::string_view)> onBytes_;
    std::function<void()> onEnd_;
    bool open_ = false;
    bool atLineStart_ = true;
    bool skipping_ = false;  // the rest of the line is no message's
    std::string head_;       // the first bytes of a line, until it is known what the line is
};

// Reads the mailbox file in blocks and splits it into messages.
bool forEachMessageStream(const std::filesystem::path& mailboxFile, MessageStreamSplitter& splitter);

}  // namespace VoiceEngine::VoiceMbox
