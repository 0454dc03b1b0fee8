/*
 * Keeps a generated voice profile and a small JSON stamp beside it in one directory. The stamp
 * records the corpus hash, the pronoun and the build time. write creates a private folder and
 * writes the profile, then the stamp, each atomically; forget removes both. isStale compares the
 * stamp against the current corpus hash and pronoun, and fingerprint hashes any file in chunks to
 * produce such a hash. Stamps are written in a fixed text form that decodeStamp reads back through
 * a strict date parser.
 */
#include "Parvelle/Voice/VoiceProfileStore.h"

#include <filesystem>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>
#include <nlohmann/json.hpp>

#include "Parvelle/Cleaning/CleanModel.h"
#include "Parvelle/Platform/Pasteboard.h"
#include "VoiceEngine/SHA256.h"
#include "common/Files.h"

namespace Parvelle {

namespace {

// Files are hashed 1 MiB per read, so large corpora are never held in memory whole.
constexpr qint64 kReadChunk = qint64{1} << 20;

// A range running past the end counts as not digits, so callers can test positions without a
// separate length check.
bool isDigits(std::string_view s, std::size_t from, std::size_t count) {
    if (from + count > s.size()) return false;
    for (std::size_t i = from; i < from + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    return true;
}

// An internet date-time without fractional seconds: yyyy-MM-ddTHH:mm:ss
// followed by Z or a ±hh:mm offset.
std::optional<QDateTime> internetDate(const std::string& text) {
    const std::string_view s(text);
    // Requiring more than 19 characters guarantees that some zone text follows the seconds.
    if (!(isDigits(s, 0, 4) && s.size() > 19 && s[4] == '-' && isDigits(s, 5, 2) && s[7] == '-' &&
          isDigits(s, 8, 2) && s[10] == 'T' && isDigits(s, 11, 2) && s[13] == ':' && isDigits(s, 14, 2) &&
          s[16] == ':' && isDigits(s, 17, 2)))
        return std::nullopt;
    // The zone must be exactly "Z" or a six-character "+hh:mm" / "-hh:mm" offset; anything else,
    // including fractional seconds, is rejected.
    const std::string_view zone = s.substr(19);
    int offsetSeconds = 0;
    if (zone != "Z") {
        if (!(zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && isDigits(zone, 1, 2) && zone[3] == ':' &&
              isDigits(zone, 4, 2)))
            return std::nullopt;
        const int hours = (zone[1] - '0') * 10 + (zone[2] - '0');
        const int minutes = (zone[4] - '0') * 10 + (zone[5] - '0');
        if (hours > 23 || minutes > 59) return std::nullopt;
        // For example, "+05:30" gives 19800 seconds and "-05:30" gives -19800.
        offsetSeconds = (zone[0] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
    }
    // Reads a run of digits already checked above as a decimal number.
    auto field = [&](std::size_t from, std::size_t count) {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (s[i] - '0');
        return value;
    };
    const QDate date(field(0, 4), field(5, 2), field(8, 2));
    const QTime time(field(11, 2), field(14, 2), field(17, 2));
    // QDate and QTime reject values that the digit checks let through, such as month 13, day 31 in
    // a 30-day month, or hour 24.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    // The time is built in its written offset and returned in UTC.
    return QDateTime(date, time, QTimeZone(offsetSeconds)).toUTC();
}

// A JSON string as the platform encoder writes it (a slash escaped too).
std::string jsonString(const std::string& text) {
    // Dumps the string with no indentation and without ASCII escaping. Invalid UTF-8 is replaced
    // rather than thrown.
    const std::string dumped = nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string out;
    out.reserve(dumped.size());
    for (char c : dumped) {
        // Only the dumped string's contents can hold a slash, so escaping turns "a/b" into "a\/b".
        if (c == '/') out += "\\/";
        else out.push_back(c);
    }
    return out;
}

// The file is the user's alone (0600), whatever the mask.
void writeAtomically(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file in place. Any failing step throws with the file's error text.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        file.write(bytes) != bytes.size() || !file.commit())
        throw VoiceProfileStoreError("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

void removeIfPresent(const QString& path) {
    const QFileInfo info(path);
    // The symlink test makes a dangling link, which exists() reports as absent, still get removed.
    if (!info.exists() && !info.isSymLink()) return;
    if (!QFile::remove(path)) throw VoiceProfileStoreError("cannot remove " + path.toStdString());
}

}  // namespace

// Hashes and pronouns compare through canonicallyEqual; build times must match exactly.
bool operator==(const VoiceProfileStamp& a, const VoiceProfileStamp& b) {
    return canonicallyEqual(a.corpusSHA256, b.corpusSHA256) && canonicallyEqual(a.pronoun, b.pronoun) &&
           a.builtAt == b.builtAt;
}

QString VoiceProfileStore::profileURL() const { return QDir(m_directory).filePath(profileName); }
QString VoiceProfileStore::stampURL() const { return QDir(m_directory).filePath(stampName); }

// Parses without exceptions, so malformed JSON yields a non-object and nullopt. All three keys
// must be strings and the date must pass internetDate; extra keys are ignored.
std::optional<VoiceProfileStamp> VoiceProfileStore::decodeStamp(const QByteArray& bytes) {
    const nlohmann::json object = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!object.is_object()) return std::nullopt;
    const auto text = [&](const char* key) -> std::optional<std::string> {
        const auto it = object.find(key);
        if (it == object.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    const auto builtAt = text("builtAt");
    const auto sha = text("corpusSHA256");
    const auto pronoun = text("pronoun");
    if (!builtAt || !sha || !pronoun) return std::nullopt;
    const auto date = internetDate(*builtAt);
    if (!date) return std::nullopt;
    return VoiceProfileStamp{*sha, *pronoun, *date};
}

// Writes a fixed key order with " : " separators and a UTC time ending in "Z" without fractional
// seconds, which is the form internetDate accepts when the stamp is read back.
QByteArray VoiceProfileStore::stampText(const VoiceProfileStamp& stamp) {
    const QString date = stamp.builtAt.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    std::string text = "{\n";
    text += "  \"builtAt\" : " + jsonString(date.toStdString()) + ",\n";
    text += "  \"corpusSHA256\" : " + jsonString(stamp.corpusSHA256) + ",\n";
    text += "  \"pronoun\" : " + jsonString(stamp.pronoun) + "\n";
    text += "}";
    return QByteArray::fromStdString(text);
}

std::optional<VoiceProfileStamp> VoiceProfileStore::stamp() const {
    QFile file(stampURL());
    // A missing or unreadable stamp reads as no stamp.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return decodeStamp(bytes);
}

std::optional<std::string> VoiceProfileStore::load() const {
    QFile file(profileURL());
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // The profile counts as absent unless the whole file reads cleanly and passes
    // decodeUtf8Strict.
    if (file.error() != QFileDevice::NoError || !decodeUtf8Strict(bytes)) return std::nullopt;
    return bytes.toStdString();
}

std::optional<std::string> VoiceProfileStore::fingerprint(const QString& path) {
    QFile file(path);
    // A directory is rejected before open, so it never yields a hash.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    VoiceEngine::SHA256::Hasher hasher;
    QByteArray chunk;
    while (true) {
        chunk = file.read(kReadChunk);
        if (file.error() != QFileDevice::NoError) return std::nullopt;
        // An empty chunk marks the end of the file. A read error at any point returns nullopt
        // instead of a partial hash.
        if (chunk.isEmpty()) break;
        hasher.update(chunk.constData(), static_cast<std::size_t>(chunk.size()));
    }
    return VoiceEngine::SHA256::hex(hasher.finish());
}

// Stale when the stamp is missing or undecodable, when the profile does not load, or when the
// corpus hash or pronoun differs. The build time plays no part.
bool VoiceProfileStore::isStale(const std::string& corpusSHA256, const std::string& pronoun) const {
    const auto s = stamp();
    if (!s || !load()) return true;
    return !canonicallyEqual(s->corpusSHA256, corpusSHA256) || !canonicallyEqual(s->pronoun, pronoun);
}

VoiceProfileStamp VoiceProfileStore::write(const std::string& profile, const std::string& corpusSHA256,
                                           const std::string& pronoun, const QDateTime& builtAt) const {
    // makePrivateFolder reports failure as an error code, which is turned into a thrown error.
    if (const std::error_code error = Common::makePrivateFolder(std::filesystem::path(m_directory.toStdString())))
        throw VoiceProfileStoreError("cannot create " + m_directory.toStdString() + ": " + error.message());
    // The profile is written before the stamp. The stamp returned is exactly the one written.
    writeAtomically(profileURL(), QByteArray::fromStdString(profile));
    VoiceProfileStamp stamp{corpusSHA256, pronoun, builtAt};
    writeAtomically(stampURL(), stampText(stamp));
    return stamp;
}

// Missing files are not an error. A removal that fails throws, so a failure on the profile leaves
// the stamp in place.
void VoiceProfileStore::forget() const {
    removeIfPresent(profileURL());
    removeIfPresent(stampURL());
}

}  // namespace Parvelle
