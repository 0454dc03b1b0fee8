/*
 * Keeps a voice corpus in one folder as two files: a JSON Lines corpus with one row per line, and
 * a pretty-printed summary of counts. importMessages reads rows, filters them against the stored
 * texts' keys when appending, folds the reader's pre-judged counts into the filter counts and
 * calls store. store rewrites the corpus atomically, stored rows first and then new ones, and
 * recomputes source and register totals from everything it wrote. Audit, filter and redaction
 * counters are added to the prior summary's with sums that saturate. load and loadMeta read
 * leniently: missing keys and wrong types take defaults, but a line or file that does not parse
 * throws.
 */
#include "VoiceEngine/CorpusStore.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <system_error>

#include <nlohmann/json.hpp>

#include "ImportText.h"
#include "common/Files.h"
#include "VoiceEngine/ImportPipeline.h"
#include "VoiceEngine/MailboxFormat.h"
#include "VoiceEngine/Py.h"
#include "VoiceEngine/TextReaders.h"

namespace VoiceEngine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// JSON number (or boolean) as an integer, a fraction dropped; otherwise the fallback.
std::int64_t integerOf(const json& v, std::int64_t fallback) {
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) return static_cast<std::int64_t>(v.get<std::uint64_t>());
    // Floats are truncated toward zero, so 3.9 gives 3 and -3.9 gives -3. The range test is false
    // for NaN as well, so NaN and values near the int64 limits return the fallback instead of
    // overflowing the cast.
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!(d > -9.2e18 && d < 9.2e18)) return fallback;
        return static_cast<std::int64_t>(d);
    }
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    return fallback;
}

std::int64_t integerAt(const json& object, const char* key, std::int64_t fallback) {
    // A missing key or a non-object container gives the fallback.
    if (!object.is_object()) return fallback;
    auto it = object.find(key);
    return it == object.end() ? fallback : integerOf(*it, fallback);
}

const json& objectAt(const json& object, const char* key) {
    // Missing or non-object blocks share one static empty object, so lookups chained on an absent
    // block read their defaults.
    static const json empty = json::object();
    if (!object.is_object()) return empty;
    auto it = object.find(key);
    return it != object.end() && it->is_object() ? *it : empty;
}

std::string stringAt(const json& object, const char* key, std::string fallback) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// A number counts as true when its integer part is non-zero, so 0.5 is false; strings and other
// types are false.
bool boolAt(const json& object, const char* key) {
    if (!object.is_object()) return false;
    auto it = object.find(key);
    if (it == object.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return integerOf(*it, 0) != 0;
    return false;
}

std::vector<std::string> sortedKeys(const json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    // Keys are re-sorted with pyLess, matching the order in which store builds its source map.
    std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) { return pyLess(a, b); });
    return keys;
}

PyJSON num(std::int64_t v) { return PyJSON::int_(v); }

// Counters come from stored files, which may hold any number: a sum stops at
// the largest (or smallest) value rather than wrapping round.
void add(std::int64_t& a, std::int64_t b) {
    // __builtin_add_overflow stores the wrapped sum and reports the overflow. Overflow is only
    // possible when both operands have the same sign, so the sign of b picks the limit: INT64_MAX
    // + 1 stays INT64_MAX.
    if (__builtin_add_overflow(a, b, &a)) a = b < 0 ? INT64_MIN : INT64_MAX;
}

// Sums each counter field-wise; sourceKind is text and is merged by store, not here.
void add(VoiceReaderAudit& a, const VoiceReaderAudit& b) {
    add(a.messagesSeen, b.messagesSeen);
    add(a.subtypes, b.subtypes);
    add(a.otherAuthors, b.otherAuthors);
    add(a.read, b.read);
    add(a.noTextPart, b.noTextPart);
    add(a.emptyAfterCut, b.emptyAfterCut);
}
void add(VoiceFilterCounts& a, const VoiceFilterCounts& b) {
    add(a.read, b.read);
    add(a.languageDropped, b.languageDropped);
    add(a.lengthDropped, b.lengthDropped);
    add(a.leadingBraceDropped, b.leadingBraceDropped);
    add(a.pastedOutputDropped, b.pastedOutputDropped);
    add(a.duplicateDropped, b.duplicateDropped);
    add(a.kept, b.kept);
}
void add(VoiceRedactionCounts& a, const VoiceRedactionCounts& b) {
    add(a.urlQuery, b.urlQuery);
    add(a.token, b.token);
    add(a.key, b.key);
    add(a.email, b.email);
}

}  // namespace

