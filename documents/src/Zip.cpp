/*
 * Reads a ZIP package held whole in memory: the end-of-central-directory record leads to the
 * central directory, whose records lead to each entry's local header and data. readDirectory
 * checks every record first and gives each entry the part of the total uncompressed budget that
 * its predecessors leave, keeping any record failure aside. The readers then take entries in
 * directory order, using stored data where it lies and inflating deflated data. Each size is
 * checked against its record, and the kept failure is rethrown only after the good entries.
 * Failures are ZipError values whose message is a sentence for the user.
 */
#include "documents/Zip.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_set>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "Utf8.h"

namespace ParvelleDocuments {

std::string_view rawValue(ZipCompression c) {
    return c == ZipCompression::stored ? "stored" : "deflate";
}

std::optional<ZipCompression> zipCompressionFromRaw(std::string_view raw) {
    if (raw == "stored") return ZipCompression::stored;
    if (raw == "deflate") return ZipCompression::deflate;
    return std::nullopt;
}

// Names are compared in NFC, so an é written precomposed and one written as e plus a combining
// accent name the same entry. An already normalized name comes back unchanged, as does any name
// ICU fails on.
std::string canonicalEntryName(std::string_view name) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(name);
    const auto src = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    if (nfc->isNormalized(src, status) && U_SUCCESS(status)) return std::string(name);
    status = U_ZERO_ERROR;
    const icu::UnicodeString normalized = nfc->normalize(src, status);
    if (U_FAILURE(status)) return std::string(name);
    std::string out;
    normalized.toUTF8String(out);
    return out;
}

bool sameEntryName(std::string_view a, std::string_view b) {
    // Plain equality is tried first, which skips normalization when the names match byte for byte.
    return a == b || canonicalEntryName(a) == canonicalEntryName(b);
}

ZipEntry ZipEntryView::toEntry() const {
    return ZipEntry{std::string(name), {data.begin(), data.end()}, compression, dosTime, dosDate, externalAttr};
}

ZipEntry ZipEntry::replacingData(std::vector<std::uint8_t> newData) const {
    ZipEntry e = *this;
    e.data = std::move(newData);
    return e;
}

// Names compare by NFC, so entries that differ only in name normalization are equal.
bool operator==(const ZipEntry& a, const ZipEntry& b) {
    return sameEntryName(a.name, b.name) && a.data == b.data && a.compression == b.compression &&
           a.dosTime == b.dosTime && a.dosDate == b.dosDate && a.externalAttr == b.externalAttr;
}

ZipError::ZipError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {
    // The factories that set method_ or reason_ build message_ again afterwards, because
    // description reads those fields.
    message_ = description();
}

ZipError ZipError::unsupportedMethod(std::uint16_t method, std::string entry) {
    ZipError e(Kind::unsupportedMethod, std::move(entry));
    e.method_ = method;
    e.message_ = e.description();
    return e;
}

ZipError ZipError::badPayload(std::string entry, DeflateError reason) {
    ZipError e(Kind::badPayload, std::move(entry));
    e.reason_ = reason;
    e.message_ = e.description();
    return e;
}

std::string ZipError::description() const {
    // Names in the sentences are read from the package: control characters in
    // them are shown escaped.
    const std::string text = detail::escapedControls(text_);
    switch (kind_) {
    case Kind::notAnArchive:
        return "This file is not a ZIP package: " + text + ".";
    case Kind::unsupportedMethod:
        return "The part " + text + " uses compression method " + std::to_string(method_) +
               "; Parvelle reads only stored (0) and deflate (8).";
    case Kind::duplicateEntry:
        return "This package contains " + text + " twice, so there is no single version of it to clean.";
    case Kind::partNameNotUTF8:
        return "This package has a part name that is not UTF-8 (" + text + "); Parvelle reads only UTF-8 part names.";
    case Kind::malformed:
        return "This package is damaged: " + text + ".";
    case Kind::expandsPastLimit:
        return "This package expands too far to process: " + text + ".";
    case Kind::badPayload:
        return "The part " + text + " could not be decompressed: " + (reason_ ? reason_->description() : std::string()) + ".";
    case Kind::zip64Unsupported:
        return "This package uses Zip64 (4 GB or more, or over 65 534 parts), which Parvelle does not read.";
    case Kind::encryptedUnsupported:
        return "This package is encrypted, so its text cannot be read or cleaned.";
    case Kind::multiDiskUnsupported:
        return "This package is split across multiple disks, so parts of it are missing.";
    }
    return {};
}

