#pragma once
// SHA-256 (FIPS 180-4): the digest that downloads are checked against.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256();
    void update(std::string_view bytes);
    // The digest of everything given; the hasher then starts over.
    Digest finish();

private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_{};
    std::array<std::uint8_t, 64> block_{};
    std::size_t filled_ = 0;     // bytes waiting in block_
    std::uint64_t length_ = 0;   // bytes given in all
};

// Two lower-case hexadecimal digits per byte.
std::string hex_lower(const Sha256::Digest& digest);

// The lower-case hexadecimal digest of `bytes`.
std::string sha256_hex(std::string_view bytes);

// HMAC-SHA-256 with a key of any length.
Sha256::Digest hmac_sha256(std::string_view key, std::string_view bytes);

// Whether the texts are equal, in a time that depends on their lengths only
// (a secret compared this way leaks no matching prefix).
bool equal_in_constant_time(std::string_view a, std::string_view b);

}  // namespace core
