#include "shell/text.h"

namespace shell {

Decoded decode_at(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char first = byte(at);
    if (first < 0x80) return {first, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2, value = first & 0x1F, minimum = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3, value = first & 0x0F, minimum = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4, value = first & 0x07, minimum = 0x10000;
    } else {
        return {0xFFFD, 1};
    }
    if (at + length > text.size()) return {0xFFFD, 1};
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) return {0xFFFD, 1};
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {0xFFFD, 1};
    return {value, length};
}

std::size_t previous_boundary(std::string_view text, std::size_t at) {
    if (at == 0) return 0;
    // Walk back over at most three continuation bytes, then check that the
    // character found really ends at `at`.
    std::size_t start = at - 1;
    for (int i = 0; i < 3 && start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80; ++i) --start;
    if (start + decode_at(text, start).length == at) return start;
    return at - 1;
}

void append_utf8(std::string& out, char32_t ch) {
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = 0xFFFD;
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

namespace {
constexpr char32_t kByteStandIn = 0xDC00;  // plus the byte, 0x80 to 0xFF
}  // namespace

Decoded decode_keeping_bytes(std::string_view text, std::size_t at) {
    Decoded d = decode_at(text, at);
    if (d.ch == 0xFFFD && d.length == 1) d.ch = kByteStandIn + static_cast<unsigned char>(text[at]);
    return d;
}

void append_keeping_bytes(std::string& out, char32_t ch) {
    if (ch >= kByteStandIn + 0x80 && ch <= kByteStandIn + 0xFF)
        out += static_cast<char>(ch - kByteStandIn);
    else
        append_utf8(out, ch);
}

std::string valid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        Decoded d = decode_at(text, i);
        if (d.ch == 0xFFFD)
            append_utf8(out, 0xFFFD);
        else
            out.append(text.substr(i, d.length));
        i += d.length;
    }
    return out;
}

char32_t lower_char(char32_t ch) {
    if (ch < 0x80) return (ch >= 'A' && ch <= 'Z') ? ch + 32 : ch;
    // Latin-1 capitals, but the multiplication sign.
    if (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7) return ch + 32;
    // Latin Extended-A pairs (capital even, small odd), with its odd ranges.
    if (ch == 0x130) return 'i';
    if (ch >= 0x100 && ch <= 0x137) return ch | 1;
    if (ch >= 0x139 && ch <= 0x148) return (ch & 1) ? ch + 1 : ch;
    if (ch >= 0x14A && ch <= 0x177) return ch | 1;
    if (ch == 0x178) return 0xFF;
    if (ch >= 0x179 && ch <= 0x17E) return (ch & 1) ? ch + 1 : ch;
    // Greek and Cyrillic.
    if (ch >= 0x391 && ch <= 0x3AB && ch != 0x3A2) return ch + 32;
    if (ch >= 0x410 && ch <= 0x42F) return ch + 32;
    if (ch >= 0x400 && ch <= 0x40F) return ch + 80;
    if (ch >= 0x460 && ch <= 0x481) return ch | 1;
    if (ch >= 0x48A && ch <= 0x4BF) return ch | 1;
    // Fullwidth Latin capitals.
    if (ch >= 0xFF21 && ch <= 0xFF3A) return ch + 32;
    return ch;
}

std::string lower_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        Decoded d = decode_at(text, i);
        if (d.ch < 0x80)
            out += static_cast<char>(lower_char(d.ch));
        else if (d.ch == 0xFFFD)
            out.append(text.substr(i, d.length));
        else
            append_utf8(out, lower_char(d.ch));
        i += d.length;
    }
    return out;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

bool is_alphanumeric(char32_t ch) {
    if (ch < 0x80) return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    // Outside ASCII every non-space, non-punctuation character counts as a
    // letter: the word keys then treat accented and CJK text as words.
    if (is_white_space(ch)) return false;
    if (ch >= 0x80 && ch <= 0xBF) return ch == 0xAA || ch == 0xB5 || ch == 0xBA || (ch >= 0xB2 && ch <= 0xB3) || ch == 0xB9;
    if (ch == 0xD7 || ch == 0xF7) return false;
    if (ch >= 0x2000 && ch <= 0x2BFF) return false;  // punctuation, symbols, arrows
    if (ch >= 0x3000 && ch <= 0x303F) return false;  // CJK punctuation
    if (ch >= 0xFF00 && ch <= 0xFF0F) return false;
    return ch != 0xFFFD;
}

}  // namespace shell
