#pragma once
// SipHash-1-3 fed piece by piece, for keys and fingerprints that must be the
// same for the same bytes in every frame and every run.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace core {

class SipHasher {
public:
    SipHasher(std::uint64_t k0 = 0, std::uint64_t k1 = 0);

    void write(const void* bytes, std::size_t length);
    void write_u8(std::uint8_t v) { write(&v, 1); }
    void write_bool(bool v) { write_u8(v ? 1 : 0); }
    void write_u32(std::uint32_t v);
    void write_i32(std::int32_t v) { write_u32(static_cast<std::uint32_t>(v)); }
    void write_u64(std::uint64_t v);
    void write_f32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        write_u32(bits);
    }
    // A text's bytes and then 0xFF, so that "ab","c" and "a","bc" differ.
    void write_text(std::string_view text) {
        write(text.data(), text.size());
        write_u8(0xFF);
    }

    std::uint64_t finish() const;

private:
    std::uint64_t v0_, v1_, v2_, v3_;
    std::uint64_t tail_ = 0;   // bytes not yet making a whole word, low first
    std::uint32_t ntail_ = 0;  // how many
    std::uint64_t length_ = 0;
};

}  // namespace core
