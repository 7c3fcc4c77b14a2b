/*
 * Filters control characters out of UTF-8 text and turns UTF-16 units into UTF-8. The filters walk
 * the text by decoded code point, because the bytes 0x80 to 0x9F also occur inside ordinary
 * characters. The pairer holds a high surrogate between calls and does no filtering of its own.
 */
#include "plat/text_input.h"

namespace plat {

namespace {

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

// Decodes one code point at `i`, advancing it; malformed bytes give U+FFFD.
char32_t next_code_point(std::string_view s, std::size_t& i) {
    unsigned char lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80) return lead;
    // A stray continuation byte (0x80 to 0xBF) cannot lead, so it is used up alone.
    int extra = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : -1;
    if (extra < 0) return 0xfffd;
    // Keeps the lead's payload bits: the mask is 0x1f, 0x0f or 0x07 for 1, 2 or 3 extra bytes.
    char32_t c = lead & (0x3f >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence is not used up but decoded next, so in C3 0A the line
        // feed is still seen as a control character.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xc0) != 0x80) return 0xfffd;
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3f);
    }
    return c;
}

}  // namespace

bool has_control_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size();)
        if (is_control(next_code_point(text, i))) return true;
    return false;
}

std::string without_control_characters(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t start = i;
        // Copies the original bytes, so malformed ones stay as they were instead of becoming
        // U+FFFD.
        if (!is_control(next_code_point(text, i))) out.append(text.substr(start, i - start));
    }
    return out;
}

std::string utf8_of(char32_t c) {
    if ((c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff) c = 0xfffd;
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xe0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xf0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    }
    return out;
}

std::optional<std::string> SurrogatePairer::feed(char16_t unit) {
    if (unit >= 0xd800 && unit <= 0xdbff) {
        // A second high surrogate in a row replaces the first, which yields no text.
        pending_high_ = unit;
        return std::nullopt;
    }
    if (unit >= 0xdc00 && unit <= 0xdfff) {
        char16_t high = pending_high_;
        pending_high_ = 0;
        if (high == 0) return std::nullopt;
        // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        char32_t c = 0x10000 + ((static_cast<char32_t>(high) - 0xd800) << 10) + (static_cast<char32_t>(unit) - 0xdc00);
        return utf8_of(c);
    }
    return utf8_of(unit);
}

}  // namespace plat
