/*
 * Checks how PreferencesStore keeps a Preferences record. Saving encodes the record as pretty JSON
 * with sorted keys and writes the same bytes to a QSettings entry under PreferencesStore::key and
 * to a mirror file. Loading reads only the settings entry and is lenient: a missing or unreadable
 * record gives the defaults, a field of the wrong type throws the whole record away, unknown keys
 * are ignored, and an onboarding step outside the steps is clamped. Further tests cover how stored
 * numbers become integers, the members derived from stored strings, and the application folders.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <limits>
#include <optional>

#include "Parvelle/Preferences/AppPaths.h"
#include "Parvelle/Preferences/PreferencesStore.h"

using namespace Parvelle;

namespace {

class PreferencesStoreTest : public ::testing::Test {
protected:
    // A fresh temporary folder per test, so no record survives from one test to the next.
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    QString mirror;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<QSettings>(dir.filePath("settings.ini"), QSettings::IniFormat);
        // The support subfolder does not exist yet; a save that leaves a mirror file behind has
        // therefore created it.
        mirror = dir.filePath("support/preferences.json");
    }

    // Each call builds a new store over the same settings object and mirror, so a load through one
    // store sees what a save through another wrote.
    PreferencesStore store() { return PreferencesStore(settings.get(), mirror); }

    // The raw text is written as the stored bytes without going through encode, so malformed and
    // oddly typed records can be tried.
    Preferences loadStored(const std::string& json) {
        settings->setValue(PreferencesStore::key, QByteArray::fromStdString(json));
        return store().load();
    }
};

}  // namespace

TEST_F(PreferencesStoreTest, EmptyStoreGivesDefaults) {
    Preferences p = store().load();
    EXPECT_EQ(p, Preferences{});
    EXPECT_TRUE(p.options.isDefault());
    EXPECT_FALSE(p.cleanOnCopyEnabled);
    EXPECT_EQ(p.disabledBundleIdentifiers, Preferences::suggestedDisabledBundleIdentifiers());
    EXPECT_EQ(p.onboardingStep, 0);
    EXPECT_EQ(p.voicePronoun, "they");
    EXPECT_FALSE(QFile::exists(mirror));  // loading never writes
}

TEST_F(PreferencesStoreTest, SavedValueAndMirrorAreByteIdentical) {
    Preferences p;
    p.cleanOnCopyEnabled = true;
    p.options.punct = true;
    p.voicePronoun = "she";
    // An identifier with non-ASCII bytes checks that they come back unchanged both from the
    // settings entry and from the mirror.
    p.disabledBundleIdentifiers = {"kitty", "caf\xC3\xA9"};
    store().save(p);

    QFile file(mirror);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray mirrored = file.readAll();
    const QByteArray stored = settings->value(PreferencesStore::key).toByteArray();
    EXPECT_EQ(mirrored, stored);
    EXPECT_EQ(stored, PreferencesStore::encode(p));
    EXPECT_EQ(store().load(), p);

    // A fresh settings object on the same file reads the same record back.
    settings->sync();
    QSettings reopened(dir.filePath("settings.ini"), QSettings::IniFormat);
    // A store with no mirror path still loads, since loading reads only the settings entry.
    EXPECT_EQ(PreferencesStore(&reopened, std::nullopt).load(), p);

    // The mirror plays no part in loading.
    ASSERT_TRUE(QFile::remove(mirror));
    EXPECT_EQ(store().load(), p);
}

TEST_F(PreferencesStoreTest, MirrorThatCannotBeWrittenLeavesTheSettingsEntry) {
    // With a folder sitting at the mirror path, the mirror write cannot succeed. The save must
    // still store the settings entry and leave the folder in place.
    ASSERT_TRUE(QDir().mkpath(mirror));  // a folder where the file should go
    Preferences p;
    p.launchAtLogin = true;
    store().save(p);
    EXPECT_EQ(store().load(), p);
    EXPECT_TRUE(QFileInfo(mirror).isDir());
}

TEST_F(PreferencesStoreTest, IllFormedUtf8IsSavedAsReplacementCharacter) {
    Preferences p;
    // 0xFF cannot occur in well-formed UTF-8. The record is still written to both places, and the
    // identifier loads back with the byte replaced by the replacement character's three UTF-8
    // bytes.
    p.disabledBundleIdentifiers = {std::string("bad") + char(0xFF)};
    store().save(p);
    ASSERT_TRUE(settings->contains(PreferencesStore::key));
    EXPECT_EQ(store().load().disabledBundleIdentifiers, std::vector<std::string>{"bad\xEF\xBF\xBD"});
    EXPECT_TRUE(QFile::exists(mirror));
}

TEST_F(PreferencesStoreTest, EncodingIsPrettyWithSortedKeys) {
    const std::string text = PreferencesStore::encode(Preferences{}).toStdString();
    // A newline in the encoding shows it is indented rather than compact.
    EXPECT_NE(text.find('\n'), std::string::npos);
    const char* order[] = {"\"cleanOnCopyEnabled\"", "\"disabledBundleIdentifiers\"", "\"hasCompletedOnboarding\"",
                           "\"hasDeclinedRelocation\"", "\"hasSeenDegradedModeNotice\"", "\"launchAtLogin\"",
                           "\"onboardingStep\"", "\"options\"", "\"voicePronoun\""};
    // Each key has to be found after the one before it, which checks the top-level order. The two
    // comparisons after the loop check that the keys inside options are sorted as well.
    std::size_t last = 0;
    for (const char* key : order) {
        std::size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }
    EXPECT_LT(text.find("\"aggressive\""), text.find("\"bidi\""));
    EXPECT_LT(text.find("\"nfkc\""), text.find("\"pua\""));
}

TEST_F(PreferencesStoreTest, LenientLoading) {
    // Absent keys keep their default values, so a record with only cleanOnCopyEnabled differs from
    // the defaults in that field alone.
    Preferences onlyCopy = loadStored(R"({"cleanOnCopyEnabled": true})");
    Preferences expected;
    expected.cleanOnCopyEnabled = true;
    EXPECT_EQ(onlyCopy, expected);

    // One field of the wrong type discards the whole record, including fields that were valid,
    // such as cleanOnCopyEnabled true here. Input that is not JSON, or JSON that is not an object,
    // gives the defaults too.
    EXPECT_EQ(loadStored(R"({"onboardingStep": "2", "cleanOnCopyEnabled": true})"), Preferences{});
    EXPECT_EQ(loadStored(R"({"options": {"aggressive": "yes"}, "launchAtLogin": true})"), Preferences{});
    EXPECT_EQ(loadStored(R"({"disabledBundleIdentifiers": ["kitty", 3]})"), Preferences{});
    EXPECT_EQ(loadStored("not json"), Preferences{});
    EXPECT_EQ(loadStored("[]"), Preferences{});

    EXPECT_TRUE(loadStored(R"({"disabledBundleIdentifiers": []})").disabledBundleIdentifiers.empty());
    // A null value and an unknown key do not discard the record; the valid step still loads.
    EXPECT_EQ(loadStored(R"({"voicePronoun": null, "unknownKey": 5, "onboardingStep": 1})").onboardingStep, 1);
    // A stored step outside the three steps reads as the nearest one.
    const std::pair<const char*, std::int64_t> steps[] = {
        {"7", 2}, {"3", 2}, {"2", 2}, {"0", 0}, {"-1", 0}, {"-3", 0}};
    // Traced from the table: 7 and 3 read as 2, and -1 and -3 read as 0, so the steps run from 0
    // to 2.
    for (const auto& [stored, read] : steps)
        EXPECT_EQ(loadStored(std::string(R"({"onboardingStep": )") + stored + "}").onboardingStep, read) << stored;

    Preferences max = loadStored(R"({"options": {"aggressive": true, "spaces": true, "newlines": true,
        "bidi": true, "controls": true, "pua": true, "punct": true, "confusables": true, "nfc": false,
        "nfkc": true, "trailing": true, "collapse": true}})");
    // Each option is spelled out, with nfc false, and must equal CleanOptions::max(). An empty
    // options object gives CleanOptions::none().
    EXPECT_EQ(max.options, CleanOptions::max());
    EXPECT_EQ(loadStored(R"({"options": {}})").options, CleanOptions::none());
}

TEST_F(PreferencesStoreTest, AStoredNumberIsReadAsAnIntegerOnlyWhenItIsWholeAndInRange) {
    // A record with a number that is no integer, or none that fits, reads as the defaults.
    const struct {
        const char* written;
        // nullopt marks text that must not be read as an integer, so the whole record falls back
        // to the defaults.
        std::optional<std::int64_t> read;
    } cases[] = {
        {"2", 2},
        {"2.0", 2},
        {"-3e0", -3},
        {"9007199254740992.0", 9007199254740992},
        {"-9223372036854775808.0", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"2.5", std::nullopt},
        {"1e300", std::nullopt},
        {"-1e300", std::nullopt},
        {"9223372036854775808.0", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"18446744073709551615", std::nullopt},
    };
    // Whole values written with a decimal point or an exponent are accepted. 2^53 is kept exactly,
    // and -9223372036854775808.0 equals the int64 minimum. A fraction, ±1e300, or anything at or
    // above 2^63 (9223372036854775808, written with or without ".0") is rejected.
    for (const auto& c : cases) {
        const Preferences loaded =
            loadStored(std::string(R"({"cleanOnCopyEnabled": true, "onboardingStep": )") + c.written + "}");
        if (c.read) {
            // cleanOnCopyEnabled surviving as true shows the record was kept rather than replaced
            // by the defaults.
            EXPECT_TRUE(loaded.cleanOnCopyEnabled) << c.written;
            // Read as that integer, then kept within the onboarding's steps.
            EXPECT_EQ(loaded.onboardingStep, OnboardingProgress::clampedStep(*c.read)) << c.written;
        } else {
            EXPECT_EQ(loaded, Preferences{}) << c.written;
        }
    }
}

TEST(PreferencesTest, DerivedMembers) {
    Preferences p;
    // No identifier is never disabled. "kitty", taken from the default suggested list, is
    // disabled, while "kit" is not, so the match is against whole entries and not prefixes.
    EXPECT_FALSE(p.isDisabled(std::nullopt));
    EXPECT_TRUE(p.isDisabled(std::string("kitty")));
    EXPECT_FALSE(p.isDisabled(std::string("kit")));

    const std::pair<const char*, VoicePronoun> pronouns[] = {
        {"he", VoicePronoun::he}, {"she", VoicePronoun::she}, {"they", VoicePronoun::they},
        {"She", VoicePronoun::they}, {"", VoicePronoun::they}, {"it", VoicePronoun::they}};
    // Only the exact lower-case "he", "she" and "they" are recognised; any other string, including
    // "She" and the empty one, reads as they.
    for (const auto& [stored, value] : pronouns) {
        p.voicePronoun = stored;
        EXPECT_EQ(p.voicePronounValue(), value) << stored;
    }
    p.setVoicePronounValue(VoicePronoun::she);
    EXPECT_EQ(p.voicePronoun, "she");

    // The progress setter writes both the step and the completed flag, and the getter reads the
    // same pair back.
    p.setOnboardingProgress({2, true});
    EXPECT_EQ(p.onboardingStep, 2);
    EXPECT_TRUE(p.hasCompletedOnboarding);
    EXPECT_EQ(p.onboardingProgress(), (OnboardingProgress{2, true}));
}

TEST(AppPathsTest, SupportFolderUnderTestDataHome) {
    // The support folder sits under the generic data location, ends in /Parvelle and exists once
    // asked for; the preferences file and the voice folder are built on that same path.
    const QString support = AppPaths::supportDirectory();
    EXPECT_TRUE(support.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    EXPECT_TRUE(support.endsWith(QStringLiteral("/Parvelle")));
    EXPECT_TRUE(QDir(support).exists());
    EXPECT_EQ(AppPaths::preferencesPath(), support + QStringLiteral("/preferences.json"));
    EXPECT_EQ(AppPaths::voiceDirectory(), support + QStringLiteral("/voice"));
}
