#pragma once
// The id git gives a file's content (its blob id), computed here so that a
// checkout's files can be compared with its index without starting git:
// SHA-1, or SHA-256 in a repository made with that object format, over
// "blob <size>\0" and the bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/sha256.h"

namespace git {

inline constexpr std::size_t kSha1IdSize = 20;
inline constexpr std::size_t kSha256IdSize = 32;

// SHA-1 (FIPS 180-4), fed in pieces.
class Sha1 {
public:
    using Digest = std::array<std::uint8_t, kSha1IdSize>;

    Sha1();
    void update(std::string_view bytes);
    // The digest of everything given; the hasher then starts over.
    Digest finish();

private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 5> state_{};
    std::array<std::uint8_t, 64> block_{};
    std::size_t filled_ = 0;
    std::uint64_t length_ = 0;
};

// A blob id being computed over content given in pieces; `size` is the
// whole content's length, which git hashes first.
class BlobHasher {
public:
    BlobHasher(std::size_t id_size, std::uint64_t size);
    void update(std::string_view bytes);
    // The raw id: id_size bytes.
    std::string finish();

private:
    bool sha256_;
    Sha1 sha1_;
    core::Sha256 sha256_hasher_;
};

// The raw blob id of `content`; id_size is kSha1IdSize or kSha256IdSize.
std::string blob_id(std::string_view content, std::size_t id_size = kSha1IdSize);

// Two lower-case hexadecimal digits per byte.
std::string hex_id(std::string_view raw);

}  // namespace git
