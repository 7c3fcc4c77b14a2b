// Random formats and values through the number formatter, and random names
// through the initials: no format may produce more than its literal bytes
// plus one bounded conversion per "%", and every result is valid UTF-8 when
// its input was.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/utf8.h"
#include "ui/widgets/numtext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    double value;
    std::memcpy(&value, data, sizeof value);
    std::string_view format(reinterpret_cast<const char*>(data + 8), size - 8);

    std::string out = quorl::format_number(format, value);
    std::size_t percents = 0;
    for (char c : format) percents += c == '%';
    // A conversion is at most the width, or 309 digits, sign, point and precision.
    const std::size_t per_conversion = 330 + quorl::kMaxFormatPrecision + quorl::kMaxFormatWidth;
    if (out.size() > format.size() + percents * per_conversion) std::abort();
    if (core::valid_utf8(format) == format && core::valid_utf8(out) != out) std::abort();

    std::string general = quorl::format_general(value);
    if (general.empty() || general.size() > 16) std::abort();

    std::string initials = quorl::initials(format);
    if (initials.size() > quorl::kMaxInitialsBytes + 3 || core::valid_utf8(initials) != initials) std::abort();

    float share, total;
    std::memcpy(&share, data, sizeof share);
    std::memcpy(&total, data + 4, sizeof total);
    std::string percent = quorl::percent_text(share, total);
    if (percent.empty() || percent.back() != '%' || percent.size() > 60) std::abort();
    return 0;
}
