#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "documents/Deflate.h"
#include "documents/Zip.h"

using namespace ParvelleDocuments;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

void put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}
std::uint16_t get16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }
std::uint32_t get32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

ZipEntry entry(std::string name, std::string data, ZipCompression c = ZipCompression::deflate) {
    return ZipEntry{std::move(name), bytesOf(data), c, 0x6000, 0x5A21, 0x81A40000};
}

Bytes twoEntryPackage() {
    return writeZip({entry("word/document.xml", "<w:t>hi</w:t>"), entry("a.txt", "stored data", ZipCompression::stored)});
}

std::size_t endOffset(const Bytes& z) { return z.size() - 22; }
std::size_t centralOffset(const Bytes& z) { return get32(z, endOffset(z) + 16); }

// The entries the parallel reader delivers, one thread per entry: the same as the
// view reader's, or the same error after the same entries.
void expectParallelReadAlike(const Bytes& z, const ZipLimits& limits, const std::vector<ZipEntry>& viewed,
                             const std::optional<ZipError>& viewError) {
    for (const unsigned threads : {1u, 4u}) {
        std::vector<ZipEntry> delivered;
        std::optional<ZipError> error;
        try {
            readZipEachInParallel<ZipEntry>(
                z, limits, ZipThreads{threads, 1}, [](const ZipEntryView& e) { return e.toEntry(); },
                [&](ZipEntry& e) { delivered.push_back(std::move(e)); });
        } catch (const ZipError& e) {
            error = e;
        }
        EXPECT_EQ(error, viewError) << threads << " threads";
        EXPECT_EQ(delivered, viewed) << threads << " threads";
    }
}

// The entries readZipEach gives, held against the reader that hands them over as
// views into a reused buffer and the one that reads them on several threads: the
// same entries, or the same error after the same entries.
std::vector<ZipEntry> readBoth(const Bytes& z, const ZipLimits& limits) {
    std::vector<ZipEntry> viewed;
    std::optional<ZipError> viewError;
    try {
        readZipEachView(z, limits, [&](const ZipEntryView& e) { viewed.push_back(e.toEntry()); });
    } catch (const ZipError& e) {
        viewError = e;
    }
    expectParallelReadAlike(z, limits, viewed, viewError);
    std::vector<ZipEntry> each;
    try {
        readZipEach(z, limits, [&](ZipEntry&& e) { each.push_back(std::move(e)); });
    } catch (const ZipError& e) {
        EXPECT_EQ(viewError, e);
        EXPECT_EQ(viewed, each);
        throw;
    }
    EXPECT_FALSE(viewError.has_value());
    EXPECT_EQ(viewed, each);
    EXPECT_EQ(readZip(z, limits), each);
    return each;
}

// inflateRaw, held against inflateRawInto on a buffer that earlier calls used:
// the same bytes, or the same error.
Bytes inflated(std::span<const std::uint8_t> packed, std::int64_t limit, std::int64_t hint = 0) {
    static InflateBuffer buffer;
    std::optional<DeflateError> intoError;
    Bytes into;
    try {
        const auto view = inflateRawInto(buffer, packed, limit, hint);
        into.assign(view.begin(), view.end());
    } catch (const DeflateError& e) {
        intoError = e;
    }
    try {
        Bytes out = inflateRaw(packed, limit, hint);
        EXPECT_FALSE(intoError.has_value());
        EXPECT_EQ(into, out);
        return out;
    } catch (const DeflateError& e) {
        EXPECT_EQ(intoError, e);
        throw;
    }
}

std::string errorOf(const Bytes& z, ZipLimits limits = {}) {
    try {
        readBoth(z, limits);
    } catch (const ZipError& e) {
        return e.description();
    }
    return "(no error)";
}

}  // namespace

