#include "ui/widgets/logbuf.h"

#include <algorithm>
#include <cstring>

#include "core/utf8.h"

namespace quorl {

LogBuffer::LogBuffer(std::int32_t lines, std::size_t bytes)
    : line_capacity(std::max(lines, 0)), byte_capacity(std::uint32_t(std::min(bytes, kMaxByteCapacity))) {
    entries.assign(std::size_t(line_capacity), LogEntry{});
    text.assign(byte_capacity, '\0');
}

void LogBuffer::evict_oldest() {
    std::size_t level = std::size_t(oldest().level);
    if (level < kLogLevels && level_counts[level] > 0) --level_counts[level];
    head = (head + 1) % line_capacity;
    --count;
}

void LogBuffer::push_at(LogLevel level, double time, std::string_view bytes) {
    if (entries.empty() || text.empty()) return;
    const std::uint32_t n = std::uint32_t(std::min<std::size_t>(bytes.size(), byte_capacity - 1));
    if (count >= line_capacity) evict_oldest();

    std::uint32_t t = write_position;
    if (n >= byte_capacity - t) {
        // No room before the end: every line behind the write position goes,
        // then writing starts again at the front.
        if (count > 0) {
            while (count > 0 && oldest().offset >= t) evict_oldest();
        }
        t = 0;
    }
    const std::uint32_t u = t + n + 1;
    while (count > 0 && oldest().offset < u && t < oldest().offset + oldest().length + 1) evict_oldest();
    write_position = u;

    char* out = text.data() + t;
    std::memcpy(out, bytes.data(), n);
    std::uint32_t k = n;
    while (k > 0 && (out[k - 1] == '\n' || out[k - 1] == '\r')) --k;
    for (std::uint32_t i = 0; i < k; ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c < 32 || c == 127) out[i] = ' ';
    }
    out[k] = '\0';

    entries[std::size_t((head + count) % line_capacity)] = {time, t, k, level};
    ++count;
    ++total;
    if (std::size_t(level) < kLogLevels) ++level_counts[std::size_t(level)];
}

std::optional<LogLine> LogBuffer::line(std::size_t i) const {
    if (i >= std::size_t(std::max(count, 0))) return std::nullopt;
    const LogEntry& e = entries[(std::size_t(head) + i) % std::size_t(line_capacity)];
    return LogLine{&e, std::string_view(text.data() + e.offset, e.length)};
}

std::optional<LogLine> LogBuffer::line_number(std::uint64_t n) const {
    if (n < first_number() || n >= total) return std::nullopt;
    return line(std::size_t(n - first_number()));
}

std::optional<std::string> LogBuffer::line_text(std::size_t i) const {
    auto l = line(i);
    if (!l) return std::nullopt;
    return core::valid_utf8(l->text);
}

void LogBuffer::clear() {
    head = 0;
    count = 0;
    write_position = 0;
    level_counts.fill(0);
}

std::int32_t LogBuffer::level_count(LogLevel level) const {
    return std::size_t(level) < kLogLevels ? level_counts[std::size_t(level)] : 0;
}

} // namespace quorl
