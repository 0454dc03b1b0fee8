#include <unordered_set>

#include "documents/Zip.h"

namespace ParvelleDocuments {

namespace {

void appendU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void appendU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

void appendBytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::span<const std::uint8_t> nameBytesOf(const ZipEntry& e) {
    return {reinterpret_cast<const std::uint8_t*>(e.name.data()), e.name.size()};
}

// The fields a local header and its central directory record share, from
// "version needed" to the name's length.
template <typename Record>
void appendSharedFields(std::vector<std::uint8_t>& out, const Record& r) {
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

void ZipWriter::add(const ZipEntry& e) {
    const bool deflated = e.compression == ZipCompression::deflate;
    std::vector<std::uint8_t> packed;
    if (deflated && e.data.size() < 0xFFFFFFFFull) packed = deflateRaw(e.data, level_);
    append(e, deflated ? std::span<const std::uint8_t>(packed) : std::span(e.data), deflated, CRC32::checksum(e.data),
           e.data.size());
}

void ZipWriter::addPacked(const ZipEntry& e, std::vector<std::uint8_t> packed, std::uint32_t crc, std::uint64_t size) {
    append(e, packed, true, crc, size);
}

void ZipWriter::append(const ZipEntry& e, std::span<const std::uint8_t> payload, bool deflated, std::uint32_t crc,
                       std::uint64_t size) {
    if (records_.size() >= 65534) throw ZipError::zip64Unsupported();
    std::string canonical = canonicalEntryName(e.name);
    if (seen_.contains(canonical)) throw ZipError::duplicateEntry(e.name);
    if (e.name.size() >= 65536) throw ZipError::zip64Unsupported();
    // Uncompressed sizes are 32-bit fields too; larger data needs Zip64.
    if (size >= 0xFFFFFFFFull) throw ZipError::zip64Unsupported();
    seen_.insert(std::move(canonical));

    std::uint16_t flags = 0;
    for (unsigned char c : e.name) {
        if (c >= 0x80) {
            flags = 0x0800;
            break;
        }
    }
    const std::uint64_t end = out_.size() + 30 + e.name.size() + payload.size();
    if (end + directoryBytes_ + 46 + e.name.size() > 0xFFFFFFFFull) throw ZipError::zip64Unsupported();

    Record r{e.name, crc, static_cast<std::uint32_t>(payload.size()), static_cast<std::uint32_t>(size),
             static_cast<std::uint32_t>(out_.size()), e.externalAttr, flags, static_cast<std::uint16_t>(deflated ? 8 : 0),
             e.dosTime, e.dosDate};
    appendU32(out_, 0x04034B50);
    appendSharedFields(out_, r);
    appendU16(out_, 0);
    appendBytes(out_, nameBytesOf(e));
    appendBytes(out_, payload);
    directoryBytes_ += 46 + e.name.size();
    records_.push_back(std::move(r));
}

std::vector<std::uint8_t> ZipWriter::finish() {
    if (out_.size() + directoryBytes_ > 0xFFFFFFFFull) throw ZipError::zip64Unsupported();
    out_.reserve(out_.size() + directoryBytes_);
    const auto directoryOffset = static_cast<std::uint32_t>(out_.size());
    for (const Record& r : records_) {
        appendU32(out_, 0x02014B50);
        out_.push_back(20);
        out_.push_back(3);
        appendSharedFields(out_, r);
        for (int k = 0; k < 4; ++k) appendU16(out_, 0);
        appendU32(out_, r.externalAttr);
        appendU32(out_, r.offset);
        out_.insert(out_.end(), r.name.begin(), r.name.end());
    }
    const auto directorySize = static_cast<std::uint32_t>(out_.size() - directoryOffset);
    appendU32(out_, 0x06054B50);
    appendU16(out_, 0);
    appendU16(out_, 0);
    appendU16(out_, static_cast<std::uint16_t>(records_.size()));
    appendU16(out_, static_cast<std::uint16_t>(records_.size()));
    appendU32(out_, directorySize);
    appendU32(out_, directoryOffset);
    appendU16(out_, 0);
    records_.clear();
    seen_.clear();
    return std::move(out_);
}

std::vector<std::uint8_t> writeZip(const std::vector<ZipEntry>& entries, int level) {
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
