#include "core/text.h"

#include "core/utf8.h"

namespace core {

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

bool ascii_istarts_with(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && ascii_iequals(text.substr(0, prefix.size()), prefix);
}

std::string_view trim(std::string_view text, std::string_view blanks) { return trim_end(trim_start(text, blanks), blanks); }

std::string_view trim_start(std::string_view text, std::string_view blanks) {
    const std::size_t first = text.find_first_not_of(blanks);
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view trim_end(std::string_view text, std::string_view blanks) {
    const std::size_t last = text.find_last_not_of(blanks);
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view strip_quotes(std::string_view text) { return trim(text, "\"'"); }

bool is_blank(std::string_view text, std::string_view blanks) {
    return text.find_first_not_of(blanks) == std::string_view::npos;
}

std::string_view trim_white_space(std::string_view text) { return trim_white_space_end(trim_white_space_start(text)); }

std::string_view trim_white_space_start(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const DecodedChar c = decode_utf8(text, start);
        if (!is_white_space(c.code)) break;
        start += c.length;
    }
    return text.substr(start);
}

std::string_view trim_white_space_end(std::string_view text) {
    // Trailing ASCII bytes are characters of their own even in broken UTF-8
    // (no sequence takes one in): those are read backwards.
    std::size_t size = text.size();
    while (size > 0 && static_cast<unsigned char>(text[size - 1]) < 0x80) {
        if (!is_white_space(static_cast<unsigned char>(text[size - 1]))) return text.substr(0, size);
        --size;
    }
    text = text.substr(0, size);
    // Before a byte that is not ASCII, walk forward to find where the
    // trailing white space begins: UTF-8 is not safely readable backwards
    // when it may be broken.
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const DecodedChar c = decode_utf8(text, pos);
        pos += c.length;
        if (!is_white_space(c.code)) end = pos;
    }
    return text.substr(0, end);
}

}  // namespace core
