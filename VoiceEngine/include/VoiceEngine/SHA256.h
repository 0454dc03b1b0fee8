#pragma once
// SHA-256 (FIPS 180-4).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace VoiceEngine::SHA256 {

using Digest = std::array<std::uint8_t, 32>;

// Incremental hashing, for inputs that are read piece by piece.
class Hasher {
public:
    Hasher();
    void update(const void* data, std::size_t size);
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
    // The digest of everything fed so far; the hasher must not be used after.
    Digest finish();

private:
    void block(const std::uint8_t* p);
    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;
};

Digest digest(const void* data, std::size_t size);
Digest digest(std::string_view bytes);
// 64 lower-case hexadecimal digits of the digest of the UTF-8 bytes of text.
std::string hexDigest(std::string_view text);
std::string hex(const Digest& d);

}  // namespace VoiceEngine::SHA256
