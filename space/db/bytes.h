#pragma once
// The little-endian blocks the helper's requests and answers are made of:
// u8, u32, u64, strings with a u32 length, optional strings behind a 0/1
// byte and lists behind a u32 count. A reader fails as a value at the first
// block that runs past the end or holds a byte no block allows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace db {

class ByteWriter {
public:
    void u8(std::uint8_t value) { out_.push_back(static_cast<char>(value)); }
    void u32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
    void u64(std::uint64_t value) {
        for (int i = 0; i < 8; ++i) out_.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
    void flag(bool value) { u8(value ? 1 : 0); }
    void string(std::string_view text) {
        u32(static_cast<std::uint32_t>(text.size()));
        out_.append(text);
    }
    void optional_string(const std::optional<std::string>& text) {
        flag(text.has_value());
        if (text) string(*text);
    }
    void count(std::size_t n) { u32(static_cast<std::uint32_t>(n)); }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// Reads blocks from a byte string it does not own; once a read fails every
// later one fails too, so a decoder checks ok() once at its end.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    bool at_end() const { return ok_ && at_ == bytes_.size(); }
    void fail() { ok_ = false; }

    std::uint8_t u8() {
        if (!take(1)) return 0;
        return static_cast<std::uint8_t>(bytes_[at_ - 1]);
    }
    std::uint32_t u32() {
        if (!take(4)) return 0;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= std::uint32_t(std::uint8_t(bytes_[at_ - 4 + i])) << (8 * i);
        return value;
    }
    std::uint64_t u64() {
        if (!take(8)) return 0;
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i) value |= std::uint64_t(std::uint8_t(bytes_[at_ - 8 + i])) << (8 * i);
        return value;
    }
    bool flag() {
        const std::uint8_t b = u8();
        if (b > 1) fail();
        return b == 1;
    }
    std::string string() {
        const std::uint32_t n = u32();
        if (!take(n)) return {};
        return std::string(bytes_.substr(at_ - n, n));
    }
    std::optional<std::string> optional_string() {
        if (!flag()) return std::nullopt;
        return string();
    }
    // A list's count; refused when even one byte per element cannot follow,
    // so a damaged count never makes a decoder reserve or loop for nothing.
    std::uint32_t count() {
        const std::uint32_t n = u32();
        if (ok_ && n > bytes_.size() - at_) fail();
        return ok_ ? n : 0;
    }

private:
    bool take(std::size_t n) {
        if (!ok_ || n > bytes_.size() - at_) {
            ok_ = false;
            return false;
        }
        at_ += n;
        return true;
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace db
