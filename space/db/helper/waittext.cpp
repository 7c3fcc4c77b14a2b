/*
 * Turns a wait into words, cutting down at each step: 10,390 ms is 103 tenths, "10.3 seconds".
 */
#include "space/db/helper/waittext.h"

#include <algorithm>

namespace dbhelper {

std::string wait_text(std::chrono::nanoseconds waited) {
    // A negative wait counts as 0 ms.
    const auto ms = std::max<std::int64_t>(0, std::chrono::floor<std::chrono::milliseconds>(waited).count());
    if (ms < 1000) return std::to_string(ms) + " ms";
    const std::int64_t tenths = ms / 100;
    // Covers 1000 to 1099 ms.
    if (tenths == 10) return "1 second";
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
    return text + " seconds";
}

}  // namespace dbhelper