VoiceCorpusStore::VoiceCorpusStore(fs::path directory) : directory_(std::move(directory)) {}

fs::path VoiceCorpusStore::corpusURL() const { return directory_ / std::string(VoiceImporter::corpusName); }
fs::path VoiceCorpusStore::metaURL() const { return directory_ / std::string(VoiceImporter::metaName); }

namespace {

// A row's corpus line, as the one-line rendering of its object writes it,
// appended to `out` without its line feed.
void appendLine(std::string& out, const VoiceRow& row, VoiceRegister reg) {
    // Keys are written in a fixed order with ", " and ": " separators. The register comes from the
    // argument, not from the row, which lets store stamp new rows. Shape: {"ts": "...", "words":
    // 12, "text": "...", "source": "unknown", "conversation": null, "register": "chat"}.
    out += "{\"ts\": ";
    PyJSON::appendQuoted(out, row.ts);
    out += ", \"words\": ";
    char digits[24];
    // to_chars writes the decimal digits, and its ptr marks where they end.
    out.append(digits, std::to_chars(digits, digits + sizeof digits, row.words).ptr);
    out += ", \"text\": ";
    PyJSON::appendQuoted(out, row.text);
    out += ", \"source\": ";
    // An empty source is written as "unknown", the same default load uses for a missing key.
    PyJSON::appendQuoted(out, row.source.empty() ? "unknown" : row.source);
    out += ", \"conversation\": ";
    if (row.conversation) PyJSON::appendQuoted(out, *row.conversation);
    else out += "null";
    out += ", \"register\": ";
    PyJSON::appendQuoted(out, rawValue(reg));
    out.push_back('}');
}

}  // namespace

std::string VoiceCorpusStore::line(const VoiceRow& row) {
    std::string out;
    appendLine(out, row, VoiceImporter::registerOf(row));
    return out;
}

PyJSON::Object VoiceCorpusStore::readerBlock(const VoiceReaderAudit& a) {
    PyJSON::Object block = {
        {"messages_seen", num(a.messagesSeen)}, {"subtypes", num(a.subtypes)},
        {"other_authors", num(a.otherAuthors)}, {"read", num(a.read)},
        {"no_text_part", num(a.noTextPart)},    {"empty_after_cut", num(a.emptyAfterCut)},
    };
    // source_kind is written only when it is set; loadMeta then reads its absence back as "".
    if (!a.sourceKind.empty()) block.emplace_back("source_kind", PyJSON::string(a.sourceKind));
    return block;
}

std::string VoiceCorpusStore::metaText(const VoiceCorpusMeta& m) {
    PyJSON::Object sources, registers;
    // Sources and registers are written in the order the summary holds them.
    for (const auto& s : m.sources)
        sources.emplace_back(s.name, PyJSON::object({{"messages", num(s.messages)}, {"words", num(s.words)}}));
    for (const auto& r : m.registers)
        registers.emplace_back(std::string(rawValue(r.register_)),
                               PyJSON::object({{"messages", num(r.messages)},
                                               {"words", num(r.words)},
                                               {"ready", PyJSON::bool_(r.ready)}}));
    const auto& f = m.filters;
    const auto& x = m.redactions;
    const PyJSON doc = PyJSON::object({
        {"version", num(m.version)},
        {"created", PyJSON::string(m.created)},
        {"messages", num(m.messages)},
        {"words", num(m.words)},
        {"sources", PyJSON::object(std::move(sources))},
        {"registers", PyJSON::object(std::move(registers))},
        {"reader", PyJSON::object(readerBlock(m.reader))},
        {"filters", PyJSON::object({{"read", num(f.read)},
                                    {"language_dropped", num(f.languageDropped)},
                                    {"length_dropped", num(f.lengthDropped)},
                                    {"leading_brace_dropped", num(f.leadingBraceDropped)},
                                    {"pasted_output_dropped", num(f.pastedOutputDropped)},
                                    {"duplicate_dropped", num(f.duplicateDropped)},
                                    {"kept", num(f.kept)}})},
        {"scrubbed", PyJSON::object({{"image_tag", num(m.imageTagScrubbed)}})},
        {"redactions", PyJSON::object({{"url_query", num(x.urlQuery)},
                                       {"token", num(x.token)},
                                       {"key", num(x.key)},
                                       {"email", num(x.email)}})},
        {"thresholds", PyJSON::object({{"messages", num(m.thresholdMessages)}, {"words", num(m.thresholdWords)}})},
        {"ready", PyJSON::bool_(m.ready)},
    });
    // Rendered with an indent of 2 and a final line feed.
    return doc.render(2) + "\n";
}