namespace {

// A read-only view that never reads outside the bytes.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // ZIP integers are little-endian. A read that would pass the end gives nullopt instead of
    // touching memory.
    std::optional<std::uint16_t> u16(std::int64_t at) const {
        if (!inside(at, 2)) return std::nullopt;
        const auto* p = bytes_.data() + at;
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    std::optional<std::uint32_t> u32(std::int64_t at) const {
        if (!inside(at, 4)) return std::nullopt;
        const auto* p = bytes_.data() + at;
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    std::optional<std::span<const std::uint8_t>> slice(std::int64_t at, std::int64_t count) const {
        if (!inside(at, count)) return std::nullopt;
        return bytes_.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(count));
    }

private:
    bool inside(std::int64_t at, std::int64_t count) const {
        // The test is count <= size - at rather than at + count <= size, so a huge count cannot
        // overflow the sum.
        return at >= 0 && count >= 0 && at <= static_cast<std::int64_t>(bytes_.size()) &&
               count <= static_cast<std::int64_t>(bytes_.size()) - at;
    }
    std::span<const std::uint8_t> bytes_;
};

constexpr std::uint32_t endSignature = 0x06054B50;
constexpr std::uint32_t centralSignature = 0x02014B50;
constexpr std::uint32_t localSignature = 0x04034B50;

std::int64_t findEndOfCentralDirectory(const ByteReader& reader, std::int64_t length) {
    if (length < 22) throw ZipError::notAnArchive("it is only " + std::to_string(length) + " bytes long");
    // The end record is 22 bytes plus a comment of at most 65535 bytes, so it is sought backwards
    // from the last place it fits, as far back as that comment allows; the latest signature wins.
    // For example, a 100-byte file is searched from 78 down to 0.
    const std::int64_t lowest = std::max<std::int64_t>(0, length - 22 - 65535);
    for (std::int64_t at = length - 22; at >= lowest; --at) {
        if (reader.u32(at) == endSignature) return at;
    }
    throw ZipError::notAnArchive("it has no end-of-central-directory record");
}

std::string hexOf(std::span<const std::uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Only the first 16 bytes are shown, as lowercase hex pairs separated by spaces.
    const std::size_t n = std::min<std::size_t>(bytes.size(), 16);
    for (std::size_t i = 0; i < n; ++i) {
        if (i) out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xF];
    }
    return out;
}

// The entry's bytes as the package holds them, after its local header.
std::span<const std::uint8_t> localPayload(const ByteReader& reader, std::int64_t offset, std::int64_t compressedSize,
                                           const std::string& name) {
    if (reader.u32(offset) != localSignature)
        throw ZipError::malformed("the local header for " + name + " is missing or malformed");
    // The local header is 30 bytes, and its own name and extra lengths, which may differ from the
    // directory's, decide where the data starts.
    const auto nameLength = reader.u16(offset + 26);
    const auto extraLength = reader.u16(offset + 28);
    if (!nameLength || !extraLength) throw ZipError::malformed("the local header for " + name + " is truncated");
    const std::int64_t start = offset + 30 + *nameLength + *extraLength;
    // The compressed size comes from the central directory; the local header's sizes are not read.
    const auto payload = reader.slice(start, compressedSize);
    if (!payload) throw ZipError::malformed("the part " + name + " runs past the end of the package");
    return *payload;
}

ZipError sizeMismatch(const std::string& name, std::int64_t size, std::int64_t expectedSize) {
    return ZipError::malformed("the part " + name + " is " + std::to_string(size) + " bytes but the directory says " +
                               std::to_string(expectedSize));
}

