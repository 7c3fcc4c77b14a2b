/*
 * Turns counts and ages into short texts, finds a web address that one edit inserted, and draws
 * placeholder rows. The address search compares the text before and after the edit byte by byte,
 * then hands the inserted piece to the UTF-8 helpers, which trim it and look for white space
 * inside. Nothing is kept between calls.
 */
#include "space/views/pagetext.h"

#include <algorithm>
#include <array>

#include "ui/widgets/progress.h"

namespace views {

namespace {

constexpr float kLoadingRowHeight = 28;
constexpr float kLoadingBarHeight = 18;
constexpr float kLoadingGap = 8;
constexpr std::size_t kShortestLink = 9;  // "https://x": longer than 8 bytes

bool continuation_byte(unsigned char c) { return (c & 0xC0) == 0x80; }

bool on_boundary(std::string_view text, std::size_t at) {
    return at == 0 || at >= text.size() || !continuation_byte(static_cast<unsigned char>(text[at]));
}

// Decodes the UTF-8 character at `at`; a broken sequence reads as its byte.
char32_t decode_at(std::string_view text, std::size_t at, std::size_t& length) {
    const auto b0 = static_cast<unsigned char>(text[at]);
    // The lead byte gives the length. A stray continuation byte matches no pattern and counts as
    // one byte, as does a sequence cut off by the end of the text.
    std::size_t n = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 1;
    if (at + n > text.size()) n = 1;
    if (n == 1) {
        length = 1;
        return b0;
    }
    // The shift leaves the lead byte's payload bits: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. C2 A0
    // gives 2, then 2 * 64 + 0x20 = 0xA0.
    char32_t c = b0 & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(text[at + i]);
        if (!continuation_byte(b)) {
            length = 1;
            return b0;
        }
        c = (c << 6) | (b & 0x3F);
    }
    length = n;
    return c;
}

// The Unicode White_Space set.
bool white_space(char32_t c) {
    constexpr std::array<char32_t, 14> others = {0x85,   0xA0,   0x1680, 0x2028, 0x2029, 0x202F, 0x205F,
                                                 0x3000, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020};
    if (c >= 0x2000 && c <= 0x200A) return true;
    return std::find(others.begin(), others.end(), c) != others.end();
}

// Not core::trim_white_space: decode_at reads overlong forms as their
// character, so an overlong space is trimmed here and kept there.
std::string_view trim_white(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t n = 1;
        if (!white_space(decode_at(text, start, n))) break;
        start += n;
    }
    std::size_t end = text.size();
    while (end > start) {
        // Steps back to the lead byte of the last character. If the character decoded there does
        // not end exactly at `end`, the tail is broken UTF-8 and trimming stops.
        std::size_t back = end - 1;
        while (back > start && continuation_byte(static_cast<unsigned char>(text[back]))) --back;
        std::size_t n = 1;
        if (!white_space(decode_at(text, back, n)) || back + n != end) break;
        end = back;
    }
    return text.substr(start, end - start);
}

bool holds_white_space(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t n = 1;
        if (white_space(decode_at(text, at, n))) return true;
        at += n;
    }
    return false;
}

}  // namespace

std::string group_thousands(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: for 1234567, before
        // indexes 1 (six left) and 4 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

std::string time_ago(std::uint64_t now, std::uint64_t then) {
    // Both times are in seconds. The test comes before the subtraction because an unsigned
    // difference would wrap to a huge age.
    const std::uint64_t d = then > now ? 0 : now - then;
    if (d < 60) return "just now";
    if (d < 3600) return std::to_string(d / 60) + " min ago";
    if (d < 86400) return std::to_string(d / 3600) + " h ago";
    if (d < 2 * 86400) return "1 day ago";
    return std::to_string(d / 86400) + " days ago";
}

std::optional<std::string> pasted_link(std::string_view before, std::string_view after) {
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t p = 0;
    while (p < shorter && before[p] == after[p]) ++p;
    std::size_t s = 0;
    while (s < shorter && before[before.size() - 1 - s] == after[after.size() - 1 - s]) ++s;
    // Prefix and suffix may not claim the same bytes of `before`. From "aa" to "aaa" both count 2;
    // the suffix drops to 0 and the inserted piece is the last "a".
    s = std::min(s, before.size() - p);
    // From "aaa" to "aa" the prefix is 2 and the suffix 1, so the end (1) lies before the start
    // (2): text was removed, and the length below would underflow.
    if (after.size() - s < p) return std::nullopt;
    const std::size_t end = after.size() - s;
    // Bytes were compared, not characters: replacing C3 A9 with C3 A8 leaves a shared C3, and the
    // piece would start inside a character.
    if (!on_boundary(after, p) || !on_boundary(after, end)) return std::nullopt;
    const std::string_view piece = trim_white(after.substr(p, end - p));
    if (piece.size() < kShortestLink) return std::nullopt;
    if (!piece.starts_with("http://") && !piece.starts_with("https://")) return std::nullopt;
    if (holds_white_space(piece)) return std::nullopt;
    return std::string(piece);
}

void loading_rows(quorl::Ctx& ctx) {
    quorl::Style rows;
    rows.width = quorl::fill();
    rows.gap = kLoadingGap;
    quorl::column(ctx, rows);
    for (std::uint32_t i = 0; i < 2; ++i) {
        quorl::push_id(ctx, i);
        quorl::Style row;
        row.width = quorl::fill();
        row.height = quorl::fixed(kLoadingRowHeight);
        row.direction = quorl::Direction::Row;
        row.align = quorl::Align::Center;
        quorl::row(ctx, row);
        quorl::skeleton(ctx, 1, 1, kLoadingBarHeight);
        quorl::end_container(ctx);
        quorl::pop_id(ctx);
    }
    quorl::end_container(ctx);
}

}  // namespace views
