#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Parvelle/Cleaning/CleanRecord.h"

using namespace Parvelle;

namespace {

CleanRecord record(const std::string& original, bool changed = true,
                   CleanRecord::Source source = CleanRecord::Source::hotkey) {
    CleanRecord r;
    r.id = QUuid::createUuid();
    r.date = QDateTime::currentDateTimeUtc();
    r.original = original;
    r.result = CleanResult(original, {}, {}, changed);
    r.source = source;
    r.writeBack = CleanRecord::WriteBack::pasteboard;
    return r;
}

}  // namespace

TEST(UndoStackTest, CapacityAndOrder) {
    UndoStack stack(10);
    for (int i = 1; i <= 11; ++i) stack.push(record(std::to_string(i)));
    ASSERT_EQ(stack.count(), 10);
    std::vector<CleanRecord> entries = stack.entries();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(entries[i].original, std::to_string(11 - i));
    EXPECT_EQ(stack.pop()->original, "11");
    EXPECT_EQ(stack.latest()->original, "10");
    EXPECT_EQ(stack.count(), 9);
    stack.clear();
    EXPECT_TRUE(stack.isEmpty());
    EXPECT_FALSE(stack.pop());
    EXPECT_FALSE(stack.latest());
    EXPECT_TRUE(stack.isEmpty());
}

TEST(UndoStackTest, CapacityBelowOneKeepsOne) {
    for (int capacity : {0, -3}) {
        UndoStack stack(capacity);
        EXPECT_EQ(stack.capacity(), 1);
        stack.push(record("first"));
        stack.push(record("second"));
        ASSERT_EQ(stack.count(), 1);
        EXPECT_EQ(stack.latest()->original, "second");
    }
}

TEST(CleanPulseTest, CountsOnlyChangingCleansFromOutside) {
    CleanPulse pulse;
    QSignalSpy spy(&pulse, &CleanPulse::countChanged);
    EXPECT_FALSE(pulse.record(record("a", false)));
    EXPECT_FALSE(pulse.record(record("a", true, CleanRecord::Source::popover)));
    EXPECT_EQ(pulse.count(), 0);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(pulse.record(record("a", true, CleanRecord::Source::hotkey)));
    EXPECT_TRUE(pulse.record(record("a", true, CleanRecord::Source::cleanOnCopy)));
    EXPECT_EQ(pulse.count(), 2);
    EXPECT_EQ(spy.count(), 2);
}

TEST(CleanRecordTest, RawValuesAndLabels) {
    EXPECT_EQ(rawValue(CleanRecord::Source::cleanOnCopy), "cleanOnCopy");
    EXPECT_EQ(fromRaw<CleanRecord::WriteBack>("simulatedPaste"), CleanRecord::WriteBack::simulatedPaste);
    EXPECT_FALSE(fromRaw<CleanRecord::WriteBack>("paste"));
    EXPECT_EQ(CleanRecord::label(CleanRecord::Source::popover), "Paste box");
    EXPECT_EQ(CleanRecord::label(CleanRecord::Source::hotkey), "Hotkey");
    EXPECT_EQ(CleanRecord::label(CleanRecord::Source::cleanOnCopy), "Clean on copy");
}

TEST(CleanRecordTest, ShortDescription) {
    const std::string sixty(60, 'x');
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    std::string sixtyFamilies;
    for (int i = 0; i < 60; ++i) sixtyFamilies += family;
    const std::string eAcute = "e\xCC\x81";  // two scalars, one character
    std::string sixtyOneAccents;
    for (int i = 0; i < 61; ++i) sixtyOneAccents += eAcute;

    struct Case { std::string original, expected; };
    const Case cases[] = {
        {"  hello\nworld  ", "hello world"},
        {sixty + "y", sixty + "..."},
        {sixty, sixty},
        {"\thi\t", "hi"},
        {"\nhi\n", "hi"},
        {"\rhi\r", "\rhi\r"},
        {"\xE3\x80\x80hi\xC2\xA0", "hi"},  // ideographic and no-break spaces are Zs
        {sixtyFamilies, sixtyFamilies},
        {sixtyFamilies + "!", sixtyFamilies + "..."},
        {sixtyOneAccents, sixtyOneAccents.substr(0, 60 * eAcute.size()) + "..."},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(record(c.original).shortDescription(), c.expected) << c.original;
}