// The entry's data: `store` takes a stored payload, `inflate` a deflated one
// (with its limit and the size the directory gives); each returns what it made.
// A deflated entry is inflated no further than the size the directory gives:
// past it the entry is damaged, and only its size is learnt, for the error.
template <class Store, class Inflate>
auto readLocalPayload(const ByteReader& reader, std::int64_t offset, std::int64_t compressedSize, ZipCompression compression,
                      const std::string& name, std::int64_t budget, std::int64_t expectedSize, Store&& store,
                      Inflate&& inflate) {
    const auto payload = localPayload(reader, offset, compressedSize, name);
    if (compression == ZipCompression::stored) {
        // Stored data is as large as its payload, so the budget is checked before anything is
        // made.
        if (compressedSize > budget) throw ZipError::expandsPastLimit("the part " + name + " exceeds the remaining budget");
        return store(payload);
    }
    try {
        try {
            // Inflation stops at the smaller of the budget and the declared size.
            return inflate(payload, std::min(budget, expectedSize), expectedSize);
        } catch (const DeflateError& e) {
            // Only an overrun is looked at again. When the declared size was the cap, the entry is
            // longer than its record says, so it is measured up to the budget and reported as a
            // size mismatch rather than a budget error.
            if (e.kind() != DeflateError::Kind::expandsPastLimit || expectedSize >= budget) throw;
            throw sizeMismatch(name, inflatedSize(payload, budget), expectedSize);
        }
    } catch (const DeflateError& e) {
        // Other inflate failures become badPayload with the deflate reason. A size mismatch, being
        // a ZipError, passes through.
        if (e.kind() == DeflateError::Kind::expandsPastLimit)
            throw ZipError::expandsPastLimit("the part " + name + " inflates past the remaining budget");
        throw ZipError::badPayload(name, e);
    }
}

// One entry of the central directory, read and checked, before its data, with
// what is left of the package's budget for it.
struct DirectoryEntry {
    std::string name;
    ZipCompression compression;
    std::uint16_t dosTime;
    std::uint16_t dosDate;
    std::uint32_t externalAttr;
    std::int64_t localOffset;
    std::int64_t compressedSize;
    std::int64_t uncompressedSize;
    // What the total uncompressed limit leaves after the sizes declared by earlier entries, never
    // below zero.
    std::int64_t budget;
};

// The central directory, read and checked entry by entry. A failure in an entry's
// record ends the list there and is kept, to be thrown once the entries before it
// are read: each entry's data is read and checked before the next record is
// looked at, so that is where a walk over the package meets it. An entry's data
// must have the size its record gives, or reading it fails; so while the entries
// before one read as they should, its budget is what their records leave.
struct Directory {
    std::vector<DirectoryEntry> entries;
    std::exception_ptr failure;
};

