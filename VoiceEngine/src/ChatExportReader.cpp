/*
 * Reads a Slack export, given as a folder or as a zip archive, into voice rows written by one
 * user. A zip is checked before anything is written: its name listing must hold no absolute,
 * drive-letter or ".." entries, its detailed listing no symbolic links and no sizes past the
 * limits, and a trial unpack to a pipe must not produce more bytes than the listing claims. Only
 * then is it extracted into a private temporary folder, which is scanned for links and removed
 * when reading ends. The export root's users.json gives an id-to-name map, used both to resolve
 * the wanted user and to rewrite mentions in message text. Each channel folder's day files are
 * read in sorted order, and every message that is skipped is counted in the audit.
 */
#include "VoiceEngine/ChatExportReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include <nlohmann/json.hpp>

#include "ImportText.h"
#include "VoiceEngine/MailboxFormat.h"
#include "VoiceEngine/Py.h"
#include "common/Unicode.h"

namespace VoiceEngine::VoiceImporter {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Every archive step runs the unzip tool at this fixed absolute path.
constexpr const char* kUnzip = "/usr/bin/unzip";

const importing::Pattern& slackMarkupPattern() {
    // Group 1 is the target, which holds no angle bracket or bar; group 2 is the optional label
    // after a bar. For example "<@U1|ann>" gives target "@U1" and label "ann", and "<#C9>" gives
    // target "#C9" with no label.
    static const importing::Pattern p("<([^<>|]*)(?:\\|([^<>]*))?>");
    return p;
}
const importing::Pattern& driveLetterPattern() {
    // Matches a drive prefix such as "C:" only at the very start of an entry name.
    static const importing::Pattern p("\\A[A-Za-z]:");
    return p;
}

// A private extraction folder (mode 0700) that is removed with everything in
// it when the guard goes, whatever happened in between.
class TemporaryFolder {
public:
    // mkdtemp replaces the six X's in the buffer in place and creates the folder with mode 0700.
    // When it fails, errno is carried into the thrown filesystem_error together with the template
    // path.
    TemporaryFolder() {
        std::string tmpl = (fs::temp_directory_path() / "voice-slack-zip-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            throw fs::filesystem_error("cannot create temporary folder", fs::path(tmpl),
                                       std::error_code(errno, std::generic_category()));
        path_ = tmpl;
    }
    ~TemporaryFolder() {
        // The error_code overload keeps the destructor from throwing; a folder that cannot be
        // removed is simply left behind.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Returns the folder's entries sorted by pyLess on their path strings. `failed` is set when the
// folder cannot be opened or an increment fails; entries read before a failed increment are still
// returned, unsorted.
std::vector<fs::path> listing(const fs::path& folder, bool& failed) {
    std::vector<fs::path> entries;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    failed = static_cast<bool>(ec);
    if (failed) return entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) {
            failed = true;
            return entries;
        }
        entries.push_back(it->path());
    }
    // The sort makes channel and day order independent of the order the file system lists entries
    // in.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const fs::path& a, const fs::path& b) { return pyLess(a.string(), b.string()); });
    return entries;
}

// With the error_code overload, an error reads as "not a folder" instead of throwing.
bool isFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}
bool existsAt(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

// Both an unreadable file and malformed JSON become VoiceImportError::unreadable naming the file,
// because parsing runs without exceptions and is checked through is_discarded.
json readJSONFile(const fs::path& file) {
    std::string bytes;
    if (!importing::readFile(file.string(), bytes)) throw VoiceImportError::unreadable(file.string());
    json doc = json::parse(bytes, nullptr, false);
    if (doc.is_discarded()) throw VoiceImportError::unreadable(file.string());
    return doc;
}

// An empty array passes, since all_of over no elements is true.
bool isArrayOfObjects(const json& doc) {
    if (!doc.is_array()) return false;
    return std::all_of(doc.begin(), doc.end(), [](const json& v) { return v.is_object(); });
}

// The pointer points into `object` and is valid only while it lives; null when the key is missing
// or its value is not a string.
const std::string* stringAt(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return nullptr;
    return it->get_ptr<const std::string*>();
}

// Replaces non-overlapping occurrences from left to right, resuming after each one, so replaced
// text is never scanned again within one call; for example "a&gt;b&gt;" with "&gt;" to ">" gives
// "a>b>".
std::string replaceLiteral(std::string s, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = s.find(from, pos);
        if (hit == std::string::npos) break;
        out.append(s, pos, hit - pos);
        out += to;
        pos = hit + from.size();
    }
    out.append(s, pos);
    return out;
}

}  // namespace

