#include "MessageCut.h"

#include "ImportText.h"
#include "VoiceEngine/ImportPipeline.h"
#include "VoiceEngine/Py.h"

namespace VoiceEngine::VoiceImporter {

namespace {

// What the cut asks of a line: each test is of the line stripped (or whole).
struct LineFacts {
    bool cutHere = false;      // a quoted reply, a forwarded block or a signature starts here
    bool on = false;           // "On ...": a reply starts here when this line or the next ends with "wrote:"
    bool endsWrote = false;
    bool from = false;         // "From: ...": a reply starts here when one of the next four lines starts with "Sent:" or "Date:"
    bool sentOrDate = false;
    bool blank = false;
};

LineFacts factsOf(std::string_view whole, std::string_view start, std::string_view end, bool truncated) {
    LineFacts f;
    const std::string_view s = truncated ? std::string_view() : importing::stripView(whole);
    if (!truncated) {
        f.blank = s.empty();
        f.cutHere = s == "-----Original Message-----" || s == "Begin forwarded message:" || whole == "-- " ||
                    whole == "--" || s == "Sent from my iPhone" || s == "Sent from my iPad" || s == "Get Outlook for iOS";
        start = s;
        end = s;
    }
    f.cutHere = f.cutHere || start.starts_with("> ");
    f.on = start.starts_with("On ");
    f.endsWrote = end.ends_with("wrote:");
    f.from = start.starts_with("From: ");
    f.sentOrDate = start.starts_with("Sent:") || start.starts_with("Date:");
    return f;
}

}  // namespace

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------

void MessageCut::reset() {
    cut_ = false;
    content_ = false;
    whole_ = true;
    lastWasReturn_ = false;
    text_.clear();
    heldBlanks_.clear();
    pending_.clear();
    line_ = Line{};
    lineWords_ = WordCounter{};
    partial_.clear();
    spaces_.clear();
    words_ = stopWords_ = 0;
}

void MessageCut::text(std::string_view piece) {
    // A carriage return ends a line, and so does a line feed, unless it follows one.
    std::size_t i = 0;
    while (i < piece.size() && !cut_) {
        if (lastWasReturn_ && piece[i] == '\n') {
            lastWasReturn_ = false;
            ++i;
            continue;
        }
        lastWasReturn_ = false;
        std::size_t brk = i;
        while (brk < piece.size() && piece[brk] != '\r' && piece[brk] != '\n') ++brk;
        if (brk == piece.size()) brk = std::string_view::npos;
        lineBytes(piece.substr(i, brk == std::string_view::npos ? std::string_view::npos : brk - i));
        if (brk == std::string_view::npos) break;
        lastWasReturn_ = piece[brk] == '\r';
        lineEnd();
        i = brk + 1;
    }
}

void MessageCut::end() {
    if (!cut_) lineEnd();  // the text after its last line break is a line, empty or not
    resolve(true);
    heldBlanks_.clear();  // blank lines at the end go
    pending_.clear();
}

void MessageCut::lineBytes(std::string_view bytes) {
    if (cut_ || bytes.empty()) return;
    lineWords_.bytes(bytes);
    if (!line_.truncated) {
        line_.text.append(bytes);
        if (rowsOnly_ && lineWords_.words > maxWords) truncate();
        return;
    }
    // A truncated line keeps its last bytes before any whitespace after them.
    partial_.append(bytes);
    std::size_t at = 0;
    while (at < partial_.size()) {
        const auto lead = static_cast<unsigned char>(partial_[at]);
        const std::size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (at + len > partial_.size()) break;
        std::size_t decoded = 0;
        const std::string_view ch = std::string_view(partial_).substr(at, len);
        if (Py::isSpace(importing::decodeAt(ch, 0, decoded))) {
            spaces_.append(ch);
            if (spaces_.size() > 32) spaces_.erase(0, spaces_.size() - 32);
        } else {
            line_.tail += spaces_;
            line_.tail += ch;
            spaces_.clear();
            if (line_.tail.size() > 32) line_.tail.erase(0, line_.tail.size() - 32);
        }
        at += len;
    }
    partial_.erase(0, at);
}

// The line holds more words than a row may: all of it that the cut still needs
// is how it starts and how it ends.
void MessageCut::truncate() {
    const std::string_view text = line_.text;
    // The last character may be cut short by the piece that ended here: it
    // waits for the rest of its bytes.
    std::size_t start = text.size();
    while (start > 0 && text.size() - start < 3 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    std::size_t whole = text.size();
    if (start > 0) {
        const auto lead = static_cast<unsigned char>(text[start - 1]);
        const std::size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (start - 1 + len > text.size()) whole = start - 1;
    }
    partial_.assign(text.substr(whole));
    const std::string_view stripped = importing::stripView(text.substr(0, whole));
    line_.head.assign(stripped.substr(0, 32));
    line_.tail.assign(stripped.substr(stripped.size() > 32 ? stripped.size() - 32 : 0));
    const std::size_t after = stripped.empty() ? 0 : static_cast<std::size_t>(stripped.data() + stripped.size() - text.data());
    spaces_.assign(text.substr(after, whole - after));
    if (spaces_.size() > 32) spaces_.erase(0, spaces_.size() - 32);
    line_.text = std::string();
    line_.truncated = true;
}

void MessageCut::lineEnd() {
    if (cut_) return;
    lineWords_.end();
    line_.words = lineWords_.words;
    line_.stopWords = lineWords_.stopWords;
    pending_.push_back(std::move(line_));
    line_ = Line{};
    lineWords_ = WordCounter{};
    partial_.clear();
    spaces_.clear();
    resolve(false);
}

// Settles the lines waiting, from the first, as far as the lines after them
// allow: the first line where a reply or a signature starts is where the text
// is cut; every line before it is kept.
void MessageCut::resolve(bool atEnd) {
    const auto facts = [](const Line& l) { return factsOf(l.text, l.head, l.tail, l.truncated); };
    while (!pending_.empty() && !cut_) {
        const LineFacts first = facts(pending_.front());
        bool cut = first.cutHere || (first.on && first.endsWrote);
        if (!cut && first.on) {
            if (pending_.size() < 2 && !atEnd) return;
            cut = pending_.size() >= 2 && facts(pending_[1]).endsWrote;
        }
        if (!cut && first.from) {
            for (std::size_t j = 1; j <= 4 && j < pending_.size() && !cut; ++j) cut = facts(pending_[j]).sentOrDate;
            if (!cut && pending_.size() < 5 && !atEnd) return;
        }
        if (cut) {
            cut_ = true;
            pending_.clear();
            line_ = Line{};
            return;
        }
        commit(pending_.front());
        pending_.pop_front();
    }
}

// A line before the cut: blank lines wait for a line that is not blank (and
// go when none comes); the text keeps every line from its first line that is
// not blank, while it can still be a row's.
void MessageCut::commit(Line& line) {
    const bool blank = !line.truncated && importing::stripView(line.text).empty();
    if (blank) {
        if (content_ && whole_) heldBlanks_.push_back(std::move(line.text));
        return;
    }
    words_ += line.words;
    stopWords_ += line.stopWords;
    if (whole_ && rowsOnly_ && (line.truncated || words_ > maxWords)) {
        whole_ = false;
        text_ = std::string();
    }
    if (whole_) {
        for (const std::string& b : heldBlanks_) {
            text_.push_back('\n');
            text_ += b;
        }
        if (content_) text_.push_back('\n');
        text_ += line.text;
    }
    heldBlanks_.clear();
    content_ = true;
}

}  // namespace VoiceEngine::VoiceImporter
