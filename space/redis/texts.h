#pragma once
// The browser's shared texts: TTLs, durations, sizes and counts.

#include <cstdint>
#include <string>
#include <string_view>

namespace redis {

// "No expiry" for -1, "Gone" for other negatives, else the duration rounded
// up to whole seconds.
std::string ttl_text(std::int64_t ms);
// "45s", "1m 1s", "1h 0m", "1d 1h".
std::string duration_text(std::uint64_t seconds);
// "1023 B", "1.5 KB", "200 KB", up to TB.
std::string size_text(std::uint64_t bytes);
// What the memory bar is measured against: the limit ("of 1.0 GB"), else
// the peak, with its figure ("of 1.5 MB peak"), else "no limit".
std::string memory_bar_caption(std::uint64_t limit, std::uint64_t peak);
// Decimal with "," between groups of three digits.
std::string number_text(std::uint64_t n);
// Bytes as text: as they are when they are UTF-8, else with \xNN escapes
// (a backslash of such bytes too), so that no two byte strings read alike.
std::string shown_bytes(std::string_view bytes);

}  // namespace redis