bool isZip(const fs::path& url) {
    std::error_code ec;
    const auto st = fs::status(url, ec);
    // A status error gives a status that does not exist, so the path reads as not a zip.
    if (!fs::exists(st) || fs::is_directory(st)) return false;
    return importing::lower(url.extension().string()) == "." + std::string(zipSuffix);
}

std::string sourceKind(const fs::path& url) { return std::string(isZip(url) ? zipKind : folderKind); }

// Recognises a detailed-listing row whose permission string is 'l' followed by nine characters
// from permissionAlphabet. It works on code points, so a multi-byte character among the first ten
// never passes as one of those letters.
bool isSymbolicLinkRow(std::string_view line) {
    const std::u32string cps = Common::toCodePoints(line);
    if (cps.size() < 10 || cps[0] != U'l') return false;
    for (std::size_t i = 1; i < 10; ++i)
        if (cps[i] >= 0x80 || permissionAlphabet.find(static_cast<char>(cps[i])) == std::string_view::npos)
            return false;
    return true;
}

namespace {

// The sizes an archive's detailed listing sums up in its last line ("3 files,
// 1200 bytes uncompressed, 400 bytes compressed:  66.7%"); none without one.
struct ListedSizes {
    std::string line;
    std::uint64_t uncompressed = 0;
    std::uint64_t compressed = 0;
};

// Trace for "3 files, 1200 bytes uncompressed, 400 bytes compressed:  66.7%": words[2] = "1200",
// words[5] = "400", and the fixed words sit at indexes 1, 3, 4, 6 and 7. from_chars must consume a
// whole word, so a value like "1,200" or "-5" rejects the line.
std::optional<ListedSizes> listedSizes(std::string_view line) {
    const auto words = Py::splitWhitespace(std::string(line));
    if (words.size() < 8 || (words[1] != "file," && words[1] != "files,") || words[3] != "bytes" ||
        words[4] != "uncompressed," || words[6] != "bytes" || words[7] != "compressed:")
        return std::nullopt;
    // The whole line is kept so that a refusal can quote it.
    ListedSizes sizes{std::string(line)};
    for (auto [word, value] : {std::pair{&words[2], &sizes.uncompressed}, std::pair{&words[5], &sizes.compressed}}) {
        const auto [end, ec] = std::from_chars(word->data(), word->data() + word->size(), *value);
        if (ec != std::errc() || end != word->data() + word->size()) return std::nullopt;
    }
    return sizes;
}

// Checks the archive's listings (see refuseEscapingEntries) and answers what
// the detailed one sums up: an archive without entries has no such line.
ListedSizes checkedListing(const fs::path& archive) {
    const std::string path = archive.string();
    // An absolute path, so that no archive name is ever read as an option.
    const std::string argument = fs::absolute(archive).string();
    // One error value serves both listing runs, so any tool failure reports the archive as
    // unreadable.
    const VoiceImportError failure = VoiceImportError::unreadable(path);
    const std::string names = run(kUnzip, {"-Z1", argument}, failure);
    // Each name is checked in forward-slash form, so a backslash name such as "..\x" or "\abs" is
    // caught just like its slash form; the drive prefix is checked on the name as listed.
    for (const std::string& raw : Py::split(names, "\n")) {
        const std::string name = Py::rstrip(raw, "\r");
        if (name.empty()) continue;
        std::string slashed = name;
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        bool unsafe = Py::hasPrefix(slashed, "/") || importing::findsAny(driveLetterPattern(), name);
        if (!unsafe)
            for (const std::string& piece : Py::split(slashed, "/"))
                if (piece == "..") {
                    unsafe = true;
                    break;
                }
        if (unsafe) throw VoiceImportError::unsafeArchiveEntry(path, name);
    }
    const std::string detailed = run(kUnzip, {"-Z", argument}, failure);
    // Starts at zero sizes, so an archive with no summary line passes both limits, and
    // refuseUnlistedBytes then refuses it at its first unpacked byte.
    ListedSizes listed;
    // When more than one line parses as a summary, the last one wins.
    for (const std::string& raw : Py::split(detailed, "\n")) {
        const std::string line = Py::rstrip(raw, "\r");
        if (isSymbolicLinkRow(line)) throw VoiceImportError::unsafeArchiveEntry(path, Py::strip(line));
        if (auto sizes = listedSizes(line)) listed = std::move(*sizes);
    }
    // What extraction would write, by the listing: refused past the limits
    // before anything is written.
    const bool tooLarge = listed.uncompressed > maxExtractedBytes;
    // The ratio is checked only above 1 MiB uncompressed. With integer division, 4 MiB
    // uncompressed and a ratio limit of R is refused when the compressed size is below 4 MiB / R.
    const bool tooDense = listed.uncompressed > (1u << 20) && listed.uncompressed / maxExpansion > listed.compressed;
    if (tooLarge || tooDense) throw VoiceImportError::unsafeArchiveEntry(path, Py::strip(listed.line));
    return listed;
}

// A listing can give smaller sizes than its entries unpack to, and the
// extraction tool writes what they unpack to. So the entries are unpacked once
// without writing anything, counted, and the archive is refused the moment they
// pass what its listing gives.
void refuseUnlistedBytes(const fs::path& archive, const ListedSizes& listed) {
    // The running total is checked after every piece. A false return ends streaming as soon as the
    // total passes the listed size, and a run that does not finish whole is refused, quoting the
    // summary line.
    std::uint64_t unpacked = 0;
    const bool whole = importing::runStreaming(
        kUnzip, {"-p", fs::absolute(archive).string()}, VoiceImportError::unreadable(archive.string()),
        [&](std::string_view piece) {
            unpacked += piece.size();
            return unpacked <= listed.uncompressed;
        });
    if (!whole) throw VoiceImportError::unsafeArchiveEntry(archive.string(), Py::strip(listed.line));
}

}  // namespace

