#pragma once
// The update feed: an RSS 2.0 channel whose items are the released versions,
// each with a title, a version number (an element named "version", in any
// namespace) and a link to its download page. Reading it is bounded: a feed
// larger than maxBytes, nested deeper than maxDepth, with more than maxItems
// items, with a document type declaration (no entity is ever expanded), or
// with a version that is not one, is refused as a whole.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <compare>
#include <optional>
#include <vector>

namespace Parvelle {

// A version number: one to eight dot-separated numbers of up to nine digits,
// optionally followed by "-" and a pre-release tag ("1.4.0-beta.2"). Missing
// numbers count as 0 (1.4 equals 1.4.0); a pre-release comes before its release.
struct AppVersion {
    std::vector<quint32> numbers;
    QString prerelease;

    static std::optional<AppVersion> parse(const QString& text);
    QString text() const;
    std::strong_ordering operator<=>(const AppVersion& other) const;
    bool operator==(const AppVersion& other) const { return (*this <=> other) == 0; }
};

struct AppcastItem {
    QString title;
    AppVersion version;
    QUrl link;  // http or https
};

// Why a feed could not be used; the words for each are in AppStrings::Updates.
enum class AppcastError {
    tooLarge,
    notXml,
    notAFeed,
    tooDeep,
    tooManyItems,
    documentType,
    badVersion,
    noDownloadPage,
    noVersions,
};

struct Appcast {
    std::vector<AppcastItem> items;

    static constexpr qsizetype maxBytes = 1 << 20;
    static constexpr int maxDepth = 32;
    static constexpr int maxItems = 1000;

    // The item with the highest version (the first of equals).
    const AppcastItem& newest() const;

    struct Parsed;
    static Parsed parse(const QByteArray& bytes);
};

struct Appcast::Parsed {
    std::optional<Appcast> appcast;
    std::optional<AppcastError> error;
};

// What one check found.
struct UpdateCheckResult {
    enum class Outcome { upToDate, updateAvailable, failed };
    // Why a check failed, besides an unusable feed.
    enum class Failure { unreachable, httpStatus, installedVersionUnknown };

    Outcome outcome = Outcome::failed;
    QString installedVersion;
    std::optional<AppcastItem> newest;         // when the feed was read
    std::optional<AppcastError> feedError;     // the feed could not be used
    std::optional<Failure> failure;            // the feed could not be fetched, or nothing to compare with
    int httpStatus = 0;
    QString detail;                            // the network's own words, for unreachable

    // The outcome of comparing a loaded feed with the installed version.
    static UpdateCheckResult judge(const Appcast& appcast, const QString& installedVersion);
};

}  // namespace Parvelle
