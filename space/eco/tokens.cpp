/*
 * Shortens token counts to a k or M form with one decimal, dropping a decimal that is zero.
 */
#include "space/eco/tokens.h"

#include <cstdio>

namespace eco {

namespace {

std::string one_decimal(double value, char unit) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.1f%c", value, unit);
    std::string text = buffer;
    const std::string whole = std::string(".0") + unit;
    if (text.ends_with(whole)) text.replace(text.size() - whole.size(), whole.size(), std::string(1, unit));
    return text;
}

}  // namespace

std::string format_tokens(std::uint64_t count) {
    if (count <= 999) return std::to_string(count);
    // The unit is picked before rounding, which is why the top of this range reads 1000k and not
    // 1M.
    if (count <= 999'999) return one_decimal(static_cast<double>(count) / 1000.0, 'k');
    return one_decimal(static_cast<double>(count) / 1'000'000.0, 'M');
}

}  // namespace eco
