#include "core/names.h"

#include "core/utf8.h"

namespace core {

bool is_white_space(std::uint32_t ch) {
    return (ch >= 0x09 && ch <= 0x0D) || ch == 0x20 || ch == 0x85 || ch == 0xA0 || ch == 0x1680 ||
           (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F ||
           ch == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        DecodedChar c = decode_utf8(text, start);
        if (!is_white_space(c.code)) break;
        start += c.length;
    }
    // Walk forward to find where the trailing white space begins: UTF-8 is
    // not safely readable backwards when it may be broken.
    std::size_t end = start;
    for (std::size_t pos = start; pos < text.size();) {
        DecodedChar c = decode_utf8(text, pos);
        pos += c.length;
        if (!is_white_space(c.code)) end = pos;
    }
    return text.substr(start, end - start);
}

std::string clean_name(std::string_view text) {
    std::string_view trimmed = trim_white_space(text);
    std::size_t pos = 0;
    for (std::size_t chars = 0; pos < trimmed.size() && chars < max_name_chars; ++chars) {
        pos += decode_utf8(trimmed, pos).length;
    }
    return std::string(trim_white_space(trimmed.substr(0, pos)));
}

}  // namespace core
