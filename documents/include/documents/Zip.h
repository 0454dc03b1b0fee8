#pragma once
// The ZIP container of a .docx package: one disk, stored and deflate entries,
// UTF-8 part names, no Zip64, no encryption. Every limit is checked before the
// data it guards is decompressed. Entry names are data, never file paths.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "documents/Deflate.h"

namespace ParvelleDocuments {

enum class ZipCompression { stored, deflate };

std::string_view rawValue(ZipCompression c);
std::optional<ZipCompression> zipCompressionFromRaw(std::string_view raw);

struct ZipEntry {
    std::string name;
    std::vector<std::uint8_t> data;
    ZipCompression compression = ZipCompression::deflate;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    std::uint32_t externalAttr = 0;

    // Stamps of an entry the system creates itself: 00:00:00, 1 January 1980, mode 0600.
    static constexpr std::uint16_t dosEpochTime = 0x0000;
    static constexpr std::uint16_t dosEpochDate = 0x0021;
    static constexpr std::uint32_t defaultExternalAttr = 0x01800000;

    ZipEntry replacingData(std::vector<std::uint8_t> newData) const;

    // Names compare under canonical equivalence, everything else exactly.
    friend bool operator==(const ZipEntry& a, const ZipEntry& b);
};

// An entry as readZipEachView hands it over: its data is a view of the package's
// bytes (a stored entry) or of a buffer the reader writes the next entry into,
// valid only until the handler returns.
struct ZipEntryView {
    std::string_view name;
    std::span<const std::uint8_t> data;
    ZipCompression compression = ZipCompression::deflate;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    std::uint32_t externalAttr = 0;
    // The bytes the package holds the data in (as read; 0 for an entry to write).
    std::uint64_t packedSize = 0;

    // The entry with a copy of the data, to keep.
    ZipEntry toEntry() const;
};

// True when the two names are equal under Unicode canonical equivalence.
bool sameEntryName(std::string_view a, std::string_view b);
// The NFC form of a name: canonically equivalent names share it.
std::string canonicalEntryName(std::string_view name);

struct ZipLimits {
    std::int64_t totalUncompressedBytes = 134217728;  // 128 MiB over all entries
    std::int64_t entryCount = 4096;

    static ZipLimits default_() { return {}; }
    friend bool operator==(const ZipLimits&, const ZipLimits&) = default;
};

class ZipError : public std::exception {
public:
    enum class Kind {
        notAnArchive,
        unsupportedMethod,
        duplicateEntry,
        partNameNotUTF8,
        malformed,
        expandsPastLimit,
        badPayload,
        zip64Unsupported,
        encryptedUnsupported,
        multiDiskUnsupported,
    };

    static ZipError notAnArchive(std::string why) { return ZipError(Kind::notAnArchive, std::move(why)); }
    static ZipError unsupportedMethod(std::uint16_t method, std::string entry);
    static ZipError duplicateEntry(std::string name) { return ZipError(Kind::duplicateEntry, std::move(name)); }
    static ZipError partNameNotUTF8(std::string hex) { return ZipError(Kind::partNameNotUTF8, std::move(hex)); }
    static ZipError malformed(std::string where) { return ZipError(Kind::malformed, std::move(where)); }
    static ZipError expandsPastLimit(std::string which) { return ZipError(Kind::expandsPastLimit, std::move(which)); }
    static ZipError badPayload(std::string entry, DeflateError reason);
    static ZipError zip64Unsupported() { return ZipError(Kind::zip64Unsupported, {}); }
    static ZipError encryptedUnsupported() { return ZipError(Kind::encryptedUnsupported, {}); }
    static ZipError multiDiskUnsupported() { return ZipError(Kind::multiDiskUnsupported, {}); }

    Kind kind() const { return kind_; }
    // The string payload: the reason, the name, the hex bytes or the entry.
    const std::string& text() const { return text_; }
    std::uint16_t method() const { return method_; }
    const std::optional<DeflateError>& reason() const { return reason_; }

    // The sentence shown to the user.
    std::string description() const;
    const char* what() const noexcept override { return message_.c_str(); }

