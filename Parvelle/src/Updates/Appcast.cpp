/*
 * Parses an RSS update feed into versioned items and compares versions. AppVersion splits text
 * such as "1.2.3-beta.1" into numbers and a pre-release tag and orders two versions.
 * Appcast::parse reads the XML once with a stream reader, keeps track of the element path, and
 * collects items found under rss > channel. Items without a link of their own take the channel's
 * link. UpdateCheckResult::judge then compares the newest item with the installed version.
 */
#include "Parvelle/Updates/Appcast.h"

#include <QXmlStreamReader>

namespace Parvelle {

namespace {
// These limits are used by parse. A version has at most 8 numbers of up to 9 digits each, so
// 999999999 fits in quint32 and toUInt cannot overflow, and the pre-release tag is at most 64
// characters.
constexpr int kMaxNumbers = 8;
constexpr int kMaxDigits = 9;
constexpr int kMaxPrerelease = 64;

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isTagCharacter(QChar c) {
    return isDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'.' || c == u'-';
}

// Pre-release tags compare part by part: numbers numerically and before words,
// words by their characters; a shorter tag that the longer one starts with comes first.
std::strong_ordering comparePrerelease(const QString& a, const QString& b) {
    const QStringList left = a.split(u'.');
    const QStringList right = b.split(u'.');
    for (qsizetype i = 0; i < std::min(left.size(), right.size()); ++i) {
        bool leftNumber = false, rightNumber = false;
        // Example: "alpha.2" against "alpha.10". The words are equal, then 2 < 10 is compared as
        // numbers, so the first is less, although "10" would sort first as text.
        const qulonglong l = left[i].toULongLong(&leftNumber);
        const qulonglong r = right[i].toULongLong(&rightNumber);
        if (leftNumber && rightNumber) {
            if (l != r) return l <=> r;
        } else if (leftNumber != rightNumber) {
            // A number part sorts before a word part, so "1" < "beta".
            return leftNumber ? std::strong_ordering::less : std::strong_ordering::greater;
        } else if (const int c = QString::compare(left[i], right[i], Qt::CaseSensitive); c != 0) {
            return c <=> 0;
        }
    }
    // When all shared parts are equal, the shorter tag comes first: "alpha" < "alpha.1".
    return left.size() <=> right.size();
}

// Accepts only an absolute http or https address that has a host; whitespace around it is dropped.
std::optional<QUrl> webLink(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"https" && url.scheme() != u"http"))
        return std::nullopt;
    return url;
}
}  // namespace

std::optional<AppVersion> AppVersion::parse(const QString& text) {
    AppVersion version;
    const QString trimmed = text.trimmed();
    // Only the first dash splits, so "2.0-rc-1" has the core "2.0" and the tag "rc-1".
    const qsizetype dash = trimmed.indexOf(u'-');
    const QString core = dash < 0 ? trimmed : trimmed.left(dash);
    if (dash >= 0) {
        version.prerelease = trimmed.mid(dash + 1);
        if (version.prerelease.isEmpty() || version.prerelease.size() > kMaxPrerelease) return std::nullopt;
        for (QChar c : version.prerelease)
            if (!isTagCharacter(c)) return std::nullopt;
        // Tags with an empty part are refused: "1.0-.a", "1.0-a." and "1.0-a..b" all fail.
        if (version.prerelease.startsWith(u'.') || version.prerelease.endsWith(u'.') ||
            version.prerelease.contains(QStringLiteral("..")))
            return std::nullopt;
    }
    const QStringList parts = core.split(u'.');
    if (parts.size() > kMaxNumbers) return std::nullopt;
    for (const QString& part : parts) {
        // Rejects "1..2", "1." and empty text, because splitting "" gives one empty part.
        if (part.isEmpty() || part.size() > kMaxDigits) return std::nullopt;
        for (QChar c : part)
            if (!isDigit(c)) return std::nullopt;
        version.numbers.push_back(part.toUInt());
    }
    return version;
}

// Leading zeros are lost: "01.2" parses to {1, 2} and prints as "1.2".
QString AppVersion::text() const {
    QStringList parts;
    for (quint32 n : numbers) parts << QString::number(n);
    QString result = parts.join(u'.');
    if (!prerelease.isEmpty()) result += u'-' + prerelease;
    return result;
}

std::strong_ordering AppVersion::operator<=>(const AppVersion& other) const {
    const std::size_t count = std::max(numbers.size(), other.numbers.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Missing numbers count as zero, so 1.2 equals 1.2.0.
        const quint32 a = i < numbers.size() ? numbers[i] : 0;
        const quint32 b = i < other.numbers.size() ? other.numbers[i] : 0;
        if (a != b) return a <=> b;
    }
    // When the numbers are equal, a release outranks a pre-release: false <=> true makes "1.0-rc"
    // less than "1.0". Two releases with equal numbers are equal.
    if (prerelease.isEmpty() || other.prerelease.isEmpty())
        return prerelease.isEmpty() <=> other.prerelease.isEmpty();
    return comparePrerelease(prerelease, other.prerelease);
}

