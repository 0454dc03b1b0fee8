/*
 * Builds a ZIP archive in one growing byte vector. Each add first calls admit, which checks the
 * entry count, canonical-name duplicates and name length before any byte is written. It then
 * writes a local header with zero CRC and sizes, appends the data, patches the header through
 * finishHeader and keeps a Record through commit. The data is either stored in slices, taken
 * already packed, or deflated by a DeflateStream that writes into the same vector. finish appends
 * one central directory record per Record and the end record, then moves the buffer out. Offsets
 * and sizes must fit 32-bit fields, because no Zip64 structures are written.
 */
#include <algorithm>
#include <unordered_set>

#include "common/Memory.h"
#include "documents/Zip.h"

namespace ParvelleDocuments {

namespace {

// Stored data is copied, and its CRC-32 taken, this much at a time, while it is in the cache.
constexpr std::size_t copySlice = 262144;
// The largest value a 32-bit size or offset field can hold; sizes at or past it throw
// zip64Unsupported.
constexpr std::uint64_t maxField = 0xFFFFFFFFull;

// ZIP fields are little-endian, so the low byte goes first.
void appendU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void appendU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// Overwrites four bytes already in out, so at + 3 must lie inside it; used to patch a header once
// its data is known.
void putU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}

void appendBytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::span<const std::uint8_t> nameBytesOf(const ZipEntryView& e) {
    return {reinterpret_cast<const std::uint8_t*>(e.name.data()), e.name.size()};
}

ZipEntryView viewOf(const ZipEntry& e) {
    return ZipEntryView{e.name, e.data, e.compression, e.dosTime, e.dosDate, e.externalAttr, 0};
}

// The fields a local header and its central directory record share, from
// "version needed" to the name's length.
template <typename Record>
void appendSharedFields(std::vector<std::uint8_t>& out, const Record& r) {
    // Version needed to extract: 20, written as a bare number.
    appendU16(out, 20);
    appendU16(out, r.flags);
    appendU16(out, r.method);
    appendU16(out, r.dosTime);
    appendU16(out, r.dosDate);
    appendU32(out, r.crc);
    appendU32(out, r.packedSize);
    appendU32(out, r.size);
    appendU16(out, static_cast<std::uint16_t>(r.name.size()));
}

}  // namespace

void ZipWriter::reserve(std::size_t bytes) {
    out_.reserve(bytes);
    Common::adviseHugePages(out_);
}

// Only checks and never records the name, so a rejected or failed add leaves the name free; commit
// is what inserts it into seen_.
std::string ZipWriter::admit(const ZipEntryView& e) const {
    if (records_.size() >= 65534) throw ZipError::zip64Unsupported();
    std::string canonical = canonicalEntryName(e.name);
    if (seen_.contains(canonical)) throw ZipError::duplicateEntry(std::string(e.name));
    if (e.name.size() >= 65536) throw ZipError::zip64Unsupported();
    return canonical;
}

// Bit 11 (0x0800) is set when any name byte is 0x80 or above, which marks the name as UTF-8. The
// local header is 30 bytes before the name: a 4-byte signature, 22 shared bytes, and a 2-byte
// extra length.
ZipWriter::Record ZipWriter::begin(const ZipEntryView& e, bool deflated) {
    std::uint16_t flags = 0;
    for (unsigned char c : e.name) {
        if (c >= 0x80) {
            flags = 0x0800;
            break;
        }
    }
    Record r{std::string(e.name), 0, 0, 0, static_cast<std::uint32_t>(out_.size()), e.externalAttr, flags,
             static_cast<std::uint16_t>(deflated ? 8 : 0), e.dosTime, e.dosDate};
    // r.offset was taken before this signature, so finishHeader and the central record both point
    // at it.
    appendU32(out_, 0x04034B50);
    appendSharedFields(out_, r);
    appendU16(out_, 0);
    appendBytes(out_, nameBytesOf(e));
    return r;
}

// The CRC starts at byte 14 of the header: signature 4, version 2, flags 2, method 2, time 2, date
// 2. The sizes follow at 18 and 22.
void ZipWriter::finishHeader(const Record& r) {
    putU32(out_, r.offset + 14, r.crc);
    putU32(out_, r.offset + 18, r.packedSize);
    putU32(out_, r.offset + 22, r.size);
}

// Each central record takes 46 bytes plus the name; the limit checks and finish use this running
// total.
void ZipWriter::commit(Record r, std::string canonical) {
    seen_.insert(std::move(canonical));
    directoryBytes_ += 46 + r.name.size();
    records_.push_back(std::move(r));
}

void ZipWriter::add(const ZipEntry& entry) { add(viewOf(entry)); }