std::string VoiceCorpusStore::stamp() {
    // Truncated to whole seconds before being converted to milliseconds for the UTC text.
    const auto now = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    return VoiceMbox::utc(static_cast<double>(now.time_since_epoch().count()) * 1000.0);
}

std::string VoiceCorpusStore::progressLine(const VoiceCorpusMeta& m) {
    if (m.ready)
        return "corpus is ready: " + std::to_string(m.messages) + " messages and " + std::to_string(m.words) + " words";
    return "corpus is not ready yet: " + std::to_string(m.messages) + " of " + std::to_string(m.thresholdMessages) +
           " messages, or " + std::to_string(m.words) + " of " + std::to_string(m.thresholdWords) + " words";
}

std::vector<VoiceRow> VoiceCorpusStore::load() const {
    const fs::path path = corpusURL();
    std::error_code ec;
    // A missing corpus is an empty corpus; an existence check that fails also reads as missing.
    if (!fs::exists(path, ec)) return {};
    std::string bytes;
    if (!importing::readFile(path.string(), bytes)) throw VoiceImportError::unreadable(path.string());
    std::vector<VoiceRow> rows;
    // Lines are split only on line feeds. A CR left at a line's end is JSON whitespace, so CR LF
    // files still parse; blank lines are skipped.
    for (const std::string& raw : Py::split(bytes, "\n")) {
        if (Py::strip(raw).empty()) continue;
        const json value = json::parse(raw, nullptr, false);
        // A single line that does not parse, or that is not an object, makes the whole load throw.
        if (value.is_discarded() || !value.is_object()) throw VoiceImportError::unreadable(path.string());
        VoiceRow row;
        row.ts = stringAt(value, "ts", "");
        row.words = integerAt(value, "words", 0);
        row.text = stringAt(value, "text", "");
        row.source = stringAt(value, "source", "unknown");
        if (auto it = value.find("conversation"); it != value.end() && it->is_string())
            row.conversation = it->get<std::string>();
        auto it = value.find("register");
        // A register that is present but unknown throws through parseRegister; one that is absent
        // or not a string is left empty here.
        row.register_ = VoiceImporter::parseRegister(it != value.end() && it->is_string()
                                                         ? std::optional<std::string>(it->get<std::string>())
                                                         : std::nullopt);
        rows.push_back(std::move(row));
    }
    // Rows without a register take the one their source implies.
    for (auto& row : rows)
        if (!row.register_) row.register_ = VoiceImporter::registerForSource(row.source);
    return rows;
}

// Without a register, every row is returned; otherwise only rows whose register equals it.
std::vector<VoiceRow> VoiceCorpusStore::load(std::optional<VoiceRegister> reg) const {
    std::vector<VoiceRow> rows = load();
    if (!reg) return rows;
    std::vector<VoiceRow> out;
    for (auto& row : rows)
        if (row.register_ == reg) out.push_back(std::move(row));
    return out;
}