TEST(ZipReader, RoundTripKeepsEveryField) {
    std::vector<ZipEntry> entries = {
        entry("word/document.xml", std::string(5000, 'x') + "tail"),
        entry("empty-deflate", ""),
        entry("empty-stored", "", ZipCompression::stored),
        entry("caf\xC3\xA9.txt", "accent", ZipCompression::stored),
    };
    const Bytes z = writeZip(entries);
    EXPECT_EQ(readBoth(z, ZipLimits::default_()), entries);
}

// The view reader inflates each part into the memory the part before used: a
// large part, then smaller and larger ones, each read whole and unchanged.
TEST(ZipReader, PartsOfEverySizeInOneBuffer) {
    std::string large;
    std::uint32_t x = 7;
    while (large.size() < (std::size_t{9} << 20)) {
        x = x * 1103515245u + 12345u;
        large += "<w:t>" + std::to_string(x >> 8) + "</w:t>";
    }
    std::vector<ZipEntry> entries = {
        entry("small", "abc"),
        entry("large", large),
        entry("smaller", large.substr(0, 100000)),
        entry("stored", large.substr(5, 300), ZipCompression::stored),
        entry("middle", large.substr(0, std::size_t{5} << 20)),
        entry("empty", ""),
        entry("large-again", large + "tail"),
    };
    EXPECT_EQ(readBoth(writeZip(entries, 1), ZipLimits::default_()), entries);
}

TEST(InflateBuffer, KeepsWhatGrowingMustAndGivesBackWhatIsFarTooLarge) {
    InflateBuffer buffer;
    EXPECT_EQ(buffer.capacity(), 0u);
    std::uint8_t* p = buffer.prepare(1000);
    ASSERT_GE(buffer.capacity(), 1000u);
    for (int i = 0; i < 1000; ++i) p[i] = static_cast<std::uint8_t>(i * 7);
    p = buffer.grow(1000, std::size_t{9} << 20);
    ASSERT_GE(buffer.capacity(), std::size_t{9} << 20);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(p[i], static_cast<std::uint8_t>(i * 7)) << i;
    // Room that fits is kept; room more than twice too large (and large) is given back.
    buffer.prepare(std::size_t{5} << 20);
    EXPECT_GE(buffer.capacity(), std::size_t{9} << 20);
    buffer.prepare(std::size_t{1} << 20);
    EXPECT_GE(buffer.capacity(), std::size_t{1} << 20);
    EXPECT_LT(buffer.capacity(), std::size_t{9} << 20);
    // Small room is kept whatever is asked for below it.
    buffer.prepare(10);
    EXPECT_GE(buffer.capacity(), std::size_t{1} << 20);
}

TEST(ZipReader, SentencesOfTheSmallFailures) {
    EXPECT_EQ(errorOf(Bytes(21, 0)), "This file is not a ZIP package: it is only 21 bytes long.");
    EXPECT_EQ(errorOf(Bytes(100, 0)), "This file is not a ZIP package: it has no end-of-central-directory record.");
    // The end signature must lie within the last 65,557 bytes.
    Bytes far(22 + 65536, 0);
    put32(far, 0, 0x06054B50);
    EXPECT_EQ(errorOf(far), "This file is not a ZIP package: it has no end-of-central-directory record.");
    // An empty archive is just the end record.
    EXPECT_TRUE(readBoth(writeZip({}), {}).empty());
    EXPECT_EQ(writeZip({}).size(), 22u);
}

TEST(ZipReader, EndRecordNearestTheEndWins) {
    Bytes z = twoEntryPackage();
    // Append a comment that itself holds a bogus end record claiming a second disk.
    Bytes bogus(22, 0);
    put32(bogus, 0, 0x06054B50);
    put16(bogus, 4, 1);
    put16(z, endOffset(z) + 20, 22);
    z.insert(z.end(), bogus.begin(), bogus.end());
    EXPECT_EQ(errorOf(z), "This package is split across multiple disks, so parts of it are missing.");
}

