/*
 * Formats raw figures and bytes as short texts for the screen. The functions keep no state and
 * build on each other: ttl_text rounds and passes on to duration_text, and memory_bar_caption
 * wraps size_text.
 */
#include "space/redis/texts.h"

#include <cstdio>

#include "core/toml.h"

namespace redis {

std::string ttl_text(std::int64_t ms) {
    if (ms == -1) return "No expiry";
    if (ms < 0) return "Gone";
    // Rounding up keeps a key with 1 ms left at "1s" instead of "0s"; 1500 ms gives 2499 / 1000 =
    // "2s". The cast comes before the addition so that a TTL near the signed maximum cannot
    // overflow.
    return duration_text((static_cast<std::uint64_t>(ms) + 999) / 1000);
}

std::string duration_text(std::uint64_t s) {
    // Two units at most are shown and the rest is cut off: 90061 s is 1 d, 1 h, 1 m and 1 s, and
    // reads "1d 1h".
    const std::uint64_t d = s / 86400, h = (s % 86400) / 3600, m = (s % 3600) / 60, r = s % 60;
    if (s >= 86400) return std::to_string(d) + "d " + std::to_string(h) + "h";
    if (s >= 3600) return std::to_string(h) + "h " + std::to_string(m) + "m";
    if (s < 60) return std::to_string(s) + "s";
    return std::to_string(m) + "m " + std::to_string(r) + "s";
}

std::string size_text(std::uint64_t n) {
    if (n < 1024) return std::to_string(n) + " B";
    static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(n) / 1024.0;
    int unit = 0;
    // Stops at the last unit, so larger sizes just get a longer number of TB. 1536 bytes take no
    // turn and read "1.5 KB".
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, value < 100.0 ? "%.1f %s" : "%.0f %s", value, kUnits[unit]);
    return buffer;
}

std::string memory_bar_caption(std::uint64_t limit, std::uint64_t peak) {
    if (limit) return "of " + size_text(limit);
    if (peak) return "of " + size_text(peak) + " peak";
    return "no limit";
}

std::string number_text(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: "1234567" gets one
        // with 6 left and one with 3 left, "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string shown_bytes(std::string_view bytes) {
    if (core::is_utf8(bytes)) return std::string(bytes);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // Unsigned, so that c >> 4 stays within 0 to 15 for bytes from 0x80 up.
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace redis
