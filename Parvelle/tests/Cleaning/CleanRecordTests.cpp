/*
 * Tests the history side of cleaning. It covers UndoStack capacity and newest-first order, how
 * CleanRecord drops detail with withoutDetail and rebuilds it with withDetail, the sharing of
 * strings inside Finding, which records CleanPulse counts, the enum labels, and shortDescription.
 * The record helper builds synthetic records whose result text equals the original. The tests that
 * need real findings, or need detail rebuilt, use EngineCleaner.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Parvelle/Cleaning/CleanRecord.h"
#include "Parvelle/Cleaning/EngineCleaner.h"

using namespace Parvelle;

namespace {

// Each call makes a fresh id and UTC timestamp. The result has no findings and its text is the
// original, so only the changed bit and the source vary between records.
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
    // Eleven pushes into a capacity of ten drop the oldest ("1"). entries() then runs newest
    // first, from "11" down to "2".
    for (int i = 1; i <= 11; ++i) stack.push(record(std::to_string(i)));
    ASSERT_EQ(stack.count(), 10);
    std::vector<CleanRecord> entries = stack.entries();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(entries[i].original, std::to_string(11 - i));
    // pop returns the newest record and shrinks the stack, and latest then shows the next one
    // without removing it.
    EXPECT_EQ(stack.pop()->original, "11");
    EXPECT_EQ(stack.latest()->original, "10");
    EXPECT_EQ(stack.count(), 9);
    stack.clear();
    EXPECT_TRUE(stack.isEmpty());
    // pop and latest on an empty stack return empty rather than failing.
    EXPECT_FALSE(stack.pop());
    EXPECT_FALSE(stack.latest());
    EXPECT_TRUE(stack.isEmpty());
}

TEST(UndoStackTest, CapacityBelowOneKeepsOne) {
    // A capacity of zero or a negative one is raised to 1, so the second push evicts the first.
    for (int capacity : {0, -3}) {
        UndoStack stack(capacity);
        EXPECT_EQ(stack.capacity(), 1);
        stack.push(record("first"));
        stack.push(record("second"));
        ASSERT_EQ(stack.count(), 1);
        EXPECT_EQ(stack.latest()->original, "second");
    }
}

TEST(CleanRecordTest, WithoutDetailKeepsWhatUndoAndTheStatusNeedAndWithDetailMakesTheRestAgain) {
    EngineCleaner cleaner;
    // Under max() this input yields exactly three findings, which the assertion below checks
    // before anything depends on it.
    const std::string original = "x\u200By\u00A0z \u0430pple";
    const CleanOptions options = CleanOptions::max();
    const CleanRecord full = CleanRecord::make(original, cleaner.clean(original, options), CleanRecord::Source::hotkey,
                                               CleanRecord::WriteBack::simulatedPaste, options);
    ASSERT_EQ(full.result.findings.size(), 3u);

    // A slim record keeps the identity, date, original, source, write-back, options, summary and
    // didChangeText. It drops the cleaned text and the findings, yet shortDescription still comes
    // out the same.
    const CleanRecord slim = full.withoutDetail();
    EXPECT_FALSE(slim.hasDetail);
    EXPECT_EQ(slim.id, full.id);
    EXPECT_EQ(slim.date, full.date);
    EXPECT_EQ(slim.original, original);
    EXPECT_EQ(slim.source, full.source);
    EXPECT_EQ(slim.writeBack, full.writeBack);
    EXPECT_EQ(slim.options, options);
    EXPECT_EQ(slim.summary(), full.summary());
    EXPECT_EQ(slim.result.didChangeText, full.result.didChangeText);
    EXPECT_TRUE(slim.cleaned().empty());
    EXPECT_TRUE(slim.findings().empty());
    EXPECT_EQ(slim.shortDescription(), full.shortDescription());

    // withDetail reruns the given cleaner on the original with the stored options and rebuilds a
    // record equal to the full one. On a record that still has its detail, it returns it
    // unchanged.
    EXPECT_EQ(slim.withDetail(cleaner), full);
    EXPECT_EQ(full.withDetail(cleaner), full);  // nothing to make again

    // The stack keeps records without their detail, newest first.
    UndoStack stack(2);
    // push strips the detail, so latest equals the slim form and not the record that was pushed.
    stack.push(full);
    ASSERT_TRUE(stack.latest());
    EXPECT_EQ(*stack.latest(), slim);
}

TEST(CleanRecordTest, AFindingHoldsItsNameAndReplacementOnceForTheProcess) {
    EngineCleaner cleaner;
    // Two no-break spaces and two zero width spaces give four findings, in text order.
    const CleanResult result = cleaner.clean("a\u00A0b\u00A0c\u200Bd\u200B", CleanOptions::max());
    ASSERT_EQ(result.findings.size(), 4u);
    // Equal names and replacements share one copy; a finding allocates nothing of its own.
    EXPECT_EQ(&result.findings[0].name.str(), &result.findings[1].name.str());
    EXPECT_EQ(&*result.findings[0].replacement, &*result.findings[1].replacement);
    EXPECT_EQ(&result.findings[2].name.str(), &result.findings[3].name.str());
    EXPECT_EQ(result.findings[0].name, "NO-BREAK SPACE");
    EXPECT_EQ(result.findings[0].replacement, " ");
    EXPECT_FALSE(result.findings[2].replacement);
    // These asserts make Finding stay trivially copyable and no larger than 56 bytes, so adding an
    // owning member breaks the build.
    static_assert(std::is_trivially_copyable_v<Finding>);
    static_assert(sizeof(Finding) <= 56);
}

// A record is counted only if it changed the text and came from the hotkey or clean-on-copy, not
// the popover. record returns whether it counted, and countChanged fires once per counted record.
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
    // Raw values are the camel-case case names. label gives the user-facing wording for each
    // source.
    EXPECT_EQ(rawValue(CleanRecord::Source::cleanOnCopy), "cleanOnCopy");
    EXPECT_EQ(fromRaw<CleanRecord::WriteBack>("simulatedPaste"), CleanRecord::WriteBack::simulatedPaste);
    EXPECT_FALSE(fromRaw<CleanRecord::WriteBack>("paste"));
    EXPECT_EQ(CleanRecord::label(CleanRecord::Source::popover), "Paste box");
    EXPECT_EQ(CleanRecord::label(CleanRecord::Source::hotkey), "Hotkey");
    EXPECT_EQ(CleanRecord::label(CleanRecord::Source::cleanOnCopy), "Clean on copy");
}

TEST(CleanRecordTest, ShortDescription) {
    // shortDescription trims spaces (Zs), tabs and newlines at both ends, but not carriage
    // returns. It turns an inner newline into a space, keeps up to 60 user-perceived characters
    // and adds "..." when there are more.
    const std::string sixty(60, 'x');
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    std::string sixtyFamilies;
    for (int i = 0; i < 60; ++i) sixtyFamilies += family;
    const std::string eAcute = "e\xCC\x81";  // two scalars, one character
    std::string sixtyOneAccents;
    for (int i = 0; i < 61; ++i) sixtyOneAccents += eAcute;

    struct Case { std::string original, expected; };
    // The cluster cases show the limit counts characters, not scalars or bytes. Sixty multi-scalar
    // clusters fit whole, and sixty-one e plus acute pairs are cut after sixty pairs. The empty
    // string stays empty.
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
    // Each failure prints the input that produced it.
    for (const Case& c : cases) EXPECT_EQ(record(c.original).shortDescription(), c.expected) << c.original;
}