TEST(ZipReader, EndRecordChecks) {
    const Bytes good = twoEntryPackage();
    {
        Bytes z = good;
        put32(z, endOffset(z) + 16, 0xFFFFFFFF);
        EXPECT_EQ(errorOf(z), "This package uses Zip64 (4 GB or more, or over 65 534 parts), which Parvelle does not read.");
    }
    {
        Bytes z = good;
        put16(z, endOffset(z) + 8, 0xFFFF);
        put16(z, endOffset(z) + 10, 0xFFFF);
        ZipLimits wide;
        wide.entryCount = 70000;
        EXPECT_EQ(errorOf(z, wide), "This package uses Zip64 (4 GB or more, or over 65 534 parts), which Parvelle does not read.");
    }
    {
        Bytes z = good;
        put16(z, endOffset(z) + 8, 1);
        EXPECT_EQ(errorOf(z), "This package is split across multiple disks, so parts of it are missing.");
    }
    // The search only accepts a signature with 22 bytes after it, so the fields
    // of the end record always lie inside the bytes.
}

TEST(ZipReader, EntryCountLimitIsCheckedFirst) {
    Bytes z(22, 0);
    put32(z, 0, 0x06054B50);
    put16(z, 8, 4097);
    put16(z, 10, 4097);
    put32(z, 16, 12345678);  // nothing is there: the count is refused before any entry is read
    EXPECT_EQ(errorOf(z), "This package expands too far to process: it declares 4097 parts, more than the 4096 allowed.");
    put16(z, 8, 4096);
    put16(z, 10, 4096);
    EXPECT_EQ(errorOf(z), "This package is damaged: central directory entry 0 is missing or malformed.");
}

TEST(ZipReader, CentralDirectoryChecks) {
    const Bytes good = twoEntryPackage();
    const std::size_t cd = centralOffset(good);
    const std::size_t second = cd + 46 + std::strlen("word/document.xml");
    {
        Bytes z = good;
        put32(z, second, 0x12345678);
        EXPECT_EQ(errorOf(z), "This package is damaged: central directory entry 1 is missing or malformed.");
    }
    {
        // Cut the package inside the second record and move a fresh end record after it.
        Bytes z(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(second + 20));
        Bytes end(good.end() - 22, good.end());
        z.insert(z.end(), end.begin(), end.end());
        EXPECT_EQ(errorOf(z), "This package is damaged: central directory entry 1 runs past the end.");
    }
    {
        Bytes z = good;
        put16(z, cd + 8, 1);
        put16(z, cd + 10, 99);  // encryption wins over an unsupported method
        EXPECT_EQ(errorOf(z), "This package is encrypted, so its text cannot be read or cleaned.");
    }
    {
        Bytes z = good;
        put16(z, cd + 10, 12);
        EXPECT_EQ(errorOf(z), "The part word/document.xml uses compression method 12; Parvelle reads only stored (0) and deflate (8).");
    }
    for (std::size_t field : {20u, 24u, 42u}) {
        Bytes z = good;
        put32(z, cd + field, 0xFFFFFFFF);
        EXPECT_EQ(errorOf(z), "This package uses Zip64 (4 GB or more, or over 65 534 parts), which Parvelle does not read.");
    }
    {
        Bytes z = good;
        z[cd + 46] = 0xC3;
        z[cd + 47] = 0x28;
        EXPECT_EQ(errorOf(z), "This package has a part name that is not UTF-8 (c3 28 72 64 2f 64 6f 63 75 6d 65 6e 74 2e 78 6d); Parvelle reads only UTF-8 part names.");
    }
    {
        Bytes z = good;
        put32(z, cd + 42, 7);
        EXPECT_EQ(errorOf(z), "This package is damaged: the local header for word/document.xml is missing or malformed.");
    }
    // A size that lies either way is refused with the data's true size.
    for (const auto& [size, sentence] : std::vector<std::pair<std::uint32_t, std::string>>{
             {14, "This package is damaged: the part word/document.xml is 13 bytes but the directory says 14."},
             {12, "This package is damaged: the part word/document.xml is 13 bytes but the directory says 12."},
             {0, "This package is damaged: the part word/document.xml is 13 bytes but the directory says 0."}}) {
        Bytes z = good;
        put32(z, cd + 24, size);
        EXPECT_EQ(errorOf(z), sentence);
    }
    {
        Bytes z = good;
        put32(z, cd + 20, 0x00FFFFFF);
        EXPECT_EQ(errorOf(z), "This package is damaged: the part word/document.xml runs past the end of the package.");
    }
}

