#include <unordered_set>

#include "documents/Zip.h"

namespace ParvelleDocuments {

namespace {

struct Staged {
    const ZipEntry* entry;
    std::vector<std::uint8_t> payload;  // empty and unused for stored entries: the data is written directly
    std::uint32_t crc;
    std::uint16_t flags;
};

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

}  // namespace

std::vector<std::uint8_t> writeZip(const std::vector<ZipEntry>& entries, int level) {
    if (entries.size() > 65534) throw ZipError::zip64Unsupported();

    // Canonically equivalent names are the same part; refuse them before any work.
    std::unordered_set<std::string> seen;
    for (const auto& e : entries) {
        if (!seen.insert(canonicalEntryName(e.name)).second) throw ZipError::duplicateEntry(e.name);
    }

    std::vector<Staged> staged;
    staged.reserve(entries.size());
    std::uint64_t finalSize = 22;
    for (const auto& e : entries) {
        if (e.name.size() >= 65536) throw ZipError::zip64Unsupported();
        // Uncompressed sizes are 32-bit fields too; larger data needs Zip64.
        if (e.data.size() >= 0xFFFFFFFFull) throw ZipError::zip64Unsupported();
        Staged s{&e, {}, CRC32::checksum(e.data), 0};
        if (e.compression == ZipCompression::deflate) s.payload = deflateRaw(e.data, level);
        for (unsigned char c : e.name) {
            if (c >= 0x80) {
                s.flags = 0x0800;
                break;
            }
        }
        const std::size_t payloadLength = e.compression == ZipCompression::deflate ? s.payload.size() : e.data.size();
        finalSize += 30 + 46 + 2 * static_cast<std::uint64_t>(e.name.size()) + payloadLength;
        staged.push_back(std::move(s));
    }
    if (finalSize > 0xFFFFFFFFull) throw ZipError::zip64Unsupported();

    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(finalSize));
    std::vector<std::uint32_t> offsets;
    offsets.reserve(staged.size());
    auto payloadOf = [](const Staged& s) -> std::span<const std::uint8_t> {
        if (s.entry->compression == ZipCompression::deflate) return s.payload;
        return s.entry->data;
    };
    for (const auto& s : staged) {
        const ZipEntry& e = *s.entry;
        const auto payload = payloadOf(s);
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        appendU32(out, 0x04034B50);
        appendU16(out, 20);
        appendU16(out, s.flags);
        appendU16(out, e.compression == ZipCompression::deflate ? 8 : 0);
        appendU16(out, e.dosTime);
        appendU16(out, e.dosDate);
        appendU32(out, s.crc);
        appendU32(out, static_cast<std::uint32_t>(payload.size()));
        appendU32(out, static_cast<std::uint32_t>(e.data.size()));
        appendU16(out, static_cast<std::uint16_t>(e.name.size()));
        appendU16(out, 0);
        appendBytes(out, nameBytesOf(e));
        appendBytes(out, payload);
    }
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    for (std::size_t i = 0; i < staged.size(); ++i) {
        const Staged& s = staged[i];
        const ZipEntry& e = *s.entry;
        appendU32(out, 0x02014B50);
        out.push_back(20);
        out.push_back(3);
        appendU16(out, 20);
        appendU16(out, s.flags);
        appendU16(out, e.compression == ZipCompression::deflate ? 8 : 0);
        appendU16(out, e.dosTime);
        appendU16(out, e.dosDate);
        appendU32(out, s.crc);
        appendU32(out, static_cast<std::uint32_t>(payloadOf(s).size()));
        appendU32(out, static_cast<std::uint32_t>(e.data.size()));
        appendU16(out, static_cast<std::uint16_t>(e.name.size()));
        for (int k = 0; k < 4; ++k) appendU16(out, 0);
        appendU32(out, e.externalAttr);
        appendU32(out, offsets[i]);
        appendBytes(out, nameBytesOf(e));
    }
    const auto directorySize = static_cast<std::uint32_t>(out.size() - directoryOffset);
    appendU32(out, 0x06054B50);
    appendU16(out, 0);
    appendU16(out, 0);
    appendU16(out, static_cast<std::uint16_t>(staged.size()));
    appendU16(out, static_cast<std::uint16_t>(staged.size()));
    appendU32(out, directorySize);
    appendU32(out, directoryOffset);
    appendU16(out, 0);
    return out;
}

}  // namespace ParvelleDocuments