std::optional<VoiceCorpusMeta> VoiceCorpusStore::loadMeta() const {
    const fs::path path = metaURL();
    std::error_code ec;
    // No summary file gives nullopt; a file that cannot be read or is not a JSON object throws
    // unreadable.
    if (!fs::exists(path, ec)) return std::nullopt;
    std::string bytes;
    if (!importing::readFile(path.string(), bytes)) throw VoiceImportError::unreadable(path.string());
    const json doc = json::parse(bytes, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) throw VoiceImportError::unreadable(path.string());

    VoiceCorpusMeta m;
    // A summary without a version reads as version 1.
    m.version = integerAt(doc, "version", 1);
    m.created = stringAt(doc, "created", "");
    m.messages = integerAt(doc, "messages", 0);
    m.words = integerAt(doc, "words", 0);
    m.ready = boolAt(doc, "ready");

    const json& reader = objectAt(doc, "reader");
    m.reader.messagesSeen = integerAt(reader, "messages_seen", 0);
    m.reader.subtypes = integerAt(reader, "subtypes", 0);
    m.reader.otherAuthors = integerAt(reader, "other_authors", 0);
    m.reader.read = integerAt(reader, "read", 0);
    m.reader.noTextPart = integerAt(reader, "no_text_part", 0);
    m.reader.emptyAfterCut = integerAt(reader, "empty_after_cut", 0);
    m.reader.sourceKind = stringAt(reader, "source_kind", "");

    const json& filters = objectAt(doc, "filters");
    m.filters.read = integerAt(filters, "read", 0);
    m.filters.languageDropped = integerAt(filters, "language_dropped", 0);
    m.filters.lengthDropped = integerAt(filters, "length_dropped", 0);
    m.filters.leadingBraceDropped = integerAt(filters, "leading_brace_dropped", 0);
    m.filters.pastedOutputDropped = integerAt(filters, "pasted_output_dropped", 0);
    m.filters.duplicateDropped = integerAt(filters, "duplicate_dropped", 0);
    m.filters.kept = integerAt(filters, "kept", 0);

    m.imageTagScrubbed = integerAt(objectAt(doc, "scrubbed"), "image_tag", 0);

    const json& redactions = objectAt(doc, "redactions");
    m.redactions.urlQuery = integerAt(redactions, "url_query", 0);
    m.redactions.token = integerAt(redactions, "token", 0);
    m.redactions.key = integerAt(redactions, "key", 0);
    m.redactions.email = integerAt(redactions, "email", 0);

    // An absent threshold is the default; one present but not a number is 0.
    const json& thresholds = objectAt(doc, "thresholds");
    m.thresholdMessages = thresholds.contains("messages") ? integerOf(thresholds["messages"], 0)
                                                          : VoiceImporter::readyMessages;
    m.thresholdWords = thresholds.contains("words") ? integerOf(thresholds["words"], 0) : VoiceImporter::readyWords;

    const json& sources = objectAt(doc, "sources");
    // Sources and registers are read in pyLess key order, and missing counts inside an entry read
    // as 0.
    for (const std::string& name : sortedKeys(sources)) {
        const json& entry = sources[name];
        m.sources.push_back({name, integerAt(entry, "messages", 0), integerAt(entry, "words", 0)});
    }
    const json& registers = objectAt(doc, "registers");
    for (const std::string& name : sortedKeys(registers)) {
        const json& entry = registers[name];
        m.registers.push_back({voiceRegisterParsing(name), integerAt(entry, "messages", 0),
                               integerAt(entry, "words", 0), boolAt(entry, "ready")});
    }
    return m;
}

// Holds the dedupe key of every stored text, and throws whatever load throws.
VoiceKeySet VoiceCorpusStore::existingKeys() const {
    VoiceKeySet keys;
    for (const auto& row : load()) keys.insert(VoiceImporter::dedupeKey(row.text));
    return keys;
}