TEST(ZipReader, LocalHeaderTruncated) {
    // A central record pointing at a local signature in the last bytes of the file.
    Bytes z = writeZip({entry("x", "abc", ZipCompression::stored)});
    const std::size_t cd = centralOffset(z);
    Bytes tail = {0x50, 0x4B, 0x03, 0x04};
    const std::size_t at = z.size();
    z.insert(z.end(), tail.begin(), tail.end());
    put32(z, cd + 42, static_cast<std::uint32_t>(at));
    // Move the end record to the very end again.
    Bytes end(z.begin() + static_cast<std::ptrdiff_t>(at - 22), z.begin() + static_cast<std::ptrdiff_t>(at));
    z.insert(z.end(), end.begin(), end.end());
    EXPECT_EQ(errorOf(z), "This package is damaged: the local header for x is truncated.");
}

TEST(ZipReader, DuplicatesUnderCanonicalEquivalence) {
    std::vector<ZipEntry> entries = {entry("\xC3\xA9", "1"), entry("e\xCC\x81", "2")};
    try {
        writeZip(entries);
        FAIL();
    } catch (const ZipError& e) {
        EXPECT_EQ(e, ZipError::duplicateEntry("e\xCC\x81"));
    }
    // Craft the same in a package by renaming an entry in place.
    Bytes z = writeZip({entry("ab", "1"), entry("ac", "2")});
    const std::size_t cd = centralOffset(z);
    z[cd + 46 + 2 + 46 + 1] = 'b';
    EXPECT_EQ(errorOf(z), "This package contains ab twice, so there is no single version of it to clean.");
}

TEST(ZipReader, BudgetForStoredAndDeflate) {
    const std::string data(1000, 'a');
    const Bytes stored = writeZip({entry("s", data, ZipCompression::stored)});
    ZipLimits exact;
    exact.totalUncompressedBytes = 1000;
    EXPECT_EQ(readBoth(stored, exact).at(0).data.size(), 1000u);
    exact.totalUncompressedBytes = 999;
    EXPECT_EQ(errorOf(stored, exact), "This package expands too far to process: the part s exceeds the remaining budget.");

    // A small bomb: a megabyte of zeros compresses to about a kilobyte.
    const Bytes bomb = writeZip({entry("a", "x"), entry("bomb", std::string(1 << 20, '\0'))});
    ZipLimits small;
    small.totalUncompressedBytes = 1 << 20;  // one byte short after "a"
    EXPECT_EQ(errorOf(bomb, small), "This package expands too far to process: the part bomb inflates past the remaining budget.");
    small.totalUncompressedBytes += 1;
    EXPECT_EQ(readBoth(bomb, small).size(), 2u);
}

TEST(ZipReader, EmptyDeflatePayloadAndSizes) {
    Bytes z = writeZip({entry("e", "", ZipCompression::stored)});
    const std::size_t cd = centralOffset(z);
    put16(z, cd + 10, 8);  // deflate with zero compressed bytes
    EXPECT_TRUE(readBoth(z, {}).at(0).data.empty());
    put32(z, cd + 24, 5);
    EXPECT_EQ(errorOf(z), "This package is damaged: the part e is 0 bytes but the directory says 5.");
}

