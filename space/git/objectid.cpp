#include "space/git/objectid.h"

namespace git {

namespace {

constexpr std::array<std::uint32_t, 5> kInitial{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

constexpr std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

Sha1::Sha1() : state_(kInitial) {}

void Sha1::compress(const std::uint8_t* block) {
    std::array<std::uint32_t, 80> w{};
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t{block[4 * i]} << 24) | (std::uint32_t{block[4 * i + 1]} << 16) |
               (std::uint32_t{block[4 * i + 2]} << 8) | std::uint32_t{block[4 * i + 3]};
    for (int i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    auto [a, b, c, d, e] = state_;
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const std::uint32_t t = rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = t;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
}

void Sha1::update(std::string_view bytes) {
    length_ += bytes.size();
    for (unsigned char byte : bytes) {
        block_[filled_++] = byte;
        if (filled_ == block_.size()) {
            compress(block_.data());
            filled_ = 0;
        }
    }
}

Sha1::Digest Sha1::finish() {
    const std::uint64_t bits = length_ * 8;
    const std::size_t filled = filled_;
    std::string tail(1, '\x80');
    tail.append((filled < 56 ? 55 - filled : 119 - filled), '\0');
    for (int i = 7; i >= 0; --i) tail.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    update(tail);
    Digest digest{};
    for (std::size_t i = 0; i < state_.size(); ++i)
        for (std::size_t j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * j));
    *this = Sha1();
    return digest;
}

BlobHasher::BlobHasher(std::size_t id_size, std::uint64_t size) : sha256_(id_size == kSha256IdSize) {
    update("blob " + std::to_string(size) + std::string(1, '\0'));
}

void BlobHasher::update(std::string_view bytes) {
    if (sha256_) sha256_hasher_.update(bytes);
    else sha1_.update(bytes);
}

std::string BlobHasher::finish() {
    if (sha256_) {
        const auto digest = sha256_hasher_.finish();
        return std::string(digest.begin(), digest.end());
    }
    const auto digest = sha1_.finish();
    return std::string(digest.begin(), digest.end());
}

std::string blob_id(std::string_view content, std::size_t id_size) {
    BlobHasher hasher(id_size, content.size());
    hasher.update(content);
    return hasher.finish();
}

std::string hex_id(std::string_view raw) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(raw.size() * 2);
    for (unsigned char byte : raw) {
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 15]);
    }
    return out;
}

}  // namespace git