// Runs only the listing checks and discards the sizes they return.
void refuseEscapingEntries(const fs::path& archive) { checkedListing(archive); }

// Uses the folder itself when users.json sits at its top. Otherwise it takes the first child
// folder, in pyLess order, that holds one, and otherwise falls back to the folder. A listing
// failure is ignored and leads to the same fallback.
fs::path exportRoot(const fs::path& folder) {
    if (existsAt(folder / "users.json")) return folder;
    bool failed = false;
    for (const auto& entry : listing(folder, failed))
        if (isFolder(entry) && existsAt(entry / "users.json")) return entry;
    return folder;
}

// A non-zip path goes straight to `body`. For a zip the order is: listing checks, byte count,
// extraction, link scan, then `body`. The temporary folder is removed once `body` returns or
// throws, so `body` must not keep paths under it after the call.
void withSlackRoot(const fs::path& url, const std::function<void(const fs::path&)>& body) {
    if (!isZip(url)) {
        body(url);
        return;
    }
    // checkedListing must run first, because it supplies the totals that the streaming count is
    // held to.
    refuseUnlistedBytes(url, checkedListing(url));
    TemporaryFolder folder;
    // Extraction never overwrites, never follows the archive's idea of
    // absolute paths (already refused) and asks nothing.
    run(kUnzip, {"-qq", "-n", fs::absolute(url).string(), "-d", folder.path().string()},
        VoiceImportError::unreadable(url.string()));
    // The listing was checked; the extracted tree is checked too, so that no
    // link of any kind is ever followed out of the folder.
    std::error_code ec;
    // Links are tested without following them, and the walk stops at the first iteration error,
    // which then makes the archive unreadable.
    for (fs::recursive_directory_iterator it(folder.path(), ec), end; !ec && it != end; it.increment(ec))
        if (it->is_symlink(ec))
            throw VoiceImportError::unsafeArchiveEntry(url.string(),
                                                       fs::relative(it->path(), folder.path(), ec).string());
    if (ec) throw VoiceImportError::unreadable(url.string());
    body(exportRoot(folder.path()));
}

// A missing users.json gives an empty map, and resolveUser then accepts any id. Entries without a
// non-empty string id are skipped, and a later entry with the same id replaces an earlier one.
SlackNames slackNames(const fs::path& root) {
    SlackNames names;
    const fs::path file = root / "users.json";
    if (!existsAt(file)) return names;
    const json doc = readJSONFile(file);
    if (!isArrayOfObjects(doc)) throw VoiceImportError::unreadable(file.string());
    for (const json& user : doc) {
        const std::string* id = stringAt(user, "id");
        if (!id || id->empty()) continue;
        static const json emptyObject = json::object();
        auto p = user.find("profile");
        const json& profile = p != user.end() && p->is_object() ? *p : emptyObject;
        std::string name;
        // The first non-empty of display_name, real_name and name is used; when all are empty, the
        // id stands as its own name.
        for (const std::string* candidate : {stringAt(profile, "display_name"), stringAt(profile, "real_name"),
                                             stringAt(user, "name")})
            if (candidate && !candidate->empty()) {
                name = *candidate;
                break;
            }
        names[*id] = name.empty() ? *id : name;
    }
    return names;
}

