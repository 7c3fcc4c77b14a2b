#include "ui/widgets/chartfmt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorl {
namespace {

// Longest width or precision a pattern may ask for; keeps the text small.
constexpr int kMaxFieldDigits = 2;

std::string printf_double(const char* spec, double value) {
    char buffer[128];
    int n = std::snprintf(buffer, sizeof buffer, spec, value);
    if (n < 0) return {};
    return std::string(buffer, std::size_t(std::min<int>(n, int(sizeof buffer) - 1)));
}

// One directive: flags, width, precision, conversion, read from pattern[pos]
// just after its '%'. The spec passed to snprintf is rebuilt from the parts
// that were checked, never the caller's text itself.
bool format_directive(std::string_view pattern, std::size_t& pos, double value, std::string& out) {
    std::string spec = "%";
    std::size_t p = pos;
    while (p < pattern.size() && std::string_view("-+ #0").find(pattern[p]) != std::string_view::npos) spec += pattern[p++];
    int digits = 0;
    while (p < pattern.size() && pattern[p] >= '0' && pattern[p] <= '9' && digits < kMaxFieldDigits) {
        spec += pattern[p++];
        ++digits;
    }
    if (p < pattern.size() && pattern[p] == '.') {
        spec += pattern[p++];
        digits = 0;
        while (p < pattern.size() && pattern[p] >= '0' && pattern[p] <= '9' && digits < kMaxFieldDigits) {
            spec += pattern[p++];
            ++digits;
        }
    }
    if (p >= pattern.size()) return false;
    const char conversion = pattern[p];
    if (conversion == 'd' || conversion == 'i') {
        // Integers print the value rounded toward zero, as a cast would;
        // what no integer can hold prints as a float would.
        if (std::isfinite(value) && std::fabs(value) < 9.2e18) {
            char buffer[128];
            spec += "lld";
            int n = std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<long long>(value));
            if (n > 0) out.append(buffer, std::size_t(std::min<int>(n, int(sizeof buffer) - 1)));
        } else {
            out += printf_double("%.0f", value);
        }
    } else if (std::string_view("fFeEgG").find(conversion) != std::string_view::npos) {
        spec += conversion;
        out += printf_double(spec.c_str(), value);
    } else {
        return false;
    }
    pos = p + 1;
    return true;
}

std::string format_value(std::string_view pattern, double value) {
    std::string out;
    bool done = false;
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern[i] != '%') {
            out += pattern[i++];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        std::size_t pos = i + 1;
        if (!done && format_directive(pattern, pos, value, out)) {
            done = true;
            i = pos;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

bool names_currency(std::string_view pattern) {
    return pattern.find('$') != std::string_view::npos || pattern.find("\xE2\x82\xAC") != std::string_view::npos ||
           pattern.find("\xC2\xA3") != std::string_view::npos;
}

void group_thousands(std::string& text) {
    std::size_t start = text.find_first_of("0123456789");
    if (start == std::string::npos) return;
    std::size_t end = text.find_first_not_of("0123456789", start);
    if (end == std::string::npos) end = text.size();
    if (end - start < 4) return;
    std::string grouped;
    for (std::size_t i = start; i < end; ++i) {
        if (i > start && (end - i) % 3 == 0) grouped += ',';
        grouped += text[i];
    }
    text.replace(start, end - start, grouped);
}

} // namespace

std::string format_chart_value(float value, std::optional<std::string_view> pattern) {
    const double v = value;
    if (pattern) {
        std::string text = format_value(*pattern, v);
        if (names_currency(*pattern)) group_thousands(text);
        if (v == 0 && text.size() >= 2 && text[text.size() - 2] == '0' &&
            std::string_view("BKMk").find(text.back()) != std::string_view::npos)
            text.pop_back();
        return text;
    }
    const double a = std::fabs(v);
    if (a >= 1e9) return printf_double("%.1f", v / 1e9) + "B";
    if (a >= 1e6) return printf_double("%.1f", v / 1e6) + "M";
    if (a >= 10000) return printf_double("%.0f", v / 1000) + "k";
    if (a >= 1000) return printf_double("%.1f", v / 1000) + "k";
    const bool whole = v == std::floor(v);
    if (a < 10 && !whole) return printf_double("%.2f", v);
    if (!whole) return printf_double("%.1f", v);
    return printf_double("%.0f", v);
}

} // namespace quorl
