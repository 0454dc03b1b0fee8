#pragma once
// Raw DEFLATE (RFC 1951, no zlib header or trailer) with a hard output limit,
// and the standard CRC-32. Every call owns its own codec stream.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ParvelleDocuments {

class DeflateError : public std::exception {
public:
    enum class Kind { expandsPastLimit, codecUnavailable, corruptStream };

    static DeflateError expandsPastLimit(std::int64_t budget) { return DeflateError(Kind::expandsPastLimit, budget); }
    static DeflateError codecUnavailable() { return DeflateError(Kind::codecUnavailable, 0); }
    static DeflateError corruptStream() { return DeflateError(Kind::corruptStream, 0); }

    Kind kind() const { return kind_; }
    // The limit of expandsPastLimit; 0 for the other cases.
    std::int64_t budget() const { return budget_; }
    // Lower-case sentence without a final stop, embedded by the ZIP reader.
    std::string description() const;
    const char* what() const noexcept override { return message_.c_str(); }

    friend bool operator==(const DeflateError& a, const DeflateError& b) {
        return a.kind_ == b.kind_ && a.budget_ == b.budget_;
    }

private:
    DeflateError(Kind kind, std::int64_t budget);
    Kind kind_;
    std::int64_t budget_;
    std::string message_;
};

// The zlib level (1 fastest .. 9 smallest) of written data. Levels 1 to 3 run
// at the same speed on Word XML and 3 packs smallest of them: about a tenth
// larger than zlib's default level 6, in well under two thirds of the time.
inline constexpr int defaultCompressionLevel = 3;

// Compresses with an output limit of n + 65536 + n/8 bytes.
std::vector<std::uint8_t> deflateRaw(std::span<const std::uint8_t> input, int level = defaultCompressionLevel);
// How a DeflateStream packs. `whole`: one codec over everything, the same bytes
// as deflateRaw. `blocks`: data past the first block (1 MiB) is packed a block at
// a time on threads of its own, several at once, each block primed with the
// 32 KiB before it: one valid stream, a little larger, in a fraction of the
// time; data that fits in one block packs to the same bytes as `whole`.
enum class DeflatePacking { whole, blocks };

// Raw DEFLATE of data handed over piece by piece (any size of piece), with the
// CRC-32 and length of everything written. The packed bytes go to a buffer of
// the stream's own, or onto the end of a caller's buffer as they are made.
class DeflateStream {
public:
    explicit DeflateStream(int level = defaultCompressionLevel);
    // Packs onto the end of `sink`, which must not be changed by anyone else until
    // finish() has run; the stream's bytes then follow what `sink` held before.
    explicit DeflateStream(std::vector<std::uint8_t>& sink, int level = defaultCompressionLevel,
                           DeflatePacking packing = DeflatePacking::whole);
    ~DeflateStream();
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    void write(std::span<const std::uint8_t> bytes);
    void write(std::string_view text) { write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}); }
    // Ends the stream and hands over the packed bytes (the same as deflateRaw of
    // the whole). With a sink, the bytes are left in it and nothing is returned.
    std::vector<std::uint8_t> finish();
    // Of everything written; complete once finish() has run.
    std::uint32_t crc() const { return crc_; }
    std::uint64_t size() const { return size_; }
    // The packed bytes made so far (all of them once finish() has run).
    std::uint64_t packedSize() const { return used_ - start_; }

private:
    void pack(std::span<const std::uint8_t> bytes, bool last);
    void writeWhole(std::span<const std::uint8_t> bytes);
    void keepWindow(std::span<const std::uint8_t> bytes);
    void syncFlush();
    void gather(std::span<const std::uint8_t> bytes);
    void handOver(bool last);
    void takeOldestBlock();
    struct Codec;
    Codec* codec_;
    std::vector<std::uint8_t> pending_;
    std::vector<std::uint8_t> own_;
    std::vector<std::uint8_t>* out_;
    std::size_t start_ = 0;  // where this stream's bytes begin in *out_
    std::size_t used_ = 0;   // the end of what is written in *out_
    std::uint32_t crc_ = 0;
    std::uint64_t size_ = 0;
};

// Decompresses at most `limit` bytes. Empty input gives empty output at once.
// `sizeHint`, the size the caller expects (a ZIP directory's), only sets how much
// room is reserved up front; a wrong hint costs speed, never correctness.
std::vector<std::uint8_t> inflateRaw(std::span<const std::uint8_t> input, std::int64_t limit, std::int64_t sizeHint = 0);
// How many bytes the input inflates to, with the same limit and errors as
// inflateRaw, keeping none of them.
std::int64_t inflatedSize(std::span<const std::uint8_t> input, std::int64_t limit);

// Room for data that is written whole before it is read, such as a part being
// inflated: growing it leaves the new bytes unset rather than zeroing memory that
// is about to be written over, and it keeps its memory from one part to the
// next, so that a package's parts are inflated into pages already in use.
class InflateBuffer {
public:
    InflateBuffer() = default;
    InflateBuffer(const InflateBuffer&) = delete;
    InflateBuffer& operator=(const InflateBuffer&) = delete;

    // Room for at least n bytes, whose contents are left unset. Memory far larger
    // than asked for is given back first, so a large part does not hold its
    // memory through every small part after it.
    std::uint8_t* prepare(std::size_t n);
    // Room for at least n bytes, keeping the first `keep` bytes.
    std::uint8_t* grow(std::size_t keep, std::size_t n);
    std::uint8_t* data() const { return data_.get(); }
    std::size_t capacity() const { return capacity_; }

private:
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t, Free> data_;
    std::size_t capacity_ = 0;
};

// inflateRaw into `buffer`, written over from its start: the bytes inflated, which
// stay valid until the buffer is next prepared or grown. The same limit, errors
// and hint as inflateRaw.
std::span<const std::uint8_t> inflateRawInto(InflateBuffer& buffer, std::span<const std::uint8_t> input, std::int64_t limit,
                                             std::int64_t sizeHint = 0);

namespace CRC32 {
// The reflected table of the polynomial 0xEDB88320, built once.
const std::array<std::uint32_t, 256>& table();
// Standard CRC-32 (ZIP, PNG, IEEE 802.3); 0 for empty input.
std::uint32_t checksum(std::span<const std::uint8_t> bytes);
// The checksum of the bytes taken so far (`crc`) followed by `bytes`.
std::uint32_t update(std::uint32_t crc, std::span<const std::uint8_t> bytes);
}  // namespace CRC32

}  // namespace ParvelleDocuments