// An exact id wins first. Otherwise the lower-cased, canonical form of each name is compared, and
// exactly one match gives its id. With no names at all the given text is used as the id. Zero or
// several matches throw.
std::string resolveUser(const std::optional<std::string>& user, const SlackNames& names) {
    if (!user || user->empty())
        throw VoiceImportError::unresolvedUser("the slack-export reader needs a user id, pass a user");
    if (names.count(*user)) return *user;
    const std::string wanted = importing::lower(*user);
    std::vector<std::string> ids;
    for (const auto& [id, name] : names)
        if (importing::canonical(importing::lower(name)) == importing::canonical(wanted)) ids.push_back(id);
    if (ids.size() == 1) return ids.front();
    if (names.empty()) return *user;
    throw VoiceImportError::unresolvedUser("user " + *user + " matches no id and no display name in users.json");
}

// Non-finite values and values beyond 1e14 seconds give an empty timestamp. For example,
// 1700000000.9 is floored to 1700000000 s and passed as 1.7e12 ms.
std::string slackTimestampFromNumber(double value) {
    if (!std::isfinite(value)) return "";
    // Whole seconds: the fraction is dropped, toward the earlier second.
    const double seconds = std::floor(value);
    if (std::fabs(seconds) > 1e14) return "";
    return VoiceMbox::utc(seconds * 1000.0);
}

// Leading or trailing whitespace and any character outside digits, '.', sign and exponent letters
// give "". strtod must then consume everything, so "1-2" is refused while "1e3" reads as 1000
// seconds.
std::string slackTimestampFromString(std::string_view value) {
    const std::string text(value);
    if (text.empty() || Common::Py::isSpace(static_cast<unsigned char>(text.front())) ||
        Common::Py::isSpace(static_cast<unsigned char>(text.back())))
        return "";
    // The whole text must be a decimal number (no hex, no inf or nan words).
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return "";
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return "";
    return slackTimestampFromNumber(v);
}

std::string unescapeSlack(std::string_view text, const SlackNames& names) {
    // Markup is rewritten before entities are decoded, so "&lt;@U1&gt;" ends as the literal text
    // "<@U1>" and is not treated as a mention.
    std::string out = importing::replaceEach(slackMarkupPattern(), text, [&](icu::RegexMatcher& m) {
        const std::string target = Common::fromUtf16(importing::group(m, 1));
        bool labelMatched = false;
        const std::string labelText = Common::fromUtf16(importing::group(m, 2, &labelMatched));
        // An empty label counts as absent, so "<@U1|>" falls back to the name lookup.
        const std::optional<std::string> label =
            labelMatched && !labelText.empty() ? std::optional<std::string>(labelText) : std::nullopt;
        const std::string rest = Py::slice(target, 1);
        std::string result;
        if (Py::hasPrefix(target, "@")) {
            if (label) {
                result = "@" + *label;
            } else {
                // A mention without a label takes the users.json name, or the bare id when that id
                // is not in the map.
                auto it = names.find(rest);
                result = "@" + (it != names.end() ? it->second : rest);
            }
        } else if (Py::hasPrefix(target, "#")) {
            result = "#" + (label ? *label : rest);
        } else if (Py::hasPrefix(target, "!") && Py::hasPrefix(rest, "subteam^")) {
            if (label) {
                result = *label;
            } else {
                // For "!subteam^S1^x", rest splits into "subteam", "S1" and "x"; the pieces after
                // the first are joined again, giving "@S1^x".
                const auto pieces = Py::split(rest, "^");
                std::string joined;
                for (std::size_t i = 1; i < pieces.size(); ++i) joined += (i > 1 ? "^" : "") + pieces[i];
                result = "@" + joined;
            }
        } else if (Py::hasPrefix(target, "!")) {
            // Other "!" targets such as "!here" become "@here", or "@" followed by their label.
            result = "@" + (label ? *label : rest);
        } else {
            // Any other target, such as a link, becomes its label, or the target itself when there
            // is none.
            result = label ? *label : target;
        }
        return Common::toUtf16(result);
    });
    out = replaceLiteral(std::move(out), "&amp;", "&");
    out = replaceLiteral(std::move(out), "&lt;", "<");
    out = replaceLiteral(std::move(out), "&gt;", ">");
    return out;
}