TEST(ZipReader, EntriesKeepNoRoomPastTheirData) {
    // Thousands of empty deflate entries: each entry's data holds no room of its own.
    std::vector<ZipEntry> empties;
    for (int i = 0; i < 4096; ++i) empties.push_back(entry("e" + std::to_string(i), ""));
    const Bytes many = writeZip(empties);
    const auto entries = readZip(many, {});
    ASSERT_EQ(entries.size(), 4096u);
    for (const auto& e : entries) {
        ASSERT_TRUE(e.data.empty());
        ASSERT_LT(e.data.capacity(), 4096u) << e.name;
    }
    // A part that inflates past the size its directory gives is refused with its
    // true size; past the budget, as too large.
    Bytes bomb = writeZip({entry("bomb", std::string(1 << 20, '\0'))});
    put32(bomb, centralOffset(bomb) + 24, 10);
    EXPECT_EQ(errorOf(bomb), "This package is damaged: the part bomb is 1048576 bytes but the directory says 10.");
    ZipLimits small;
    small.totalUncompressedBytes = 1000;
    EXPECT_EQ(errorOf(bomb, small), "This package expands too far to process: the part bomb inflates past the remaining budget.");
}

TEST(ZipReader, SentencesShowControlCharactersInNamesEscaped) {
    Bytes z = writeZip({entry(std::string("a\0b\x1B\u0085\u00E9\x7F", 9), "x")});
    put16(z, centralOffset(z) + 10, 12);  // a method the reader refuses, naming the part
    EXPECT_EQ(errorOf(z), "The part a\\u0000b\\u001B\\u0085\u00E9\\u007F uses compression method 12; Parvelle reads only "
                          "stored (0) and deflate (8).");
    // The error keeps the name as the package gives it.
    try {
        readZip(z, {});
        FAIL();
    } catch (const ZipError& e) {
        EXPECT_EQ(e.text(), std::string("a\0b\x1B\u0085\u00E9\x7F", 9));
    }
}

TEST(ZipReader, BadPayloadAndIgnoredLocalFields) {
    Bytes z = writeZip({entry("p", std::string(300, 'q'))});
    // Wrong CRC and wrong local method/sizes are ignored: the central directory rules.
    put32(z, 14, 0xDEADBEEF);
    put16(z, 8, 0);
    put32(z, 18, 1);
    put32(z, 22, 1);
    EXPECT_EQ(readBoth(z, {}).at(0).data, bytesOf(std::string(300, 'q')));
    // Garbage as the deflate stream.
    const std::size_t start = 30 + 1;
    for (std::size_t i = start; i < start + 4; ++i) z[i] = 0xFF;
    EXPECT_EQ(errorOf(z), "The part p could not be decompressed: the compressed data is truncated or not valid DEFLATE.");
}

TEST(ZipReader, NothingIsReturnedWhenALaterEntryFails) {
    Bytes z = twoEntryPackage();
    const std::size_t cd = centralOffset(z);
    const std::size_t second = cd + 46 + std::strlen("word/document.xml");
    put16(z, second + 10, 9);
    EXPECT_THROW(readBoth(z, {}), ZipError);
}

// Of several damaged entries, the first in directory order is the one reported,
// whether its damage lies in its data or in its record, and however many threads
// read the entries after it.
TEST(ZipReader, FirstDamageInDirectoryOrderWins) {
    std::vector<ZipEntry> entries;
    for (int i = 0; i < 8; ++i) entries.push_back(entry("part" + std::to_string(i), std::string(400 + i, 'a' + i)));
    const Bytes good = writeZip(entries);
    // Local offsets and record offsets of each entry.
    std::vector<std::size_t> local, record;
    for (std::size_t at = centralOffset(good), i = 0; i < entries.size(); ++i) {
        record.push_back(at);
        local.push_back(get32(good, at + 42));
        at += 46 + get16(good, at + 28);
    }
    const auto garble = [&](Bytes& z, std::size_t i) {
        for (std::size_t k = 0; k < 4; ++k) z[local[i] + 30 + 5 + k] = 0xFF;
    };
    {
        Bytes z = good;
        garble(z, 5);
        garble(z, 2);
        put16(z, record[6] + 10, 12);
        EXPECT_EQ(errorOf(z), "The part part2 could not be decompressed: the compressed data is truncated or not valid DEFLATE.");
    }
    {
        Bytes z = good;
        garble(z, 6);
        put16(z, record[4] + 10, 12);
        EXPECT_EQ(errorOf(z), "The part part4 uses compression method 12; Parvelle reads only stored (0) and deflate (8).");
    }
}

