#pragma once
// The user's style profile on disk beside the corpus: profile.txt (the profile
// text, UTF-8) and profile.meta.json (its stamp: the SHA-256 of corpus.jsonl it
// was built from, the pronoun it was written with and when it was built). A
// profile is stale unless both files read and the stamp matches the current
// corpus and pronoun. Both files are written atomically, the user's alone
// (0600) in a folder of the user's alone (0700). The store keeps only its
// folder's path.

#include <optional>
#include <stdexcept>
#include <string>

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace Parvelle {

struct VoiceProfileStamp {
    std::string corpusSHA256;  // 64 lower-case hexadecimal digits
    std::string pronoun;       // "he", "she" or "they"
    QDateTime builtAt;

    // Texts by canonical equivalence, dates by their instant.
    friend bool operator==(const VoiceProfileStamp& a, const VoiceProfileStamp& b);
};

// A failure to write or delete the profile, with the file system's reason.
class VoiceProfileStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class VoiceProfileStore {
public:
    static inline const QString profileName = QStringLiteral("profile.txt");
    static inline const QString stampName = QStringLiteral("profile.meta.json");

    explicit VoiceProfileStore(QString directory) : m_directory(std::move(directory)) {}

    const QString& directory() const { return m_directory; }
    QString profileURL() const;
    QString stampURL() const;

    // The stamp, or none when the file is missing, unreadable or does not
    // decode (the three keys are required; the date is an internet date-time
    // without fractional seconds).
    std::optional<VoiceProfileStamp> stamp() const;
    // The profile text, or none when the file is missing, unreadable or not UTF-8.
    std::optional<std::string> load() const;
    // The SHA-256 of the file's bytes as 64 lower-case hexadecimal digits;
    // none when it cannot be read.
    static std::optional<std::string> fingerprint(const QString& path);
    // True unless the stamp and the profile text both read, and the stamp
    // names this corpus and pronoun.
    bool isStale(const std::string& corpusSHA256, const std::string& pronoun) const;

    // Creates the folder with its parents (or takes an existing one from
    // everyone else), writes profile.txt, then the stamp; answers the stamp
    // written. Throws VoiceProfileStoreError.
    VoiceProfileStamp write(const std::string& profile, const std::string& corpusSHA256, const std::string& pronoun,
                            const QDateTime& builtAt) const;
    // Removes profile.txt, then profile.meta.json; a missing file is no error.
    // Throws VoiceProfileStoreError on the first removal that fails.
    void forget() const;

    // The bytes of profile.meta.json for a stamp: pretty-printed, sorted keys,
    // " : " between key and value, the date in UTC to the whole second, no
    // final line feed.
    static QByteArray stampText(const VoiceProfileStamp& stamp);
    static std::optional<VoiceProfileStamp> decodeStamp(const QByteArray& bytes);

private:
    QString m_directory;
};

}  // namespace Parvelle