Directory readDirectory(const ByteReader& reader, std::int64_t length, const ZipLimits& limits) {
    const std::int64_t end = findEndOfCentralDirectory(reader, length);

    // Fields of the end record: this disk at 4, the directory's disk at 6, entries on this disk at
    // 8, entries in all at 10, and the directory's offset at 16.
    const auto disk = reader.u16(end + 4);
    const auto directoryDisk = reader.u16(end + 6);
    const auto onDisk = reader.u16(end + 8);
    const auto total = reader.u16(end + 10);
    const auto directoryOffset = reader.u32(end + 16);
    if (!disk || !directoryDisk || !onDisk || !total || !directoryOffset)
        throw ZipError::malformed("the end-of-central-directory record is truncated");
    // A nonzero disk number, or fewer entries on this disk than in all, marks a split package.
    if (*disk != 0 || *directoryDisk != 0 || *onDisk != *total) throw ZipError::multiDiskUnsupported();
    // All ones in a size, offset or count field is the marker that the real value lives in a Zip64
    // record.
    if (*directoryOffset == 0xFFFFFFFFu) throw ZipError::zip64Unsupported();
    if (*total > limits.entryCount)
        throw ZipError::expandsPastLimit("it declares " + std::to_string(*total) + " parts, more than the " +
                                         std::to_string(limits.entryCount) + " allowed");
    if (*onDisk == 0xFFFF) throw ZipError::zip64Unsupported();

    Directory directory;
    directory.entries.reserve(*total);
    std::int64_t remaining = limits.totalUncompressedBytes;
    std::unordered_set<std::string> seen;
    std::int64_t at = *directoryOffset;
    // Failures in the end record are thrown at once; only failures among the records are kept.
    try {
        for (int i = 0; i < *total; ++i) {
            const std::string index = std::to_string(i);
            if (reader.u32(at) != centralSignature)
                throw ZipError::malformed("central directory entry " + index + " is missing or malformed");
            // Fixed fields of a central record: flags at 8, method at 10, time and date at 12 and
            // 14, sizes at 20 and 24, name, extra and comment lengths at 28 to 32, attributes at
            // 38, and the local offset at 42, with the name starting at 46.
            const auto flags = reader.u16(at + 8);
            const auto method = reader.u16(at + 10);
            const auto time = reader.u16(at + 12);
            const auto date = reader.u16(at + 14);
            const auto compressedSize = reader.u32(at + 20);
            const auto uncompressedSize = reader.u32(at + 24);
            const auto nameLength = reader.u16(at + 28);
            const auto extraLength = reader.u16(at + 30);
            const auto commentLength = reader.u16(at + 32);
            const auto externalAttr = reader.u32(at + 38);
            const auto localOffset = reader.u32(at + 42);
            std::optional<std::span<const std::uint8_t>> nameBytes;
            if (nameLength) nameBytes = reader.slice(at + 46, *nameLength);
            // Any field past the end of the input, the name included, makes the record one
            // malformed error.
            if (!flags || !method || !time || !date || !compressedSize || !uncompressedSize || !nameLength ||
                !extraLength || !commentLength || !externalAttr || !localOffset || !nameBytes)
                throw ZipError::malformed("central directory entry " + index + " runs past the end");
            // Bit 0 of the flags marks an encrypted entry.
            if (*flags & 1) throw ZipError::encryptedUnsupported();
            if (*compressedSize == 0xFFFFFFFFu || *uncompressedSize == 0xFFFFFFFFu || *localOffset == 0xFFFFFFFFu)
                throw ZipError::zip64Unsupported();
            auto name = detail::decodeStrict(*nameBytes);
            // A name that is not strict UTF-8 cannot be shown as text, so its first bytes are
            // shown in hex instead.
            if (!name) throw ZipError::partNameNotUTF8(hexOf(*nameBytes));
            ZipCompression compression;
            if (*method == 0) compression = ZipCompression::stored;
            else if (*method == 8) compression = ZipCompression::deflate;
            else throw ZipError::unsupportedMethod(*method, *name);
            // Duplicates are found on NFC names, so two spellings of one name count as a
            // duplicate.
            if (!seen.insert(canonicalEntryName(*name)).second) throw ZipError::duplicateEntry(*name);

            directory.entries.push_back({std::move(*name), compression, *time, *date, *externalAttr, *localOffset,
                                         *compressedSize, *uncompressedSize, std::max<std::int64_t>(remaining, 0)});
            remaining -= *uncompressedSize;
            // The next record follows this one's name, extra field and comment.
            at += 46 + *nameLength + *extraLength + *commentLength;
        }
    } catch (const ZipError&) {
        // Only a ZipError is kept, and the entries read before it stay in the list.
        directory.failure = std::current_exception();
    }
    return directory;
}

// The entry's data as `read(reader, entry, budget)` gives it (anything with a
// size), checked against the directory.
template <class Read>
auto readEntryData(const ByteReader& reader, const DirectoryEntry& entry, Read&& read) {
    auto data = read(reader, entry, entry.budget);
    // The size must equal the directory's uncompressed size, even when the data fits the budget.
    if (static_cast<std::int64_t>(data.size()) != entry.uncompressedSize)
        throw sizeMismatch(entry.name, static_cast<std::int64_t>(data.size()), entry.uncompressedSize);
    return data;
}

// Walks the package's entries in directory order: each entry's data is read
// (see readEntryData) and handed to `deliver(entry, data)` before the next is read.
template <class Read, class Deliver>
void walkEntries(std::span<const std::uint8_t> bytes, const ZipLimits& limits, Read&& read, Deliver&& deliver) {
    const ByteReader reader(bytes);
    Directory directory = readDirectory(reader, static_cast<std::int64_t>(bytes.size()), limits);
    for (DirectoryEntry& entry : directory.entries) {
        // A failure while reading data throws out of the loop, so later entries and any kept
        // failure are never reached.
        auto data = readEntryData(reader, entry, read);
        deliver(entry, data);
    }
    if (directory.failure) std::rethrow_exception(directory.failure);
}