// The item list must not be empty, and parse never returns an empty one. Among equal versions the
// first item wins, because only a strictly greater version replaces it.
const AppcastItem& Appcast::newest() const {
    const AppcastItem* best = &items.front();
    for (const AppcastItem& item : items)
        if (item.version > best->version) best = &item;
    return *best;
}

Appcast::Parsed Appcast::parse(const QByteArray& bytes) {
    auto fail = [](AppcastError error) { return Parsed{std::nullopt, error}; };
    if (bytes.size() > maxBytes) return fail(AppcastError::tooLarge);

    QXmlStreamReader xml(bytes);
    Appcast appcast;
    std::optional<QUrl> channelLink;
    // What the reader is inside: rss > channel > item > field.
    QStringList path;
    struct Pending {
        QString title;
        std::optional<QString> version;
        std::optional<QString> link;
    };
    std::optional<Pending> item;
    bool sawFeed = false;
    std::vector<std::optional<QString>> links;

    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        // Any document type declaration fails the whole feed.
        case QXmlStreamReader::DTD:
            return fail(AppcastError::documentType);
        case QXmlStreamReader::StartElement: {
            if (path.size() >= maxDepth) return fail(AppcastError::tooDeep);
            const QString name = xml.name().toString();
            path << name;
            // The root element must be rss. A channel directly under it marks the document as a
            // feed.
            if (path.size() == 1 && name != u"rss") return fail(AppcastError::notAFeed);
            if (path.size() == 2 && name == u"channel") sawFeed = true;
            // Only an item directly inside the channel starts a pending item. Reaching maxItems
            // fails the feed instead of cutting the list short.
            if (path.size() == 3 && path[1] == u"channel" && name == u"item") {
                if (static_cast<int>(appcast.items.size()) >= maxItems) return fail(AppcastError::tooManyItems);
                item = Pending{};
            } else if (path.size() == 3 && path[1] == u"channel" && name == u"link" && xml.namespaceUri().isEmpty()) {
                // readElementText reads the element through its end tag, so no EndElement event
                // comes for it and its path entry is removed here by hand. A link with a namespace
                // is skipped.
                channelLink = webLink(xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
                path.removeLast();
            } else if (path.size() == 4 && item) {
                const bool plain = xml.namespaceUri().isEmpty();
                if (name == u"title" && plain) item->title = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                else if (name == u"link" && plain) item->link = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                else if (name == u"version") item->version = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                else break;
                // Only title, link and version reach this line. Any other field left the switch at
                // the break above and is removed by its own EndElement.
                path.removeLast();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            // At depth 3 with an item pending, the closing element must be that item, because no
            // other depth-3 element can start inside it.
            if (path.size() == 3 && item) {
                if (!item->version) return fail(AppcastError::badVersion);
                const auto version = AppVersion::parse(*item->version);
                if (!version) return fail(AppcastError::badVersion);
                std::optional<QUrl> link;
                // An item link is optional, but a link that is present must be a web link or the
                // whole feed fails.
                if (item->link) {
                    link = webLink(*item->link);
                    if (!link) return fail(AppcastError::noDownloadPage);
                }
                appcast.items.push_back({item->title.trimmed(), *version, link.value_or(QUrl())});
                // links runs parallel to items and records whether each item had a link of its
                // own.
                links.push_back(item->link);
                item.reset();
            }
            if (!path.isEmpty()) path.removeLast();
            break;
        default:
            break;
        }
    }
    // Errors from readElementText, such as a child element inside a field, show up here as notXml.
    if (xml.hasError()) return fail(AppcastError::notXml);
    if (!sawFeed) return fail(AppcastError::notAFeed);
    if (appcast.items.empty()) return fail(AppcastError::noVersions);
    // An item without a link of its own points at the channel's page.
    for (std::size_t i = 0; i < appcast.items.size(); ++i) {
        if (links[i]) continue;
        // The fallback runs after the whole document, so a channel link placed after the items
        // still counts. It is needed only when some item has no link.
        if (!channelLink) return fail(AppcastError::noDownloadPage);
        appcast.items[i].link = *channelLink;
    }
    return Parsed{std::move(appcast), std::nullopt};
}

UpdateCheckResult UpdateCheckResult::judge(const Appcast& appcast, const QString& installedVersion) {
    UpdateCheckResult result;
    result.installedVersion = installedVersion;
    result.newest = appcast.newest();
    const auto installed = AppVersion::parse(installedVersion);
    if (!installed) {
        result.outcome = Outcome::failed;
        result.failure = Failure::installedVersionUnknown;
        return result;
    }
    // Equal versions, and an installed version newer than the feed's, both count as up to date.
    result.outcome = result.newest->version > *installed ? Outcome::updateAvailable : Outcome::upToDate;
    return result;
}

}  // namespace Parvelle
