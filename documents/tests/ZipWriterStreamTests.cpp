// Packing straight into the package: a stream that writes onto the end of a
// caller's buffer, and the writer's streamed entries. Held to the plain forms
// they replace (deflateRaw of the whole, writeZip of whole entries).

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "documents/Deflate.h"
#include "documents/Zip.h"

using namespace ParvelleDocuments;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Text that packs, but not to nothing, with stretches of noise.
Bytes sampleData(std::mt19937& rng, std::size_t n) {
    Bytes data;
    data.reserve(n);
    while (data.size() < n) {
        if (rng() % 8 == 0) {
            for (int k = 0; k < 200 && data.size() < n; ++k) data.push_back(static_cast<std::uint8_t>(rng()));
        } else {
            const std::string word = "<w:t>" + std::to_string(rng() % 5000) + "</w:t>";
            for (char c : word)
                if (data.size() < n) data.push_back(static_cast<std::uint8_t>(c));
        }
    }
    return data;
}

// Hands the data over in random pieces: tiny, around the sizes at which the stream
// gathers or feeds the codec directly, and long.
void writeInPieces(DeflateStream& stream, const Bytes& data, std::mt19937& rng) {
    static const std::size_t sizes[] = {0, 1, 7, 300, 16383, 16384, 16385, 100000, 262143, 262144, 262145, 700000};
    std::size_t at = 0;
    while (at < data.size()) {
        const std::size_t want = sizes[rng() % std::size(sizes)];
        const std::size_t n = std::min(want, data.size() - at);
        stream.write(std::span<const std::uint8_t>(data).subspan(at, n));
        at += n;
    }
}

ZipEntry entry(std::string name, Bytes data, ZipCompression c = ZipCompression::deflate) {
    return ZipEntry{std::move(name), std::move(data), c, 0x6000, 0x5A21, 0x81A40000};
}

}  // namespace

// However the data is cut up, the stream packs exactly what deflateRaw packs of
// the whole, into its own buffer or after what a caller's buffer held.
TEST(DeflateStreamInto, PacksWhatDeflateRawPacksOfTheWhole) {
    std::mt19937 rng(21);
    for (int round = 0; round < 24; ++round) {
        const std::size_t n = round < 4 ? static_cast<std::size_t>(round) : rng() % 1500000;
        const Bytes data = sampleData(rng, n);
        const int level = 1 + static_cast<int>(rng() % 9);
        SCOPED_TRACE(std::to_string(n) + " bytes at level " + std::to_string(level));
        const Bytes expected = deflateRaw(data, level);

        DeflateStream own(level);
        writeInPieces(own, data, rng);
        EXPECT_EQ(own.finish(), expected);
        EXPECT_EQ(own.packedSize(), expected.size());

        Bytes sink = {1, 2, 3};
        if (rng() % 2) sink.reserve(rng() % 400000);  // with or without room to spare
        DeflateStream into(sink, level);
        writeInPieces(into, data, rng);
        EXPECT_TRUE(into.finish().empty());
        ASSERT_EQ(sink.size(), 3 + expected.size());
        EXPECT_EQ(Bytes(sink.begin(), sink.begin() + 3), (Bytes{1, 2, 3}));
        EXPECT_EQ(Bytes(sink.begin() + 3, sink.end()), expected);
        EXPECT_EQ(into.packedSize(), expected.size());
        EXPECT_EQ(into.crc(), CRC32::checksum(data));
        EXPECT_EQ(into.size(), data.size());
        if (HasFailure()) break;
    }
}

TEST(Crc32, UpdateContinuesAChecksum) {
    std::mt19937 rng(5);
    const Bytes data = sampleData(rng, 100000);
    for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, data.size() - 1, data.size()}) {
        const std::span<const std::uint8_t> all(data);
        EXPECT_EQ(CRC32::update(CRC32::checksum(all.first(cut)), all.subspan(cut)), CRC32::checksum(all));
    }
    EXPECT_EQ(CRC32::update(0, {}), 0u);
}

// A streamed entry makes the same package as the same entry added whole, in any
// mix with stored, deflated and packed entries.
TEST(ZipWriterStreamed, SamePackageAsWholeEntries) {
    std::mt19937 rng(33);
    for (int round = 0; round < 12; ++round) {
        std::vector<ZipEntry> entries;
        const int count = 1 + static_cast<int>(rng() % 6);
        for (int i = 0; i < count; ++i) {
            const auto c = rng() % 4 == 0 ? ZipCompression::stored : ZipCompression::deflate;
            entries.push_back(entry(i % 2 ? "word/p\xC3\xA9" + std::to_string(i) + ".xml" : "part" + std::to_string(i),
                                    sampleData(rng, rng() % 3 == 0 ? rng() % 50 : rng() % 700000), c));
        }
        const Bytes expected = writeZip(entries);
        ZipWriter writer;
        if (rng() % 2) writer.reserve(expected.size() / 2);
        for (const ZipEntry& e : entries) {
            if (e.compression == ZipCompression::stored) {
                writer.add(e);
            } else if (rng() % 3 == 0) {
                DeflateStream packer;
                packer.write(e.data);
                Bytes packed = packer.finish();
                writer.addPacked(e, std::move(packed), packer.crc(), packer.size());
            } else {
                ZipEntry named = e;  // the streamed entry's own data is not read
                named.data.clear();
                writer.addStreamed(named, [&](DeflateStream& stream) { writeInPieces(stream, e.data, rng); });
            }
        }
        const Bytes written = writer.finish();
        ASSERT_EQ(written, expected);
        EXPECT_EQ(readZip(written, {}), entries);
    }
}

// A streamed entry that fails leaves the package as it was; a name that cannot be
// added is refused before anything is written.
TEST(ZipWriterStreamed, FailuresLeaveThePackageAsItWas) {
    std::mt19937 rng(2);
    const ZipEntry first = entry("a.xml", sampleData(rng, 5000));
    const ZipEntry second = entry("b.xml", sampleData(rng, 300000));
    const Bytes expected = writeZip({first, second});

    ZipWriter writer;
    writer.add(first);
    EXPECT_THROW(writer.addStreamed(entry("c.xml", {}),
                                    [&](DeflateStream& s) {
                                        s.write(second.data);
                                        throw std::runtime_error("the data could not be made");
                                    }),
                 std::runtime_error);
    bool ran = false;
    try {
        writer.addStreamed(entry("A.xml", {}), [&](DeflateStream&) { ran = true; });  // a new name
        writer.addStreamed(entry("a.xml", {}), [&](DeflateStream&) { ran = true; });
        FAIL();
    } catch (const ZipError& e) {
        EXPECT_EQ(e.kind(), ZipError::Kind::duplicateEntry);
    }
    EXPECT_TRUE(ran);
    ran = false;
    try {
        writer.addStreamed(entry(std::string(65536, 'n'), {}), [&](DeflateStream&) { ran = true; });
        FAIL();
    } catch (const ZipError& e) {
        EXPECT_EQ(e.kind(), ZipError::Kind::zip64Unsupported);
    }
    EXPECT_FALSE(ran);
    writer.addStreamed(second, [&](DeflateStream& s) { s.write(second.data); });
    const Bytes written = writer.finish();
    const auto entries = readZip(written, {});
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], first);
    EXPECT_EQ(entries[1].name, "A.xml");
    EXPECT_TRUE(entries[1].data.empty());
    EXPECT_EQ(entries[2], second);
}
