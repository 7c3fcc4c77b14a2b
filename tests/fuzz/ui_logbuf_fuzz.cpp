// Random pushes and clears into a log line buffer of random capacities. The
// live lines must stay inside the ring, end in a zero byte, never overlap,
// hold no control byte, and the level counters must match them.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "ui/widgets/logbuf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    quorl::LogBuffer buffer(data[0] % 17, data[1] % 97);
    std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::uint64_t pushed = 0;
    // Each step: a control byte (level, clear flag, length), then the text.
    while (!rest.empty()) {
        const std::uint8_t control = static_cast<std::uint8_t>(rest[0]);
        rest.remove_prefix(1);
        if (control == 0xFF) {
            buffer.clear();
            continue;
        }
        std::size_t length = std::min<std::size_t>(control >> 3, rest.size());
        buffer.push(quorl::LogLevel(control & 7), rest.substr(0, length));
        rest.remove_prefix(length);
        if (buffer.line_capacity > 0 && buffer.byte_capacity > 0) ++pushed;

        if (buffer.total != pushed || buffer.count < 0 || buffer.count > buffer.line_capacity) std::abort();
        std::vector<bool> used(buffer.byte_capacity, false);
        std::array<std::int32_t, quorl::kLogLevels> levels{};
        for (std::size_t i = 0; auto line = buffer.line(i); ++i) {
            const quorl::LogEntry& e = *line->entry;
            if (std::size_t(e.offset) + e.length >= buffer.byte_capacity) std::abort();
            if (buffer.text[e.offset + e.length] != '\0') std::abort();
            for (std::uint32_t k = e.offset; k <= e.offset + e.length; ++k) {
                if (used[k]) std::abort();
                used[k] = true;
            }
            for (char c : line->text)
                if (static_cast<unsigned char>(c) < 32 || c == 127) std::abort();
            if (std::size_t(e.level) < quorl::kLogLevels) ++levels[std::size_t(e.level)];
        }
        if (levels != buffer.level_counts) std::abort();
    }
    return 0;
}
