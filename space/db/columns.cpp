/*
 * Chooses a grid column's starting width and alignment and shortens type names, long texts and
 * large counts for display. The width and the number test look for known words inside the
 * lowercased type name, so a length or precision after it does no harm. Lengths are counted in
 * UTF-8 code points, not bytes, and nothing is kept between calls.
 */
#include "space/db/columns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <utility>

namespace db {
namespace {

bool holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool holds_any(std::string_view text, std::initializer_list<std::string_view> parts) {
    return std::ranges::any_of(parts, [&](std::string_view p) { return holds(text, p); });
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The order of the tests matters: timestamp comes before the looser time test, which would accept
// it too. Of the names holding char(, those without var, such as char(10), get 150; varchar(20)
// and unknown types get 240.
float minimum_width(std::string_view t) {
    if (holds_any(t, {"bool", "smallint", "int2"}) || t == "oid") return 90;
    if (holds_any(t, {"bigint", "int8", "integer", "int4", "serial"}) || t == "int") return 110;
    if (holds_any(t, {"numeric", "decimal", "real", "double", "float", "money"})) return 120;
    if (holds(t, "uuid")) return 290;
    if (holds(t, "timestamp")) return 190;
    if (t == "date") return 120;
    if (t.size() >= 4 && t.starts_with("time")) return 110;
    if (holds(t, "json")) return 260;
    if (!holds(t, "char(") || holds(t, "var")) return 240;
    return 150;
}

}  // namespace

std::size_t character_count(std::string_view text) {
    return std::size_t(std::ranges::count_if(text, [](char c) { return !continuation(c); }));
}

std::string cut_text(std::string_view text, std::size_t limit) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (continuation(text[i])) continue;
        // Reached at the first character beyond the limit: abcd cut at 3 stops at d and gives
        // abc…, while abc comes back whole. i stands on a lead byte here, so the cut falls between
        // two characters.
        if (seen == limit) return std::string(text.substr(0, i)) + "…";
        ++seen;
    }
    return std::string(text);
}

std::string format_approx_count(std::int64_t count) {
    if (count < 0) return {};
    if (count < 1000) return std::to_string(count);
    constexpr const char* suffixes[] = {"k", "M", "B", "T", "P", "E"};
    double value = double(count) / 1000;
    std::size_t unit = 0;
    // Rounded as shown: 999,960 reads 1M, not 1000k.
    while (value >= 999.5 && unit + 1 < std::size(suffixes)) {
        value /= 1000;
        ++unit;
    }
    char buffer[32];
    // One decimal below 9.95 and none from there on: 1,234 reads 1.2k and 9,960 reads 10k.
    std::snprintf(buffer, sizeof buffer, value < 9.95 ? "%.1f" : "%.0f", value);
    std::string text = buffer;
    if (text.ends_with(".0")) text.resize(text.size() - 2);
    return text + suffixes[unit];
}

bool shown_in_utc(std::string_view type) {
    const std::size_t first = type.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return false;
    type.remove_prefix(first);
    // timestamp(3) with time zone matches; timestamp without time zone doesn't, since its
    // "without" breaks up the words looked for.
    return type.starts_with("timestamptz") ||
           (type.starts_with("timestamp") && type.find("with time zone") != std::string_view::npos);
}

std::string short_type_name(std::string_view type) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> forms{{
        {"real", "float4"},
        {"bigint", "int8"},
        {"integer", "int4"},
        {"boolean", "bool"},
        {"smallint", "int2"},
        {"character", "bpchar"},
        {"double precision", "float8"},
        {"character varying", "varchar"},
        {"time with time zone", "timetz"},
        {"time without time zone", "time"},
        {"timestamp with time zone", "timestamptz"},
        {"timestamp without time zone", "timestamp"},
    }};
    const std::size_t first = type.find_first_not_of(" \t\r\n");
    const std::size_t last = type.find_last_not_of(" \t\r\n");
    const std::string_view trimmed = first == std::string_view::npos ? std::string_view() : type.substr(first, last - first + 1);
    // Only a whole name matches. A type with a length keeps its long form and is cut, so character
    // varying(255) becomes character varying(… at 18 characters.
    for (const auto& [long_form, short_form] : forms)
        if (trimmed == long_form) return std::string(short_form);
    return cut_text(trimmed, short_type_characters);
}

float column_width_for_type(std::string_view type, std::string_view header) {
    const float minimum = minimum_width(lower(type));
    // The header "id  int4  · PK" has 14 characters and asks for 14 * 7.5 + 56 = 161, more than
    // the 110 of an integer.
    const float estimate = float(character_count(header)) * 7.5f + 56;
    const float width = std::isnan(estimate) ? minimum : std::max(minimum, estimate);
    return std::min(width, max_column_width);
}

bool is_numeric_type(std::string_view type) {
    const std::string t = lower(type);
    // Both names contain "int", so they are ruled out before the search for number types.
    if (holds(t, "interval") || holds(t, "point")) return false;
    return holds_any(t, {"int", "serial", "numeric", "decimal", "real", "double", "float", "money"});
}

}  // namespace db