// An exception from the work on an entry is thrown in that entry's turn: the
// entries before it are all delivered, none after it.
TEST(ZipReader, ParallelWorkFailsInItsEntrysTurn) {
    std::vector<ZipEntry> entries;
    for (int i = 0; i < 12; ++i) entries.push_back(entry("part" + std::to_string(i), std::string(100, 'x')));
    const Bytes z = writeZip(entries);
    std::vector<std::string> delivered;
    EXPECT_THROW(readZipEachInParallel<std::string>(
                     z, {}, ZipThreads{6, 1},
                     [](const ZipEntryView& e) {
                         if (e.name == "part7" || e.name == "part9") throw std::runtime_error(std::string(e.name));
                         return std::string(e.name);
                     },
                     [&](std::string& name) { delivered.push_back(name); }),
                 std::runtime_error);
    EXPECT_EQ(delivered, (std::vector<std::string>{"part0", "part1", "part2", "part3", "part4", "part5", "part6"}));
}

TEST(ZipWriter, LayoutAndFlags) {
    const Bytes z = writeZip({entry("word/document.xml", "abc", ZipCompression::stored), entry("\xC3\xA9", "d", ZipCompression::stored)});
    EXPECT_EQ(get32(z, 0), 0x04034B50u);
    EXPECT_EQ(get16(z, 4), 20);
    EXPECT_EQ(get16(z, 6), 0);  // ASCII name
    EXPECT_EQ(get16(z, 8), 0);
    EXPECT_EQ(get32(z, 14), CRC32::checksum(bytesOf("abc")));
    EXPECT_EQ(get32(z, 18), 3u);
    EXPECT_EQ(get32(z, 22), 3u);
    const std::size_t second = 30 + 17 + 3;
    EXPECT_EQ(get16(z, second + 6), 0x0800);
    const std::size_t cd = centralOffset(z);
    EXPECT_EQ(get16(z, cd + 4), 0x0314);
    EXPECT_EQ(get32(z, cd + 38), 0x81A40000u);
    EXPECT_EQ(get16(z, endOffset(z) + 8), 2);
    EXPECT_EQ(get32(z, endOffset(z) + 12), endOffset(z) - cd);
}

TEST(ZipWriter, Limits) {
    std::vector<ZipEntry> many(65535, entry("", "", ZipCompression::stored));
    EXPECT_THROW(
        {
            try {
                writeZip(many);
            } catch (const ZipError& e) {
                EXPECT_EQ(e.kind(), ZipError::Kind::zip64Unsupported);
                throw;
            }
        },
        ZipError);
    EXPECT_NO_THROW(writeZip({entry(std::string(65535, 'n'), "", ZipCompression::stored)}));
    try {
        writeZip({entry(std::string(65536, 'n'), "", ZipCompression::stored)});
        FAIL();
    } catch (const ZipError& e) {
        EXPECT_EQ(e.kind(), ZipError::Kind::zip64Unsupported);
    }
}

TEST(ZipWriter, ManyEntriesRoundTrip) {
    std::vector<ZipEntry> many;
    for (int i = 0; i < 4096; ++i) {
        std::string name = "n";
        name += std::to_string(i);
        many.push_back(entry(name, std::to_string(i), ZipCompression::stored));
    }
    EXPECT_EQ(readBoth(writeZip(many), {}), many);
}

