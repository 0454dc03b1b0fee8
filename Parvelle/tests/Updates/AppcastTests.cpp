// The update feed: version numbers and their order, and the parse of good,
// malformed and hostile feeds. A feed is used whole or not at all.
#include <gtest/gtest.h>

#include "Parvelle/Updates/Appcast.h"
#include "Updates/LoopbackFeedServer.h"

using namespace Parvelle;

namespace {
// For strings the tests know to be valid only; it dereferences the parse result without checking
// it.
AppVersion v(const char* text) { return *AppVersion::parse(QString::fromUtf8(text)); }
}  // namespace

TEST(AppVersion, ReadsOnlyPlainVersionNumbers) {
    // Eight parts and a nine-digit part are the largest accepted here; surrounding spaces are
    // allowed.
    for (const char* good : {"1", "1.0", "1.2.3", "0.0.1", "10.20.30.40.50.60.70.80", "999999999.0", "1.4.0-beta.2",
                             "2.0-rc1", " 1.2 "})
        EXPECT_TRUE(AppVersion::parse(QString::fromUtf8(good)).has_value()) << good;
    // Nine parts, a ten-digit part, an empty or bad suffix, non-ASCII digits and other number
    // notations are all refused.
    for (const char* garbage : {"", "v1.2", "1..2", ".1", "1.", "1.2.3.4.5.6.7.8.9", "1234567890.0", "1.2-", "1.2-beta..1",
                                "1.2-be ta", "1.2-<script>", "1,2", "1.2.x", "١.٢", "1.2e3", "0x10", "-1", "NaN",
                                "1.2-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})
        EXPECT_FALSE(AppVersion::parse(QString::fromUtf8(garbage)).has_value()) << garbage;
    // text() keeps the pre-release suffix as written.
    EXPECT_EQ(v("1.2.3-beta.2").text(), QStringLiteral("1.2.3-beta.2"));
}

TEST(AppVersion, OrdersNumbersNumericallyAndPreReleasesBeforeTheirRelease) {
    // Parts compare as numbers (1.10 after 1.2). Numeric pre-release parts also compare as numbers
    // (beta.2 before beta.11). A shorter pre-release comes first (alpha before alpha.1), and a
    // number comes before a word (alpha.1 before alpha.beta).
    const char* ascending[] = {"0.9", "1.0-alpha", "1.0-alpha.1", "1.0-alpha.beta", "1.0-beta", "1.0-beta.2",
                               "1.0-beta.11", "1.0-rc.1", "1.0", "1.0.1", "1.2", "1.10", "2"};
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i)
        EXPECT_LT(v(ascending[i]), v(ascending[i + 1])) << ascending[i] << " < " << ascending[i + 1];
    // Missing trailing parts count as zero.
    EXPECT_EQ(v("1.2"), v("1.2.0.0"));
    // A pre-release never equals its release.
    EXPECT_NE(v("1.2"), v("1.2-rc"));
}

TEST(Appcast, ReadsTheVersionsOfAGoodFeed) {
    // The versions are out of order; newest() goes by version, so 1.10.0 beats 1.9.5 although it
    // is not last.
    const auto parsed = Appcast::parse(ParvelleTest::feedOf({"1.0.0", "1.10.0", "1.9.5"}));
    // On failure this prints the error code, which is only read when appcast is empty.
    ASSERT_TRUE(parsed.appcast) << static_cast<int>(*parsed.error);
    ASSERT_EQ(parsed.appcast->items.size(), 3u);
    const AppcastItem& newest = parsed.appcast->newest();
    EXPECT_EQ(newest.version.text(), QStringLiteral("1.10.0"));
    EXPECT_EQ(newest.title, QStringLiteral("Parvelle 1.10.0"));
    EXPECT_EQ(newest.link, QUrl(QStringLiteral("https://parvelle.example/download/1.10.0")));

    // An item without a link of its own points at the channel's page; other elements are skipped.
    const auto plain = Appcast::parse(
        "<rss><channel><link>https://example.org/get</link><description>x</description>"
        "<item><title>T</title><guid>g</guid><version>2.0</version><pubDate>Mon, 01 Jan 2024</pubDate>"
        "<enclosure url=\"https://example.org/p.tar\" length=\"1\"/></item></channel></rss>");
    ASSERT_TRUE(plain.appcast);
    // The item has no link of its own, so the channel's link is used.
    EXPECT_EQ(plain.appcast->newest().link, QUrl(QStringLiteral("https://example.org/get")));
}

TEST(Appcast, RefusesMalformedAndHostileFeedsWhole) {
    // 5000 nested elements in the channel give tooDeep.
    const QByteArray deep = QByteArray("<rss><channel>") + QByteArray("<a>").repeated(5000) +
                            QByteArray("</a>").repeated(5000) + "</channel></rss>";
    // The same depth inside a title is reported as notXml instead of tooDeep.
    const QByteArray deepInTitle = QByteArray("<rss><channel><item><title>") + QByteArray("<b>").repeated(5000) +
                                   QByteArray("</b>").repeated(5000) + "</title><version>1</version></item></channel></rss>";
    // Each entity repeats the one before ten times: a is 10 characters, d is 10,000 and the title
    // would be 40,000; the DOCTYPE alone gives documentType.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
        "<rss><channel><item><title>&d;&d;&d;&d;</title><version>1</version></item></channel></rss>";
    // An external entity gets the same documentType refusal.
    const QByteArray external = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                "<rss><channel><item><title>&x;</title><version>1</version></item></channel></rss>";
    QByteArray many = "<rss><channel><link>https://e.org/</link>";
    // Using <= gives maxItems + 1 items, one past the limit.
    for (int i = 0; i <= Appcast::maxItems; ++i) many += "<item><version>1." + QByteArray::number(i) + "</version></item>";
    many += "</channel></rss>";
    QByteArray huge = ParvelleTest::feedOf({"1.0"});
    // maxBytes spaces before <channel> push the feed past the limit while it stays well-formed.
    huge.insert(huge.indexOf("<channel>"), QByteArray(Appcast::maxBytes, ' '));
    // The channel has a link, so these cases fail only on what the item holds.
    auto item = [](const QByteArray& inner) {
        return "<rss><channel><link>https://e.org/</link><item>" + inner + "</item></channel></rss>";
    };

    struct Case {
        const char* what;
        QByteArray bytes;
        AppcastError error;
    };
    const Case cases[] = {
        {"empty", "", AppcastError::notXml},
        {"not XML", "this is not a feed", AppcastError::notXml},
        {"JSON", "{\"version\": \"2.0\"}", AppcastError::notXml},
        {"cut short", ParvelleTest::feedOf({"1.0"}).left(80), AppcastError::notXml},
        {"unclosed", "<rss><channel><item><version>1</version></item>", AppcastError::notXml},
        {"HTML", "<html><body>Not found</body></html>", AppcastError::notAFeed},
        {"rss without a channel", "<rss></rss>", AppcastError::notAFeed},
        {"no items", "<rss><channel><title>t</title></channel></rss>", AppcastError::noVersions},
        {"deep nesting", deep, AppcastError::tooDeep},
        {"deep nesting in a title", deepInTitle, AppcastError::notXml},
        {"entity expansion", laughs, AppcastError::documentType},
        {"external entity", external, AppcastError::documentType},
        {"too many items", many, AppcastError::tooManyItems},
        {"larger than the limit", huge, AppcastError::tooLarge},
        {"garbage version", item("<version>latest!!</version>"), AppcastError::badVersion},
        {"script version", item("<version><![CDATA[1.0<script>]]></version>"), AppcastError::badVersion},
        {"overlong version", item("<version>1." + QByteArray(5000, '9') + "</version>"), AppcastError::badVersion},
        {"no version", item("<title>Parvelle</title>"), AppcastError::badVersion},
        {"javascript link", item("<version>2</version><link>javascript:alert(1)</link>"), AppcastError::noDownloadPage},
        {"file link", item("<version>2</version><link>file:///usr/bin/sh</link>"), AppcastError::noDownloadPage},
        {"no link anywhere", "<rss><channel><item><version>2</version></item></channel></rss>",
         AppcastError::noDownloadPage},
    };
    // Every case must yield no appcast and exactly the expected error.
    for (const Case& c : cases) {
        const auto parsed = Appcast::parse(c.bytes);
        EXPECT_FALSE(parsed.appcast.has_value()) << c.what;
        EXPECT_EQ(parsed.error, c.error) << c.what;
    }
}

TEST(UpdateCheckResult, ComparesTheNewestVersionWithThisCopy) {
    const Appcast appcast = *Appcast::parse(ParvelleTest::feedOf({"1.0.0", "1.2.0"})).appcast;
    EXPECT_EQ(UpdateCheckResult::judge(appcast, QStringLiteral("1.0.0")).outcome,
              UpdateCheckResult::Outcome::updateAvailable);
    // 1.2 equals 1.2.0, so it is up to date.
    EXPECT_EQ(UpdateCheckResult::judge(appcast, QStringLiteral("1.2")).outcome, UpdateCheckResult::Outcome::upToDate);
    // A pre-release of a later version is newer than 1.2.0 in the feed, so it also counts as up to
    // date.
    EXPECT_EQ(UpdateCheckResult::judge(appcast, QStringLiteral("1.3.0-beta")).outcome,
              UpdateCheckResult::Outcome::upToDate);
    // "?" does not parse as a version, so the check fails with installedVersionUnknown.
    const auto unknown = UpdateCheckResult::judge(appcast, QStringLiteral("?"));
    EXPECT_EQ(unknown.outcome, UpdateCheckResult::Outcome::failed);
    EXPECT_EQ(unknown.failure, UpdateCheckResult::Failure::installedVersionUnknown);
}
