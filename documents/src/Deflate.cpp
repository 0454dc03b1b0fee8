#include "documents/Deflate.h"

#include <algorithm>
#include <deque>
#include <future>
#include <limits>
#include <new>

#include <zlib.h>

#include "common/Memory.h"

namespace ParvelleDocuments {

DeflateError::DeflateError(Kind kind, std::int64_t budget) : kind_(kind), budget_(budget) {
    message_ = description();
}

std::string DeflateError::description() const {
    switch (kind_) {
    case Kind::expandsPastLimit:
        return "the compressed data expands past the " + std::to_string(budget_) + "-byte limit";
    case Kind::codecUnavailable:
        return "the system DEFLATE codec could not be started";
    case Kind::corruptStream:
        return "the compressed data is truncated or not valid DEFLATE";
    }
    return {};
}

namespace {

constexpr std::size_t chunkSize = 65536;
// How much a DeflateStream gathers before it packs; a piece this long or longer
// goes to the codec as it is.
constexpr std::size_t pieceSize = 262144;
constexpr std::size_t directSize = 16384;
// Output buffers grow by this much at a time: the zeroes that growing writes stay
// in the cache until the codec writes over them, so a large buffer is never
// zeroed in a pass of its own.
constexpr std::size_t growStep = 262144;
// zlib counts input and output in 32-bit units; it is fed in slices so any size works.
constexpr std::size_t slice = std::numeric_limits<uInt>::max() / 2;

enum class Operation { encode, decode };

// Owns one zlib stream and ends it on every exit.
class Stream {
public:
    Stream(Operation op, int level) : op_(op) {
        zs_ = {};
        const int rc = op == Operation::encode
            ? deflateInit2(&zs_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY)
            : inflateInit2(&zs_, -15);
        if (rc != Z_OK) throw DeflateError::codecUnavailable();
    }
    ~Stream() {
        if (op_ == Operation::encode) deflateEnd(&zs_);
        else inflateEnd(&zs_);
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    z_stream& z() { return zs_; }
    // One codec call; `last` when all the input has been handed over.
    int step(bool last) {
        return op_ == Operation::encode ? deflate(&zs_, Z_FINISH) : inflate(&zs_, last ? Z_FINISH : Z_NO_FLUSH);
    }

private:
    Operation op_;
    z_stream zs_;
};

// Runs the codec over the input into the room `out` gives, which grows as needed;
// more than `limit` bytes of output is an error. The number of bytes made.
// `Room` has at(have) and room(have), where the bytes after the first `have` go
// and how many fit there, and grow(have, cap): more room, keeping the first
// `have` bytes and never past `cap`.
template <class Room>
std::size_t run(Stream& stream, std::span<const std::uint8_t> input, std::int64_t limit, Room& out) {
    const std::uint64_t bound = static_cast<std::uint64_t>(std::max<std::int64_t>(limit, 0));
    // One byte past the limit is room enough to see that the data exceeds it.
    const std::uint64_t cap = bound + 1;
    std::size_t have = 0;

    z_stream& zs = stream.z();
    std::size_t fed = 0;
    auto refill = [&] {
        if (zs.avail_in == 0 && fed < input.size()) {
            const std::size_t n = std::min(input.size() - fed, slice);
            zs.next_in = const_cast<Bytef*>(input.data() + fed);
            zs.avail_in = static_cast<uInt>(n);
            fed += n;
        }
    };
    refill();
    for (;;) {
        if (out.room(have) == 0) {
            if (have >= cap) throw DeflateError::expandsPastLimit(limit);
            out.grow(have, static_cast<std::size_t>(cap));
        }
        zs.next_out = out.at(have);
        const std::size_t room = std::min(out.room(have), slice);
        zs.avail_out = static_cast<uInt>(room);
        const uInt inBefore = zs.avail_in;
        const int rc = stream.step(fed == input.size());
        const std::size_t produced = room - zs.avail_out;
        have += produced;
        if (static_cast<std::uint64_t>(have) > bound) throw DeflateError::expandsPastLimit(limit);
        if (rc == Z_STREAM_END) return have;
        if (rc != Z_OK && rc != Z_BUF_ERROR) throw DeflateError::corruptStream();
        const bool consumed = zs.avail_in != inBefore;
        refill();
        // No progress with all input handed over: truncated or invalid data.
        if (produced == 0 && !consumed && zs.avail_in == 0 && fed == input.size()) throw DeflateError::corruptStream();
    }
}

// A vector as the codec's room: reserved for the expected size (reserved room
// costs no memory until it is written) and grown a step at a time.
class VectorRoom {
public:
    VectorRoom(std::uint64_t expected, std::int64_t limit) {
        const std::uint64_t cap = static_cast<std::uint64_t>(std::max<std::int64_t>(limit, 0)) + 1;
        bytes.reserve(static_cast<std::size_t>(std::min(expected, cap)));
        Common::adviseHugePages(bytes);
    }
    std::uint8_t* at(std::size_t have) { return bytes.data() + have; }
    std::size_t room(std::size_t have) const { return bytes.size() - have; }
    void grow(std::size_t, std::size_t cap) { bytes.resize(std::min(bytes.size() + growStep, cap)); }
    std::vector<std::uint8_t> bytes;
};

// Room that keeps nothing: every piece is written over the one before, so that
// only the number of bytes made is learnt.
class CountingRoom {
public:
    std::uint8_t* at(std::size_t) { return scratch_.data(); }
    std::size_t room(std::size_t) const { return scratch_.size(); }
    void grow(std::size_t, std::size_t) {}

private:
    std::array<std::uint8_t, chunkSize> scratch_;
};

// Runs the codec over the whole input into a new vector.
std::vector<std::uint8_t> process(Operation op, std::span<const std::uint8_t> input, std::int64_t limit,
                                  std::int64_t sizeHint, int level = 0) {
    Stream stream(op, level);
    // Room for the expected size and a little more: a stream whose size is
    // known exactly still needs space to report its end without a regrowth.
    VectorRoom out(static_cast<std::uint64_t>(std::max<std::int64_t>(sizeHint, 0)) + chunkSize, limit);
    out.bytes.resize(run(stream, input, limit, out));
    // Room far past what was made (a size hint that lied, or the last step of
    // growth) is handed back: callers keep many of these.
    if (out.bytes.capacity() - out.bytes.size() > out.bytes.size() / 8 + chunkSize) out.bytes.shrink_to_fit();
    return std::move(out.bytes);
}

}  // namespace

std::vector<std::uint8_t> deflateRaw(std::span<const std::uint8_t> input, int level) {
    const auto n = static_cast<std::int64_t>(input.size());
    // XML packs to about a fifth of its size; the buffer grows when it does not.
    return process(Operation::encode, input, n + 65536 + n / 8, n / 4, std::clamp(level, 1, 9));
}

std::vector<std::uint8_t> inflateRaw(std::span<const std::uint8_t> input, std::int64_t limit, std::int64_t sizeHint) {
    if (input.empty()) return {};
    return process(Operation::decode, input, limit, std::max(sizeHint, static_cast<std::int64_t>(input.size())));
}

std::int64_t inflatedSize(std::span<const std::uint8_t> input, std::int64_t limit) {
    if (input.empty()) return 0;
    Stream stream(Operation::decode, 0);
    CountingRoom out;
    return static_cast<std::int64_t>(run(stream, input, limit, out));
}

namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;

// A fresh block for at least n bytes. A large one starts on a 2 MiB boundary and
// ends on one, so that it is all backed by huge pages (one fault per 2 MiB, none
// for its first or last stretch): what is never written is never taken.
void* freshBlock(std::size_t n) {
    if (n < hugePage) return std::malloc(n);
    const std::size_t rounded = (n + hugePage - 1) & ~(hugePage - 1);
    return std::aligned_alloc(hugePage, rounded);
}

}  // namespace

std::uint8_t* InflateBuffer::prepare(std::size_t n) {
    const bool fits = n <= capacity_ && (capacity_ <= Common::largeBufferBytes || capacity_ / 2 <= n);
    if (!fits) {
        data_.reset();
        capacity_ = 0;
        // Room to spare, so that the parts after this one that are a little larger
        // (a package's headers and footers) still fit.
        return grow(0, n + n / 8);
    }
    return data_.get();
}

std::uint8_t* InflateBuffer::grow(std::size_t keep, std::size_t n) {
    if (n <= capacity_) return data_.get();
    void* moved = nullptr;
    if (keep > 0) {
        // realloc moves a large block by remapping its pages, not by copying them.
        moved = std::realloc(data_.get(), n);
        if (!moved) throw std::bad_alloc();
        (void)data_.release();
    } else {
        data_.reset();
        capacity_ = 0;
        moved = freshBlock(n);
        if (!moved) throw std::bad_alloc();
        if (n >= hugePage) n = (n + hugePage - 1) & ~(hugePage - 1);
    }
    data_.reset(static_cast<std::uint8_t*>(moved));
    capacity_ = n;
    Common::adviseHugePages(data_.get(), capacity_);
    return data_.get();
}

namespace {

// An InflateBuffer as the codec's room: prepared for the expected size, and
// doubled when a stream is longer.
class BufferRoom {
public:
    BufferRoom(InflateBuffer& buffer, std::size_t room) : buffer_(buffer), data_(buffer.prepare(room)), size_(room) {}
    std::uint8_t* data() const { return data_; }
    std::uint8_t* at(std::size_t have) const { return data_ + have; }
    std::size_t room(std::size_t have) const { return size_ - have; }
    void grow(std::size_t have, std::size_t cap) {
        size_ = std::min(std::max(size_ * 2, size_ + growStep), cap);
        data_ = buffer_.grow(have, size_);
    }

private:
    InflateBuffer& buffer_;
    std::uint8_t* data_;
    std::size_t size_;
};

}  // namespace

std::span<const std::uint8_t> inflateRawInto(InflateBuffer& buffer, std::span<const std::uint8_t> input, std::int64_t limit,
                                             std::int64_t sizeHint) {
    if (input.empty()) return {};
    Stream stream(Operation::decode, 0);
    const std::uint64_t cap = static_cast<std::uint64_t>(std::max<std::int64_t>(limit, 0)) + 1;
    // Room for the expected size: a stream of that size is inflated in one call,
    // which needs no window of its own. A longer one grows the room (a size that
    // lies costs speed, never correctness).
    const std::uint64_t expected = static_cast<std::uint64_t>(std::max<std::int64_t>(sizeHint, static_cast<std::int64_t>(input.size())));
    BufferRoom out(buffer, static_cast<std::size_t>(std::min(expected + 64, cap)));
    const std::size_t have = run(stream, input, limit, out);
    return {out.data(), have};
}

namespace {

// Runs the codec over the input it has into `out` from `used` on, growing `out`
// as it fills: until the stream ends (Z_FINISH), or else until the input is
// taken and all the flush asks for is written.
void deflateInto(z_stream& zs, std::vector<std::uint8_t>& out, std::size_t& used, int flush) {
    for (;;) {
        if (used == out.size()) out.resize(used + growStep);
        zs.next_out = out.data() + used;
        const std::size_t room = std::min<std::size_t>(out.size() - used, slice);
        zs.avail_out = static_cast<uInt>(room);
        const int rc = deflate(&zs, flush);
        used += room - zs.avail_out;
        if (rc == Z_STREAM_END) return;
        if (rc != Z_OK && rc != Z_BUF_ERROR) throw DeflateError::corruptStream();
        if (flush != Z_FINISH && zs.avail_in == 0 && zs.avail_out != 0) return;
    }
}

// A block packed apart: its bytes, and the CRC-32 and length of the data they hold.
struct PackedBlock {
    std::vector<std::uint8_t> bytes;
    std::uint32_t crc = 0;
    std::size_t size = 0;
};

constexpr std::size_t blockSize = std::size_t{1} << 20;
constexpr std::size_t windowSize = 32768;
constexpr std::size_t blocksAtOnce = 4;

// Packs one block of a stream, primed with the data before it (`window`), ending
// on a byte boundary (or the stream's end, when `last`), so that the blocks
// packed this way, put end to end, make one stream.
PackedBlock packBlock(const std::vector<std::uint8_t>& block, const std::vector<std::uint8_t>& window, int level, bool last) {
    Stream stream(Operation::encode, level);
    z_stream& zs = stream.z();
    if (!window.empty() &&
        deflateSetDictionary(&zs, window.data(), static_cast<uInt>(window.size())) != Z_OK)
        throw DeflateError::codecUnavailable();
    PackedBlock out;
    out.size = block.size();
    out.crc = static_cast<std::uint32_t>(crc32(0, block.data(), static_cast<uInt>(block.size())));
    out.bytes.resize(block.size() / 4 + growStep);  // Word XML packs to about a fifth
    zs.next_in = const_cast<Bytef*>(block.data());
    zs.avail_in = static_cast<uInt>(block.size());
    std::size_t used = 0;
    deflateInto(zs, out.bytes, used, last ? Z_FINISH : Z_SYNC_FLUSH);
    out.bytes.resize(used);
    return out;
}

}  // namespace

struct DeflateStream::Codec {
    Codec(int codecLevel, DeflatePacking packing) : level(std::clamp(codecLevel, 1, 9)), stream(Operation::encode, level), packing(packing) {}
    int level;
    Stream stream;
    DeflatePacking packing;
    // Packing in blocks: the block being gathered, the data just before it (at
    // most twice the window, trimmed when used), the blocks being packed, oldest
    // first, and whether the codec's own part has ended.
    std::vector<std::uint8_t> block;
    std::vector<std::uint8_t> window;
    std::deque<std::future<PackedBlock>> running;
    bool handedOver = false;
};

DeflateStream::DeflateStream(int level) : codec_(new Codec(level, DeflatePacking::whole)), out_(&own_) { pending_.reserve(pieceSize); }

DeflateStream::DeflateStream(std::vector<std::uint8_t>& sink, int level, DeflatePacking packing)
    : codec_(new Codec(level, packing)), out_(&sink), start_(sink.size()), used_(sink.size()) {
    pending_.reserve(pieceSize);
}

DeflateStream::~DeflateStream() { delete codec_; }

void DeflateStream::write(std::span<const std::uint8_t> bytes) {
    Codec& c = *codec_;
    if (c.packing == DeflatePacking::blocks) {
        if (c.handedOver) {
            gather(bytes);
            return;
        }
        // The first block goes through the stream's own codec, as a whole stream
        // would; data past it ends that stream's output on a byte boundary, and
        // the rest is packed in blocks.
        const std::size_t accepted = size_ + pending_.size();
        if (bytes.size() > blockSize - accepted) {
            const std::size_t n = blockSize - accepted;
            keepWindow(bytes.first(n));
            writeWhole(bytes.first(n));
            if (!pending_.empty()) pack(pending_, false);
            pending_.clear();
            syncFlush();
            c.handedOver = true;
            gather(bytes.subspan(n));
            return;
        }
        keepWindow(bytes);
    }
    writeWhole(bytes);
}

void DeflateStream::writeWhole(std::span<const std::uint8_t> bytes) {
    // Small pieces are gathered first: one codec call per few hundred kilobytes.
    // A long piece is packed from where it lies.
    if (bytes.size() >= directSize || pending_.size() + bytes.size() > pieceSize) {
        if (!pending_.empty()) pack(pending_, false);
        pending_.clear();
        if (bytes.size() >= directSize) {
            pack(bytes, false);
            return;
        }
    }
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> DeflateStream::finish() {
    if (codec_->handedOver) {
        handOver(true);
        while (!codec_->running.empty()) takeOldestBlock();
    } else {
        pack(pending_, true);
        pending_.clear();
    }
    out_->resize(used_);
    if (out_ != &own_) return {};
    return std::move(own_);
}

// The last bytes written before the blocks, which prime the first block.
void DeflateStream::keepWindow(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t>& window = codec_->window;
    if (bytes.size() >= windowSize) {
        window.assign(bytes.end() - static_cast<std::ptrdiff_t>(windowSize), bytes.end());
        return;
    }
    window.insert(window.end(), bytes.begin(), bytes.end());
    if (window.size() > 2 * windowSize) window.erase(window.begin(), window.end() - static_cast<std::ptrdiff_t>(windowSize));
}

// Ends the codec's output so far on a byte boundary, the stream left open.
void DeflateStream::syncFlush() {
    z_stream& zs = codec_->stream.z();
    zs.next_in = nullptr;
    zs.avail_in = 0;
    deflateInto(zs, *out_, used_, Z_SYNC_FLUSH);
}

// A full block is handed over once more data comes after it.
void DeflateStream::gather(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t>& block = codec_->block;
    while (!bytes.empty()) {
        if (block.size() == blockSize) handOver(false);
        if (block.capacity() < blockSize) block.reserve(blockSize);
        const std::size_t n = std::min(bytes.size(), blockSize - block.size());
        block.insert(block.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        bytes = bytes.subspan(n);
    }
}

void DeflateStream::handOver(bool last) {
    Codec& c = *codec_;
    std::vector<std::uint8_t> window = std::move(c.window);
    if (window.size() > windowSize) window.erase(window.begin(), window.end() - static_cast<std::ptrdiff_t>(windowSize));
    // The block is primed with the data before it, and the next with the data
    // before that one (reaching back past this block when it is short).
    c.window = window;
    keepWindow(c.block);
    c.running.push_back(std::async(std::launch::async, [block = std::move(c.block), window = std::move(window), level = c.level, last] {
        return packBlock(block, window, level, last);
    }));
    c.block = {};
    while (c.running.size() > blocksAtOnce) takeOldestBlock();
}

void DeflateStream::takeOldestBlock() {
    PackedBlock packed = codec_->running.front().get();
    codec_->running.pop_front();
    std::vector<std::uint8_t>& out = *out_;
    if (out.size() < used_ + packed.bytes.size()) out.resize(used_ + packed.bytes.size());
    std::copy(packed.bytes.begin(), packed.bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(used_));
    used_ += packed.bytes.size();
    crc_ = static_cast<std::uint32_t>(crc32_combine(crc_, packed.crc, static_cast<z_off_t>(packed.size)));
    size_ += packed.size;
}

void DeflateStream::pack(std::span<const std::uint8_t> bytes, bool last) {
    z_stream& zs = codec_->stream.z();
    std::size_t fed = 0;
    do {
        // The CRC-32 of a piece is taken just before the codec reads it, while it is in the cache.
        const std::size_t n = std::min(bytes.size() - fed, pieceSize);
        const bool end = last && fed + n == bytes.size();
        if (n > 0) crc_ = static_cast<std::uint32_t>(crc32(crc_, bytes.data() + fed, static_cast<uInt>(n)));
        size_ += n;
        zs.next_in = const_cast<Bytef*>(bytes.data() + fed);
        zs.avail_in = static_cast<uInt>(n);
        fed += n;
        deflateInto(zs, *out_, used_, end ? Z_FINISH : Z_NO_FLUSH);
    } while (fed < bytes.size());
}

namespace CRC32 {

const std::array<std::uint32_t, 256>& table() {
    static const std::array<std::uint32_t, 256> t = [] {
        std::array<std::uint32_t, 256> a{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
            a[i] = c;
        }
        return a;
    }();
    return t;
}

std::uint32_t checksum(std::span<const std::uint8_t> bytes) { return update(0, bytes); }

std::uint32_t update(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
    // zlib's crc32 computes the same reflected CRC-32, only faster than a byte loop.
    uLong c = crc;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t n = std::min<std::size_t>(bytes.size() - at, 1u << 30);
        c = crc32(c, bytes.data() + at, static_cast<uInt>(n));
        at += n;
    }
    return static_cast<std::uint32_t>(c);
}

}  // namespace CRC32

}  // namespace ParvelleDocuments