    friend bool operator==(const ZipError& a, const ZipError& b) {
        return a.kind_ == b.kind_ && a.text_ == b.text_ && a.method_ == b.method_ && a.reason_ == b.reason_;
    }

private:
    ZipError(Kind kind, std::string text);
    Kind kind_;
    std::string text_;
    std::uint16_t method_ = 0;
    std::optional<DeflateError> reason_;
    std::string message_;
};

// The package's entries in central-directory order. Throws only ZipError.
std::vector<ZipEntry> readZip(std::span<const std::uint8_t> bytes, const ZipLimits& limits);

// The same entries handed over one at a time, each as soon as it is read and
// checked, so that a caller can be done with one before the next is inflated.
// Fails where readZip fails, with the same error, after the entries before it.
void readZipEach(std::span<const std::uint8_t> bytes, const ZipLimits& limits,
                 const std::function<void(ZipEntry&&)>& onEntry);

// The same entries as views, each inflated into memory the entry before used:
// for a caller that is done with each entry before the next is read, so that
// every part is written into pages already in use and none is copied.
// Fails where readZipEach fails, with the same error, after the same entries.
void readZipEachView(std::span<const std::uint8_t> bytes, const ZipLimits& limits,
                     const std::function<void(const ZipEntryView&)>& onEntry);

// How many threads a parallel read may use: at most `maximum`, one per entry,
// and one per `bytesPerThread` of data the directory declares (so a small
// package is read on the calling thread alone).
struct ZipThreads {
    unsigned maximum = 1;
    std::int64_t bytesPerThread = 1 << 20;
    // As many as the machine runs at once (at least one).
    static ZipThreads machine();
};

namespace detail {
// readZipEachInParallel, with its results kept by the caller: `begin(count)` once
// the directory is read, `work(index, entry)` on the threads, `deliver(index)`.
void readZipInParallel(std::span<const std::uint8_t> bytes, const ZipLimits& limits, const ZipThreads& threads,
                       const std::function<void(std::size_t)>& begin,
                       const std::function<void(std::size_t, const ZipEntryView&)>& work,
                       const std::function<void(std::size_t)>& deliver);
}  // namespace detail

// The entries of readZipEachView, worked on several at a time: `work(entry)` runs
// for each entry on one of the threads (the view valid only during the call),
// and `deliver(result)` on the calling thread, in directory order, each as soon
// as its entry and every entry before it are done. Fails where readZipEachView
// fails, with the same error, after delivering the same entries; an exception
// from `work` is thrown in its entry's turn. Entries after one that fails may
// have been worked on; their results are dropped.
template <class Result>
void readZipEachInParallel(std::span<const std::uint8_t> bytes, const ZipLimits& limits, const ZipThreads& threads,
                           const std::function<Result(const ZipEntryView&)>& work,
                           const std::function<void(Result&)>& deliver) {
    std::vector<std::optional<Result>> results;
    detail::readZipInParallel(
        bytes, limits, threads, [&](std::size_t count) { results.resize(count); },
        [&](std::size_t index, const ZipEntryView& entry) { results[index].emplace(work(entry)); },
        [&](std::size_t index) {
            deliver(*results[index]);
            results[index].reset();
        });
}

// The package bytes for the entries, in order. Throws ZipError
// (zip64Unsupported, duplicateEntry) and passes DeflateError through.
// Deflate entries are packed at `level` (see deflateRaw).
std::vector<std::uint8_t> writeZip(const std::vector<ZipEntry>& entries, int level = defaultCompressionLevel);

// The same package written one entry at a time, so that a caller can release
// each entry's data once it is packed. Throws what writeZip throws, as each
// entry comes (zip64Unsupported, duplicateEntry) or at the end (the size).
class ZipWriter {
public:
    explicit ZipWriter(int level = defaultCompressionLevel) : level_(level) {}
    // Room for a package of about this many bytes, so that it is not copied as it grows.
    void reserve(std::size_t bytes);
    void add(const ZipEntry& entry);
    void add(const ZipEntryView& entry);
    // An entry whose data was deflated already (its own data is not read): the
    // packed bytes, and the CRC-32 and length of the data they hold.
    void addPacked(const ZipEntry& entry, std::vector<std::uint8_t> packed, std::uint32_t crc, std::uint64_t size);
    // A deflated entry whose data `fill` writes (its own data is not read): the
    // stream packs it straight into the package. The name is checked before
    // `fill` runs; when anything throws, the package is left as it was.
    void addStreamed(const ZipEntry& entry, const std::function<void(DeflateStream&)>& fill);
    void addStreamed(const ZipEntryView& entry, const std::function<void(DeflateStream&)>& fill);
    // The entries added and the central directory.
    std::vector<std::uint8_t> finish();

private:
    struct Record {
        std::string name;
        std::uint32_t crc;
        std::uint32_t packedSize;
        std::uint32_t size;
        std::uint32_t offset;
        std::uint32_t externalAttr;
        std::uint16_t flags;
        std::uint16_t method;
        std::uint16_t dosTime;
        std::uint16_t dosDate;
    };
    // Checks the name; its canonical form, recorded once the entry is in.
    std::string admit(const ZipEntryView& entry) const;
    // Writes the local header, whose CRC-32 and sizes are set by finishHeader.
    Record begin(const ZipEntryView& entry, bool deflated);
    void finishHeader(const Record& record);
    void commit(Record record, std::string canonical);
    void addStreamed(const ZipEntryView& entry, std::string canonical, const std::function<void(DeflateStream&)>& fill);
    int level_;
    std::vector<std::uint8_t> out_;
    std::vector<Record> records_;
    std::unordered_set<std::string> seen_;  // canonical names, for the duplicate check
    std::uint64_t directoryBytes_ = 22;
};

}  // namespace ParvelleDocuments