TEST(Deflate, LimitsAndErrors) {
    const Bytes data = bytesOf(std::string(100000, 'z') + "end");
    const Bytes packed = deflateRaw(data);
    EXPECT_EQ(inflated(packed, static_cast<std::int64_t>(data.size())), data);
    try {
        inflated(packed, static_cast<std::int64_t>(data.size()) - 1);
        FAIL();
    } catch (const DeflateError& e) {
        EXPECT_EQ(e, DeflateError::expandsPastLimit(static_cast<std::int64_t>(data.size()) - 1));
        EXPECT_EQ(e.description(), "the compressed data expands past the 100002-byte limit");
    }
    EXPECT_TRUE(inflated({}, 0).empty());
    const Bytes cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
    EXPECT_THROW(inflated(cut, 1 << 20), DeflateError);
    try {
        inflated(bytesOf("\xFF\xFF\xFF\xFF not deflate"), 1 << 20);
        FAIL();
    } catch (const DeflateError& e) {
        EXPECT_EQ(e.description(), "the compressed data is truncated or not valid DEFLATE");
    }
    Bytes trailing = packed;
    trailing.push_back(0x42);
    EXPECT_EQ(inflated(trailing, 1 << 20), data);
    EXPECT_EQ(DeflateError::codecUnavailable().description(), "the system DEFLATE codec could not be started");
}

// The output buffer grows from the size hint: any hint, right or wrong, gives the
// same bytes, and the limit holds to the byte whatever room was set aside.
TEST(Deflate, SizeHintNeverChangesTheResult) {
    Bytes data;
    std::uint32_t x = 12345;
    for (int i = 0; i < 700000; ++i) {
        x = x * 1103515245u + 12345u;
        data.push_back(static_cast<std::uint8_t>('a' + (x >> 16) % 7));  // packs, but not to nothing
    }
    const Bytes packed = deflateRaw(data);
    ASSERT_LT(packed.size(), data.size());
    const auto n = static_cast<std::int64_t>(data.size());
    for (const std::int64_t hint : {std::int64_t{0}, std::int64_t{1}, n - 1, n, n + 1, 3 * n}) {
        SCOPED_TRACE(hint);
        EXPECT_EQ(inflated(packed, n, hint), data);
        EXPECT_EQ(inflated(packed, 4 * n, hint), data);
        EXPECT_THROW(inflated(packed, n - 1, hint), DeflateError);
        EXPECT_THROW(inflated(packed, 65536, hint), DeflateError);
    }
    // Every level reads back the same; a higher one never packs larger here.
    std::size_t previous = data.size();
    for (const int level : {1, 3, 6, 9}) {
        SCOPED_TRACE(level);
        const Bytes atLevel = deflateRaw(data, level);
        EXPECT_EQ(inflated(atLevel, n), data);
        EXPECT_LE(atLevel.size(), previous);
        previous = atLevel.size();
    }
    // Data that does not pack still round-trips (the compressor's buffer outgrows its first guess).
    Bytes noise;
    for (int i = 0; i < 300000; ++i) {
        x = x * 1103515245u + 12345u;
        noise.push_back(static_cast<std::uint8_t>(x >> 23));
    }
    const Bytes packedNoise = deflateRaw(noise);
    EXPECT_GT(packedNoise.size(), noise.size() / 2);
    EXPECT_EQ(inflated(packedNoise, static_cast<std::int64_t>(noise.size())), noise);
}