// A deflated entry inflated into `buffer`, a stored one as it lies in the package.
std::span<const std::uint8_t> readIntoBuffer(const ByteReader& reader, const DirectoryEntry& e, std::int64_t budget,
                                             InflateBuffer& buffer) {
    // A stored entry's span is its payload inside the input bytes, with no copy.
    return readLocalPayload(
        reader, e.localOffset, e.compressedSize, e.compression, e.name, budget, e.uncompressedSize,
        [](std::span<const std::uint8_t> payload) { return payload; },
        [&](std::span<const std::uint8_t> payload, std::int64_t limit, std::int64_t hint) {
            return inflateRawInto(buffer, payload, limit, hint);
        });
}

ZipEntryView viewOf(const DirectoryEntry& e, std::span<const std::uint8_t> data) {
    return ZipEntryView{e.name, data, e.compression, e.dosTime, e.dosDate, e.externalAttr,
                        static_cast<std::uint64_t>(e.compressedSize)};
}

}  // namespace

void readZipEach(std::span<const std::uint8_t> bytes, const ZipLimits& limits,
                 const std::function<void(ZipEntry&&)>& onEntry) {
    walkEntries(
        bytes, limits,
        [](const ByteReader& reader, const DirectoryEntry& e, std::int64_t budget) {
            // Stored data is copied out of the input, so each ZipEntry owns its bytes.
            return readLocalPayload(
                reader, e.localOffset, e.compressedSize, e.compression, e.name, budget, e.uncompressedSize,
                [](std::span<const std::uint8_t> payload) { return std::vector<std::uint8_t>(payload.begin(), payload.end()); },
                [](std::span<const std::uint8_t> payload, std::int64_t limit, std::int64_t hint) {
                    return inflateRaw(payload, limit, hint);
                });
        },
        [&](DirectoryEntry& e, std::vector<std::uint8_t>& data) {
            // The name and data are moved out, since each entry is delivered once.
            onEntry(ZipEntry{std::move(e.name), std::move(data), e.compression, e.dosTime, e.dosDate, e.externalAttr});
        });
}

std::vector<ZipEntry> readZip(std::span<const std::uint8_t> bytes, const ZipLimits& limits) {
    std::vector<ZipEntry> entries;
    readZipEach(bytes, limits, [&](ZipEntry&& e) {
        // A failure midway throws out of readZipEach, and the entries collected so far are
        // destroyed with the vector.
        entries.push_back(std::move(e));
    });
    return entries;
}

void readZipEachView(std::span<const std::uint8_t> bytes, const ZipLimits& limits,
                     const std::function<void(const ZipEntryView&)>& onEntry) {
    // With ZipThreads{1} the parallel reader takes its one-thread path: entries are read and
    // handed to onEntry in directory order, and begin and deliver do nothing.
    detail::readZipInParallel(
        bytes, limits, ZipThreads{1}, [](std::size_t) {}, [&](std::size_t, const ZipEntryView& e) { onEntry(e); },
        [](std::size_t) {});
}

ZipThreads ZipThreads::machine() {
    // hardware_concurrency may give 0 when the count is unknown, so at least one thread is asked
    // for.
    return ZipThreads{std::max(std::thread::hardware_concurrency(), 1u)};
}

namespace detail {

void readZipInParallel(std::span<const std::uint8_t> bytes, const ZipLimits& limits, const ZipThreads& threads,
                       const std::function<void(std::size_t)>& begin,
                       const std::function<void(std::size_t, const ZipEntryView&)>& work,
                       const std::function<void(std::size_t)>& deliver) {
    const ByteReader reader(bytes);
    // Failures in the end record throw here, before begin is called; failures among the records
    // wait in directory.failure.
    const Directory directory = readDirectory(reader, static_cast<std::int64_t>(bytes.size()), limits);
    const std::size_t count = directory.entries.size();
    // begin learns the entry count before any entry is worked on.
    begin(count);

    std::int64_t declared = 0;
    for (const DirectoryEntry& e : directory.entries) declared += e.uncompressedSize;
    const std::int64_t perThread = std::max<std::int64_t>(threads.bytesPerThread, 1);
    // One thread is wanted per bytesPerThread of declared data, rounded up, with at most 1024. For
    // example, 10 MB declared at 4 MB a thread wants 3.
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>((declared + perThread - 1) / perThread, 1024));
    // The pool is also capped by the thread maximum, taken as at least 1, and by the entry count.
    const std::size_t used = std::min({static_cast<std::size_t>(std::max(threads.maximum, 1u)), count, wanted});