// When appending, stored rows are kept and the prior counters are added in. `reg` stamps only the
// new rows. `now` sets the creation time only when no prior time is kept.
VoiceCorpusMeta VoiceCorpusStore::store(const std::vector<VoiceRow>& rows, const std::optional<VoiceImportReport>& report,
                                        bool appending, const std::optional<std::string>& now,
                                        std::optional<VoiceRegister> reg) const {
    // The folder holds the user's own writing: made the user's alone, or
    // taken from everyone else when it was not yet.
    if (const std::error_code error = Common::makePrivateFolder(directory_))
        throw fs::filesystem_error("cannot create folder", directory_, error);

    std::optional<VoiceCorpusMeta> prior;
    std::vector<VoiceRow> corpus;
    if (appending) {
        // The stored rows are the corpus: when they cannot be read nothing is
        // written. The summary only carries counters; when it cannot be read
        // the counters start afresh rather than the stored rows being lost.
        corpus = load();
        try {
            prior = loadMeta();
        } catch (const VoiceImportError&) {
            prior.reset();
        } catch (const VoiceRegisterError&) {
            prior.reset();
        }
    }
    // The stored rows, then the new ones with their register stamped (not copied).
    const auto forEachRow = [&](auto&& f) {
        for (const auto& row : corpus) f(row, VoiceImporter::registerOf(row));
        for (const auto& row : rows) f(row, reg ? *reg : VoiceImporter::registerOf(row));
    };

    // Written a block at a time: the file's text is never held whole.
    importing::writeFileAtomically(corpusURL().string(), [&](const std::function<void(std::string_view)>& write) {
        // Text is flushed once it reaches 1 MiB. The 1.25 MiB reserve leaves room for the line
        // that crosses the limit. The final write may be empty.
        constexpr std::size_t block = 1 << 20;
        std::string text;
        text.reserve(block + block / 4);
        forEachRow([&](const VoiceRow& row, VoiceRegister r) {
            appendLine(text, row, r);
            text.push_back('\n');
            if (text.size() >= block) {
                write(text);
                text.clear();
            }
        });
        write(text);
    });

    VoiceCorpusMeta m;
    std::map<std::string, VoiceSourceCount, bool (*)(const std::string&, const std::string&)> bySource(
        [](const std::string& a, const std::string& b) { return pyLess(a, b); });
    std::map<VoiceRegister, VoiceRegisterCount> byRegister;
    forEachRow([&](const VoiceRow& row, VoiceRegister r) {
        // An empty source is counted as "unknown", matching the name appendLine writes.
        const std::string name = row.source.empty() ? "unknown" : row.source;
        auto& s = bySource[name];
        s.name = name;
        s.messages += 1;
        add(s.words, row.words);
        auto& c = byRegister[r];
        c.register_ = r;
        c.messages += 1;
        add(c.words, row.words);
        m.messages += 1;
        add(m.words, row.words);
    });
    for (auto& [_, s] : bySource) m.sources.push_back(s);
    // Register names in code-point order: chat, docs, email.
    std::vector<VoiceRegisterCount> regs;
    for (auto& [_, c] : byRegister) {
        // Each register's ready flag is judged on its own totals.
        c.ready = VoiceImporter::isReady(c.messages, c.words);
        regs.push_back(c);
    }
    std::stable_sort(regs.begin(), regs.end(), [](const VoiceRegisterCount& a, const VoiceRegisterCount& b) {
        return pyLess(rawValue(a.register_), rawValue(b.register_));
    });
    m.registers = std::move(regs);

    // Without a report this import contributes zero counters.
    const VoiceImportReport rep = report.value_or(VoiceImportReport{});
    m.reader = rep.reader;
    m.filters = rep.filters;
    m.imageTagScrubbed = rep.imageTagScrubbed;
    m.redactions = rep.redactions;
    if (prior) {
        add(m.reader, prior->reader);
        add(m.filters, prior->filters);
        add(m.imageTagScrubbed, prior->imageTagScrubbed);
        add(m.redactions, prior->redactions);
        // This import's sourceKind wins; the prior one is kept only when this import set none.
        if (m.reader.sourceKind.empty()) m.reader.sourceKind = prior->reader.sourceKind;
    }
    // The creation time is kept from the prior summary; otherwise `now` is used, or the current
    // time when `now` is absent.
    if (prior && !prior->created.empty())
        m.created = prior->created;
    else
        m.created = now ? *now : stamp();
    m.version = VoiceImporter::schemaVersion;
    // Thresholds are always the current defaults, whatever the prior summary held.
    m.thresholdMessages = VoiceImporter::readyMessages;
    m.thresholdWords = VoiceImporter::readyWords;
    m.ready = VoiceImporter::isReady(m.messages, m.words);

    // The summary is written after the corpus, so a failure here leaves the new corpus in place
    // beside the old summary.
    importing::writeFileAtomically(metaURL().string(), metaText(m));
    return m;
}

void VoiceCorpusStore::forget() const {
    for (const fs::path& path : {corpusURL(), metaURL()}) {
        std::error_code ec;
        // symlink_status does not follow links, so a link is removed itself, even a dangling one;
        // a failed status is skipped.
        if (!fs::exists(fs::symlink_status(path, ec))) continue;
        fs::remove(path);  // throws the file system's error
    }
}

VoiceCorpusStore::ImportResult VoiceCorpusStore::importMessages(const fs::path& from, VoiceImportFormat format,
                                                                const std::optional<std::string>& user,
                                                                const std::vector<std::string>& ownEmail,
                                                                bool appending, const std::optional<std::string>& now,
                                                                std::optional<VoiceRegister> reg,
                                                                const VoiceImportProgress& progress) const {
    // Steps in order: read, collect stored keys only when appending, filter, then store.
    VoiceImporter::ReadResult read = VoiceImporter::readWithAudit(from, format, user, reg, progress);
    VoiceKeySet seen;
    if (appending) seen = existingKeys();
    VoiceImporter::FilterResult filtered = VoiceImporter::filterRows(std::move(read.rows), ownEmail, &seen, reg);
    // The messages the reader judged already count as the filters would count them.
    auto& filters = filtered.report.filters;
    // Only these three counters are carried over from the reader's own judgements, with plain
    // sums.
    filters.read += read.prejudged.read;
    filters.languageDropped += read.prejudged.languageDropped;
    filters.lengthDropped += read.prejudged.lengthDropped;
    // The reader's audit replaces the report's reader block before store adds the prior counters
    // to it.
    filtered.report.reader = read.audit;
    VoiceCorpusMeta meta = store(filtered.kept, filtered.report, appending, now, reg);
    return {std::move(meta), std::move(filtered.report)};
}

}  // namespace VoiceEngine