// `reportedAs` names the input in the not-a-directory error, so an extracted archive is reported
// under its own name. Each channel folder becomes a conversation. Messages are skipped, in order,
// for a subtype, for a type other than "message", or for another author, and every skip adds to an
// audit counter.
ReadResult readSlackDirectory(const fs::path& root, const std::optional<std::string>& user, const fs::path& reportedAs,
                              const VoiceImportProgress& progress) {
    if (!isFolder(root)) throw VoiceImportError::notADirectory(reportedAs.string());
    const SlackNames names = slackNames(root);
    const std::string id = resolveUser(user, names);
    bool failed = false;
    const auto entries = listing(root, failed);
    if (failed) throw VoiceImportError::unreadable(root.string());
    ReadResult result;
    auto& audit = result.audit;
    // Progress: each channel an equal share, split evenly among its files.
    const auto channels = progress ? std::count_if(entries.begin(), entries.end(), isFolder) : 0;
    std::int64_t channelsDone = 0;
    for (const auto& channel : entries) {
        if (!isFolder(channel)) continue;
        const auto days = listing(channel, failed);
        if (failed) throw VoiceImportError::unreadable(channel.string());
        std::size_t daysDone = 0;
        for (const auto& day : days) {
            ++daysDone;
            if (progress) {
                const double share = (static_cast<double>(channelsDone) +
                                      static_cast<double>(daysDone - 1) / static_cast<double>(days.size())) /
                                     static_cast<double>(channels);
                progress(audit.messagesSeen, share);
            }
            // The extension must be exactly ".json"; ".JSON" is skipped.
            if (day.extension().string() != ".json") continue;
            const json doc = readJSONFile(day);
            if (!isArrayOfObjects(doc)) throw VoiceImportError::unreadable(day.string());
            // messagesSeen counts every element of the file, including those skipped below.
            audit.messagesSeen += static_cast<std::int64_t>(doc.size());
            for (const json& message : doc) {
                const std::string* subtype = stringAt(message, "subtype");
                if (subtype && !subtype->empty()) {
                    ++audit.subtypes;
                    continue;
                }
                const std::string* type = stringAt(message, "type");
                // A message without a "type" key passes; only a type other than "message" is
                // skipped.
                if (type && *type != "message") {
                    ++audit.subtypes;
                    continue;
                }
                const std::string* author = stringAt(message, "user");
                if (!author || *author != id) {
                    ++audit.otherAuthors;
                    continue;
                }
                VoiceRow row;
                auto ts = message.find("ts");
                // A missing ts, or one that is neither a string nor a number, leaves the row's
                // default; bad values give "".
                if (ts != message.end()) {
                    if (ts->is_string())
                        row.ts = slackTimestampFromString(ts->get<std::string>());
                    else if (ts->is_number())
                        row.ts = slackTimestampFromNumber(ts->get<double>());
                }
                const std::string* text = stringAt(message, "text");
                row.text = unescapeSlack(text ? *text : "", names);
                row.source = "slack";
                row.conversation = channel.filename().string();
                result.rows.push_back(std::move(row));
            }
        }
        ++channelsDone;
        if (progress) progress(audit.messagesSeen, static_cast<double>(channelsDone) / static_cast<double>(channels));
    }
    // The error carries both the user as given (or "" when absent) and the id it resolved to.
    if (result.rows.empty()) throw VoiceImportError::noMessagesForUser(user.value_or(""), id);
    audit.read = static_cast<std::int64_t>(result.rows.size());
    return result;
}

std::vector<VoiceSlackUser> slackUsers(const fs::path& url) {
    std::vector<VoiceSlackUser> users;
    withSlackRoot(url, [&](const fs::path& root) {
        if (!isFolder(root)) throw VoiceImportError::notADirectory(url.string());
        for (const auto& [id, name] : slackNames(root)) users.push_back({id, name});
    });
    // Sorted by name and then by id, both with pyLess, so two users with the same name keep a
    // fixed order.
    std::stable_sort(users.begin(), users.end(), [](const VoiceSlackUser& a, const VoiceSlackUser& b) {
        if (a.name != b.name) return pyLess(a.name, b.name);
        return pyLess(a.id, b.id);
    });
    return users;
}

ReadResult readSlackExport(const fs::path& url, const std::optional<std::string>& user,
                           const VoiceImportProgress& progress) {
    ReadResult result;
    // The original url is passed as reportedAs, so errors name the archive rather than the
    // temporary folder.
    withSlackRoot(url, [&](const fs::path& root) { result = readSlackDirectory(root, user, url, progress); });
    result.audit.sourceKind = sourceKind(url);
    return result;
}

}  // namespace VoiceEngine::VoiceImporter
