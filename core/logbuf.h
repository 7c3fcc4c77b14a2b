#pragma once
// A log buffer that keeps its most recent lines: a ring of slots, each an
// offset and a length into one byte store. Lines are raw bytes as a program
// wrote them; log_line_text gives one as UTF-8 text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class LogBuffer {
public:
    // Lines beyond this are cut; offsets and lengths stay 32-bit.
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;
    static constexpr std::size_t kDefaultMaxLines = 2000;

    explicit LogBuffer(std::size_t max_lines = kDefaultMaxLines);

    // Appends a line; the oldest one goes once the ring is full.
    void push(std::string_view line);
    std::size_t size() const { return count_; }

    // Line i counted from the oldest line held, as bytes; nothing past the last.
    std::optional<std::string_view> line(std::size_t i) const;

private:
    struct Slot {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    void compact();

    std::vector<Slot> slots_;
    std::size_t oldest_ = 0;
    std::size_t count_ = 0;
    std::size_t live_bytes_ = 0;
    std::string bytes_;
};

// Line i of the buffer as text, ill-formed UTF-8 replaced by U+FFFD; nothing
// past the last line.
std::optional<std::string> log_line_text(const LogBuffer& buffer, std::size_t i);

}  // namespace core
