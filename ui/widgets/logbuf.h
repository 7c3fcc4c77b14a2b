// The in-memory log behind the log viewer: the most recent lines of one log
// with a fixed footprint, at most a line capacity of lines and a byte
// capacity of text. Every line has a level and a time; a new line pushes the
// oldest ones out. Nothing is allocated after creation.
//
// Lines keep absolute numbers: line n is the n-th line ever pushed (from 0),
// so readers that follow lines across evictions (filtered lists, selection,
// caret) store numbers, not indices. A clear keeps counting.
//
// UI thread only; there is no lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

enum class LogLevel : std::uint8_t { trace = 0, debug = 1, info = 2, warn = 3, error = 4 };
inline constexpr std::size_t kLogLevels = 5;

struct LogEntry {
    double time = 0;           // the owner's clock at the push, seconds
    std::uint32_t offset = 0;  // where the text starts in the byte ring
    std::uint32_t length = 0;  // bytes, without the zero byte after them
    LogLevel level = LogLevel::trace;
};

struct LogLine {
    const LogEntry* entry = nullptr;
    std::string_view text;
};

struct LogBuffer {
    // The byte ring's size is limited to this, so offsets stay 31-bit.
    static constexpr std::size_t kMaxByteCapacity = 2147483647;

    // A capacity of 0 (or a negative line capacity) makes a buffer that
    // ignores every push.
    LogBuffer(std::int32_t line_capacity, std::size_t byte_capacity);

    // Appends a line stamped with `clock`. Text longer than the ring is cut
    // (perhaps inside a character); trailing CR and LF are dropped and control
    // bytes become spaces.
    void push(LogLevel level, std::string_view text) { push_at(level, clock, text); }
    void push_at(LogLevel level, double time, std::string_view text);

    // Live line i, 0 the oldest; nothing past the newest.
    std::optional<LogLine> line(std::size_t i) const;
    // The line with absolute number n, while it is live.
    std::optional<LogLine> line_number(std::uint64_t n) const;
    // Line i as text, broken UTF-8 replaced by U+FFFD.
    std::optional<std::string> line_text(std::size_t i) const;

    // Empties the buffer; total, clock and the ring's bytes stay.
    void clear();

    std::uint64_t first_number() const { return total - std::uint64_t(count); }
    std::int32_t level_count(LogLevel level) const;

    std::vector<LogEntry> entries;  // line capacity slots
    std::vector<char> text;         // the byte ring
    double clock = 0;
    std::uint64_t total = 0;        // lines pushed since creation
    std::int32_t line_capacity = 0;
    std::uint32_t byte_capacity = 0;
    std::int32_t head = 0;          // slot of the oldest live line
    std::int32_t count = 0;
    std::uint32_t write_position = 0;
    std::array<std::int32_t, kLogLevels> level_counts{};

private:
    const LogEntry& oldest() const { return entries[std::size_t(head)]; }
    void evict_oldest();
};

} // namespace quorl
