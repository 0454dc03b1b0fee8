/*
 * Reads plain-text and JSON-lines sources into VoiceRow lists. files turns a path into either that
 * one path or the matching files of a folder in sorted order, and both readers go through it.
 * readText reads each file as UTF-8, turns its line endings into LF and splits it at blank lines
 * into one row per paragraph, using the file's stem as the conversation. readJSONL parses each
 * non-blank line as a JSON object and copies its string fields into a row, taking a register from
 * the line only when the caller passes none. Both readers set the audit's messagesSeen and read to
 * the final row count.
 */
#include "VoiceEngine/TextReaders.h"

#include <algorithm>
#include <system_error>

#include <nlohmann/json.hpp>

#include "ImportText.h"
#include "VoiceEngine/Py.h"
#include "common/Unicode.h"

namespace VoiceEngine::VoiceImporter {

namespace fs = std::filesystem;

namespace {

// A line feed, any spaces or tabs, then another line feed: a blank line between paragraphs. Only
// LF is matched, so text must pass through lineFeeds before it is split. The static is compiled
// once and shared by every call.
const importing::Pattern& paragraphSplitPattern() {
    static const importing::Pattern p("\\n[ \\t]*\\n");
    return p;
}

// Reads a whole file as UTF-8 text: a file that cannot be read is
// unreadable, one that is not UTF-8 is notUTF8.
std::string readUtf8(const fs::path& file) {
    std::string bytes;
    // The read is checked before the encoding, so a missing file reports unreadable and never
    // notUTF8.
    if (!importing::readFile(file.string(), bytes)) throw VoiceImportError::unreadable(file.string());
    if (!Common::isWellFormedUtf8(bytes)) throw VoiceImportError::notUTF8(file.string());
    return bytes;
}

}  // namespace

// Turns both CR LF and a lone CR into LF, so "a\r\nb\rc" becomes "a\nb\nc". Text with no CR is
// returned as it came, and the copy starts at the first CR because nothing before it changes.
std::string lineFeeds(std::string text) {
    std::size_t cr = text.find('\r');
    if (cr == std::string::npos) return text;
    // Written over in place: a CR LF gives one byte, so the text only shrinks.
    std::size_t out = cr;
    for (std::size_t i = cr; i < text.size(); ++i) {
        if (text[i] != '\r') {
            text[out++] = text[i];
            continue;
        }
        text[out++] = '\n';
        // Skipping the LF after a CR makes CR LF give a single LF, while a lone CR still gives
        // one.
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    // Drops the tail bytes left behind as the text shrank.
    text.resize(out);
    return text;
}

namespace {

// Null when the key is missing or its value is not a JSON string (a number, null or object). The
// pointer points into the object and is valid only while the object lives.
const std::string* stringAt(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return nullptr;
    return it->get_ptr<const std::string*>();
}

}  // namespace

// A path that is not a folder comes back alone and unchecked, so a missing file only fails later,
// in readUtf8. In a folder the extension must match exactly and with its case, so "a.TXT" is left
// out when extension is "txt". Entries are not checked to be regular files.
std::vector<fs::path> files(const fs::path& url, std::string_view extension) {
    std::error_code ec;
    // The error-code overload returns false on a missing path instead of throwing.
    if (!fs::is_directory(url, ec)) return {url};
    std::vector<fs::path> entries;
    fs::directory_iterator it(url, ec);
    if (ec) throw VoiceImportError::unreadable(url.string());
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) throw VoiceImportError::unreadable(url.string());
        entries.push_back(it->path());
    }
    // Sorting fixes the file order, and so the row order, whatever order the directory iterator
    // gives.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const fs::path& a, const fs::path& b) { return pyLess(a.string(), b.string()); });
    std::vector<fs::path> out;
    const std::string dotted = "." + std::string(extension);
    for (const auto& e : entries)
        if (e.extension().string() == dotted) out.push_back(e);
    return out;
}

// Each piece between blank lines is stripped, and empty pieces are dropped. For example, "one\n
// \ntwo" gives the rows "one" and "two". Every row gets the same conversation and the source
// "text".
std::vector<VoiceRow> readTextString(std::string_view text, const std::string& conversation) {
    std::vector<VoiceRow> rows;
    for (const std::string& piece : Common::regexSplit(paragraphSplitPattern().get(), lineFeeds(std::string(text)))) {
        std::string paragraph = Py::strip(piece);
        if (paragraph.empty()) continue;
        VoiceRow row;
        row.text = std::move(paragraph);
        row.source = "text";
        row.conversation = conversation;
        rows.push_back(std::move(row));
    }
    return rows;
}

ReadResult readText(const fs::path& url) {
    ReadResult result;
    for (const auto& file : files(url, "txt")) {
        const std::string contents = readUtf8(file);
        auto rows = readTextString(contents, file.stem().string());
        std::move(rows.begin(), rows.end(), std::back_inserter(result.rows));
    }
    // Blank paragraphs never became rows, so they count in neither figure.
    result.audit.messagesSeen = result.audit.read = static_cast<std::int64_t>(result.rows.size());
    return result;
}

// A missing or blank value gives nullopt. Any other value is stripped and lower-cased before the
// lookup, and when it is unknown the thrown error names that cleaned text.
std::optional<VoiceRegister> parseRegister(const std::optional<std::string>& value) {
    const std::string text = importing::lower(Py::strip(value.value_or("")));
    if (text.empty()) return std::nullopt;
    if (auto reg = voiceRegister(text)) return reg;
    throw VoiceRegisterError::unknown(text);
}

ReadResult readJSONL(const fs::path& url, std::optional<VoiceRegister> reg) {
    ReadResult result;
    for (const auto& file : files(url, "jsonl")) {
        // After lineFeeds, a file whose lines end in lone CRs still splits into one JSON value per
        // line.
        const std::string contents = lineFeeds(readUtf8(file));
        for (const std::string& raw : Py::split(contents, "\n")) {
            const std::string line = Py::strip(raw);
            if (line.empty()) continue;
            // The parse does not throw, so malformed JSON comes back discarded. Any bad line, or a
            // valid value that is not an object such as an array, fails the whole file as
            // unreadable.
            nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
            if (value.is_discarded() || !value.is_object()) throw VoiceImportError::unreadable(file.string());
            VoiceRow row;
            if (auto s = stringAt(value, "ts")) row.ts = *s;
            if (auto s = stringAt(value, "text")) row.text = *s;
            const std::string* source = stringAt(value, "source");
            // A source that is missing, empty or not a string falls back to "jsonl".
            row.source = source && !source->empty() ? *source : "jsonl";
            if (auto s = stringAt(value, "conversation")) row.conversation = *s;
            // With a register from the caller, each line's own register is neither read nor
            // checked, and row.register_ stays unset. Without one, an unknown register on any line
            // throws and ends the whole read.
            if (!reg) {
                const std::string* r = stringAt(value, "register");
                row.register_ = parseRegister(r ? std::optional<std::string>(*r) : std::nullopt);
            }
            result.rows.push_back(std::move(row));
        }
    }
    result.audit.messagesSeen = result.audit.read = static_cast<std::int64_t>(result.rows.size());
    return result;
}

}  // namespace VoiceEngine::VoiceImporter