    // Entry i, read into a buffer of the thread's and worked on.
    const auto readAndWork = [&](std::size_t i, InflateBuffer& buffer) {
        const DirectoryEntry& e = directory.entries[i];
        const auto data = readEntryData(reader, e, [&](const ByteReader& r, const DirectoryEntry& d, std::int64_t budget) {
            return readIntoBuffer(r, d, budget, buffer);
        });
        work(i, viewOf(e, data));
    };

    // Alone, each entry is read, worked on and delivered in turn.
    if (used <= 1) {
        InflateBuffer buffer;
        for (std::size_t i = 0; i < count; ++i) {
            readAndWork(i, buffer);
            deliver(i);
        }
        // A kept record failure surfaces only after the good entries are delivered.
        if (directory.failure) std::rethrow_exception(directory.failure);
        return;
    }

    // Workers take the entries in order; the calling thread delivers each once
    // its work is done and every entry before it is delivered. An entry that
    // fails stops the work on the entries after it, which are never delivered.
    std::mutex mutex;
    std::condition_variable finished;
    // done and failures are written by the workers and read by the calling thread, always under
    // mutex.
    std::vector<char> done(count, 0);
    std::vector<std::exception_ptr> failures(count);
    std::atomic<std::size_t> next{0};
    // The lowest failed index so far; count means none has failed.
    std::atomic<std::size_t> firstFailure{count};
    std::atomic<bool> stop{false};
    const auto worker = [&] {
        InflateBuffer buffer;
        for (;;) {
            // fetch_add hands each index to exactly one worker.
            const std::size_t i = next.fetch_add(1);
            // stop makes the workers quit once delivery has ended, whether by return or by
            // exception.
            if (i >= count || stop.load()) return;
            std::exception_ptr failure;
            // An entry after a lower failure is not worked on, but it is still marked done, with
            // no failure of its own.
            if (i < firstFailure.load()) {
                try {
                    readAndWork(i, buffer);
                } catch (...) {
                    failure = std::current_exception();
                    std::size_t seen = firstFailure.load();
                    // Lowers firstFailure to i unless a lower index has already failed; each miss
                    // of compare_exchange_weak reloads seen.
                    while (i < seen && !firstFailure.compare_exchange_weak(seen, i)) {
                    }
                }
            }
            {
                const std::lock_guard lock(mutex);
                failures[i] = failure;
                done[i] = 1;
            }
            finished.notify_all();
        }
    };
    std::vector<std::jthread> pool;
    // However delivery ends, the workers stop taking entries and are joined.
    struct Stop {
        std::atomic<bool>& stop;
        std::vector<std::jthread>& pool;
        ~Stop() {
            stop.store(true);
            // Clearing the jthreads joins them. Stop is declared after the shared state, so the
            // workers that refer to that state end before it is destroyed, even when starting a
            // thread throws.
            pool.clear();
        }
    } stopping{stop, pool};
    pool.reserve(used);
    for (std::size_t t = 0; t < used; ++t) pool.emplace_back(worker);
    for (std::size_t i = 0; i < count; ++i) {
        std::exception_ptr failure;
        {
            std::unique_lock lock(mutex);
            // Entries may finish out of order, but the calling thread waits for each in turn, so
            // delivery keeps directory order.
            finished.wait(lock, [&] { return done[i] != 0; });
            failure = failures[i];
        }
        // The first failure in index order is rethrown. Entries after it are never delivered, and
        // Stop then halts and joins the workers.
        if (failure) std::rethrow_exception(failure);
        deliver(i);
    }
    if (directory.failure) std::rethrow_exception(directory.failure);
}

}  // namespace detail

}  // namespace ParvelleDocuments
