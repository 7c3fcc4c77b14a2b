#include "ui/widgets/numtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/utf8.h"

namespace quorl {
namespace {

// Largest fixed-notation text: 309 integer digits, sign, point, precision.
constexpr int kFixedBufferSize = 320 + kMaxFormatPrecision;

// Exact and correctly rounded (an exact tie goes to the even digit).
std::string fixed_text(double value, int precision) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[kFixedBufferSize];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    return std::string(buffer, r.ptr);
}

void strip_fraction_zeros(std::string& digits) {
    if (digits.find('.') == std::string::npos) return;
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (!digits.empty() && digits.back() == '.') digits.pop_back();
}

std::string integer_text(double value, int precision) {
    std::int64_t n = 0;
    if (std::isnan(value)) n = 0;
    else if (value >= 9223372036854775807.0) n = INT64_MAX;
    else if (value <= -9223372036854775808.0) n = INT64_MIN;
    else n = std::int64_t(std::trunc(value));
    std::uint64_t magnitude = n < 0 ? std::uint64_t(0) - std::uint64_t(n) : std::uint64_t(n);
    std::string digits = std::to_string(magnitude);
    if (int(digits.size()) < precision) digits.insert(0, std::size_t(precision) - digits.size(), '0');
    return n < 0 ? "-" + digits : digits;
}

// Reads decimal digits, saturating at `limit`.
int read_number(std::string_view f, std::size_t& i, int limit) {
    int n = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
        n = std::min(limit, n * 10 + (f[i] - '0'));
        ++i;
    }
    return n;
}

} // namespace

std::string format_general(double value) {
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 5);
    std::string scientific(buffer, r.ptr);
    std::size_t e = scientific.find('e');
    int exponent = std::atoi(scientific.c_str() + e + 1);
    if (exponent >= -4 && exponent <= 5) {
        std::string fixed = fixed_text(value, 5 - exponent);
        strip_fraction_zeros(fixed);
        return fixed;
    }
    std::string mantissa = scientific.substr(0, e);
    strip_fraction_zeros(mantissa);
    int magnitude = std::abs(exponent);
    std::string exp_digits = std::to_string(magnitude);
    if (exp_digits.size() < 2) exp_digits.insert(0, "0");
    return mantissa + "e" + (exponent < 0 ? "-" : "+") + exp_digits;
}

std::string format_number(std::string_view f, double value) {
    std::string out;
    std::size_t i = 0;
    while (i < f.size()) {
        if (f[i] != '%') {
            out.push_back(f[i++]);
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == '%') {
            out.push_back('%');
            i += 2;
            continue;
        }
        ++i;
        bool plus = false, space = false, left = false, zero = false;
        for (; i < f.size(); ++i) {
            char c = f[i];
            if (c == '+') plus = true;
            else if (c == ' ') space = true;
            else if (c == '-') left = true;
            else if (c == '0') zero = true;
            else if (c != '#') break;
        }
        int width = read_number(f, i, kMaxFormatWidth);
        int precision = -1;
        if (i < f.size() && f[i] == '.') {
            ++i;
            precision = read_number(f, i, kMaxFormatPrecision);
        }
        while (i < f.size() && (f[i] == 'h' || f[i] == 'l')) ++i;
        char conversion = 'f';
        if (i < f.size()) {
            conversion = f[i];
            // A character outside ASCII is taken whole and formats as "f".
            i += core::decode_utf8(f, i).length;
        }

        std::string t;
        if (conversion == 'd' || conversion == 'i' || conversion == 'u')
            t = integer_text(value, precision < 0 ? 1 : precision);
        else if (conversion == 'g' || conversion == 'G')
            t = format_general(value);
        else
            t = fixed_text(value, precision < 0 ? 6 : precision);

        std::string sign, body = t;
        if (!t.empty() && t[0] == '-') {
            sign = "-";
            body = t.substr(1);
        } else if (plus) {
            sign = "+";
        } else if (space) {
            sign = " ";
        }
        std::size_t length = sign.size() + body.size();
        std::size_t gap = std::size_t(width) > length ? std::size_t(width) - length : 0;
        if (left) out += sign + body + std::string(gap, ' ');
        else if (zero) out += sign + std::string(gap, '0') + body;
        else out += std::string(gap, ' ') + sign + body;
    }
    return out;
}

std::string percent_text(float value, float total) {
    if (!(total > 0)) return "0%";
    float p = value / total * 100.0f;
    bool whole = std::trunc(p) == p;
    return fixed_text(p, p < 10 && !whole ? 1 : 0) + "%";
}

std::string initials(std::string_view name) {
    std::string out;
    bool word_start = true;
    std::size_t i = 0;
    while (i < name.size() && out.size() < kMaxInitialsBytes) {
        char c = name[i];
        if (c == ' ' || c == '-' || c == '.') {
            word_start = true;
            ++i;
            continue;
        }
        if (!word_start) {
            ++i;
            continue;
        }
        word_start = false;
        core::DecodedChar d = core::decode_utf8(name, i);
        i += d.length;
        std::uint32_t code = d.code;
        if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
        core::append_utf8(out, code);
        if (code < 0x80 && out.size() > 1) break;
    }
    return out;
}

} // namespace quorl