// Data handed to the stream in pieces of any size packs to what inflates back to
// the whole, with the CRC-32 and length of the whole.
TEST(Deflate, StreamInPieces) {
    Bytes data;
    std::uint32_t x = 99;
    for (int i = 0; i < 900000; ++i) {
        x = x * 1103515245u + 12345u;
        data.push_back(static_cast<std::uint8_t>('a' + (x >> 16) % 11));
    }
    for (const std::size_t piece : {std::size_t{1}, std::size_t{777}, std::size_t{262144}, std::size_t{400000}, data.size()}) {
        SCOPED_TRACE(piece);
        DeflateStream stream(piece == 1 ? 1 : defaultCompressionLevel);
        const std::size_t whole = piece == 1 ? 5000 : data.size();  // byte by byte: a short stretch
        for (std::size_t at = 0; at < whole; at += piece)
            stream.write(std::span<const std::uint8_t>(data).subspan(at, std::min(piece, whole - at)));
        const Bytes packed = stream.finish();
        const Bytes expected(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(whole));
        EXPECT_EQ(inflated(packed, static_cast<std::int64_t>(whole)), expected);
        EXPECT_EQ(stream.crc(), CRC32::checksum(expected));
        EXPECT_EQ(stream.size(), whole);
    }
    DeflateStream empty;
    EXPECT_TRUE(inflated(empty.finish(), 10).empty());
    EXPECT_EQ(empty.crc(), 0u);
    EXPECT_EQ(empty.size(), 0u);
}

// Packed in blocks, data of any length in pieces of any size inflates back to the
// whole, with the CRC-32 and length of the whole, after what the sink held; data
// that fits in one block packs to the very bytes deflateRaw gives.
TEST(Deflate, StreamInBlocks) {
    constexpr std::size_t block = std::size_t{1} << 20;
    Bytes data;
    std::uint32_t x = 4242;
    while (data.size() < 3 * block + 12345) {
        x = x * 1103515245u + 12345u;
        // Words repeated from far back: matches that reach into the block before.
        const std::string word = "w" + std::to_string((x >> 8) % 5000) + (x % 3 ? " " : "\n");
        data.insert(data.end(), word.begin(), word.end());
    }
    for (const std::size_t length : {std::size_t{0}, std::size_t{1000}, block, block + 1, 2 * block + 7, data.size()}) {
        for (const std::size_t piece : {std::size_t{65536}, std::size_t{1000003}}) {
            SCOPED_TRACE(std::to_string(length) + " in pieces of " + std::to_string(piece));
            const Bytes expected(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length));
            Bytes sink = {0xAB, 0xCD};
            DeflateStream stream(sink, defaultCompressionLevel, DeflatePacking::blocks);
            for (std::size_t at = 0; at < length; at += piece)
                stream.write(std::span<const std::uint8_t>(expected).subspan(at, std::min(piece, length - at)));
            stream.finish();
            ASSERT_GE(sink.size(), 2u);
            EXPECT_EQ(sink[0], 0xAB);
            EXPECT_EQ(sink[1], 0xCD);
            const Bytes packed(sink.begin() + 2, sink.end());
            EXPECT_EQ(inflated(packed, static_cast<std::int64_t>(length)), expected);
            EXPECT_EQ(stream.crc(), CRC32::checksum(expected));
            EXPECT_EQ(stream.size(), length);
            EXPECT_EQ(stream.packedSize(), packed.size());
            if (length <= block) EXPECT_EQ(packed, deflateRaw(expected));
            else EXPECT_LT(packed.size(), length / 2);
        }
    }
}

TEST(Crc32, StandardValues) {
    EXPECT_EQ(CRC32::checksum({}), 0u);
    EXPECT_EQ(CRC32::checksum(bytesOf("123456789")), 0xCBF43926u);
    // The table gives the same value as the checksum.
    const Bytes text = bytesOf("The quick brown fox jumps over the lazy dog");
    std::uint32_t v = 0xFFFFFFFF;
    for (auto b : text) v = CRC32::table()[(v ^ b) & 0xFF] ^ (v >> 8);
    EXPECT_EQ(~v, CRC32::checksum(text));
    EXPECT_EQ(CRC32::checksum(text), 0x414FA339u);
}