void ZipWriter::add(const ZipEntryView& e) {
    std::string canonical = admit(e);
    // Uncompressed sizes are 32-bit fields too; larger data needs Zip64.
    if (e.data.size() >= maxField) throw ZipError::zip64Unsupported();
    if (e.compression == ZipCompression::deflate) {
        addStreamed(e, std::move(canonical), [&](DeflateStream& stream) { stream.write(e.data); });
        return;
    }
    // For a 10-byte name and 100 bytes of data at offset 0, end is 140. The check then needs 140,
    // plus the records so far, plus 56, to stay within maxField.
    const std::uint64_t end = out_.size() + 30 + e.name.size() + e.data.size();
    if (end + directoryBytes_ + 46 + e.name.size() > maxField) throw ZipError::zip64Unsupported();
    Record r = begin(e, false);
    std::uint32_t crc = 0;
    // Empty data skips the loop, leaving a CRC of 0 and sizes of 0.
    for (std::size_t at = 0; at < e.data.size(); at += copySlice) {
        const auto piece = e.data.subspan(at, std::min(copySlice, e.data.size() - at));
        crc = CRC32::update(crc, piece);
        appendBytes(out_, piece);
    }
    r.crc = crc;
    r.packedSize = r.size = static_cast<std::uint32_t>(e.data.size());
    finishHeader(r);
    commit(std::move(r), std::move(canonical));
}

// The caller supplies the deflated bytes, their CRC and the uncompressed size; none of these are
// checked against each other here.
void ZipWriter::addPacked(const ZipEntry& entry, std::vector<std::uint8_t> packed, std::uint32_t crc, std::uint64_t size) {
    const ZipEntryView e = viewOf(entry);
    std::string canonical = admit(e);
    if (size >= maxField) throw ZipError::zip64Unsupported();
    const std::uint64_t end = out_.size() + 30 + e.name.size() + packed.size();
    if (end + directoryBytes_ + 46 + e.name.size() > maxField) throw ZipError::zip64Unsupported();
    Record r = begin(e, true);
    appendBytes(out_, packed);
    r.crc = crc;
    r.packedSize = static_cast<std::uint32_t>(packed.size());
    r.size = static_cast<std::uint32_t>(size);
    finishHeader(r);
    commit(std::move(r), std::move(canonical));
}

void ZipWriter::addStreamed(const ZipEntry& entry, const std::function<void(DeflateStream&)>& fill) {
    addStreamed(viewOf(entry), fill);
}

void ZipWriter::addStreamed(const ZipEntryView& e, const std::function<void(DeflateStream&)>& fill) {
    addStreamed(e, admit(e), fill);
}

// The packed size is known only after compressing, so the limits are checked afterwards. Any
// exception, including one from fill, truncates out_ back to start, removing the header and
// partial data; records_ and seen_ stay untouched because commit was not reached.
void ZipWriter::addStreamed(const ZipEntryView& e, std::string canonical, const std::function<void(DeflateStream&)>& fill) {
    const std::size_t start = out_.size();
    try {
        Record r = begin(e, true);
        const std::size_t dataStart = out_.size();
        DeflateStream stream(out_, level_);
        fill(stream);
        stream.finish();
        if (stream.size() >= maxField || out_.size() + directoryBytes_ + 46 + e.name.size() > maxField)
            throw ZipError::zip64Unsupported();
        r.crc = stream.crc();
        r.packedSize = static_cast<std::uint32_t>(out_.size() - dataStart);
        r.size = static_cast<std::uint32_t>(stream.size());
        finishHeader(r);
        commit(std::move(r), std::move(canonical));
    } catch (...) {
        out_.resize(start);
        throw;
    }
}

std::vector<std::uint8_t> ZipWriter::finish() {
    // The whole directory size is known beforehand, so the limit is checked before anything is
    // appended.
    if (out_.size() + directoryBytes_ > maxField) throw ZipError::zip64Unsupported();
    out_.reserve(out_.size() + directoryBytes_);
    const auto directoryOffset = static_cast<std::uint32_t>(out_.size());
    for (const Record& r : records_) {
        appendU32(out_, 0x02014B50);
        out_.push_back(20);
        // Version made by has host byte 3 (Unix), so readers take externalAttr in its Unix form.
        out_.push_back(3);
        appendSharedFields(out_, r);
        // These are the extra length, comment length, disk start and internal attributes, all
        // zero.
        for (int k = 0; k < 4; ++k) appendU16(out_, 0);
        appendU32(out_, r.externalAttr);
        appendU32(out_, r.offset);
        out_.insert(out_.end(), r.name.begin(), r.name.end());
    }
    const auto directorySize = static_cast<std::uint32_t>(out_.size() - directoryOffset);
    appendU32(out_, 0x06054B50);
    // Disk numbers are zero, since the archive is a single part.
    appendU16(out_, 0);
    appendU16(out_, 0);
    appendU16(out_, static_cast<std::uint16_t>(records_.size()));
    appendU16(out_, static_cast<std::uint16_t>(records_.size()));
    appendU32(out_, directorySize);
    appendU32(out_, directoryOffset);
    appendU16(out_, 0);
    // out_ is moved out below, so the writer holds no archive after this call.
    records_.clear();
    seen_.clear();
    return std::move(out_);
}

std::vector<std::uint8_t> writeZip(const std::vector<ZipEntry>& entries, int level) {
    // Counts and duplicates are checked before any compression, so a bad list fails at once; add
    // repeats the checks per entry.
    if (entries.size() > 65534) throw ZipError::zip64Unsupported();

    // Canonically equivalent names are the same part; refuse them before any work.
    std::unordered_set<std::string> seen;
    for (const auto& e : entries) {
        if (!seen.insert(canonicalEntryName(e.name)).second) throw ZipError::duplicateEntry(e.name);
    }
    ZipWriter writer(level);
    for (const auto& e : entries) writer.add(e);
    return writer.finish();
}

}  // namespace ParvelleDocuments
