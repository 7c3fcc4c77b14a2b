#pragma once
// What the set-up wizard's and the New project dialog's views share: the
// glyphs they show, text styles and rows.

#include <cstdint>
#include <string_view>

#include "ui/quorl.h"
#include "ui/widgets/labels.h"

namespace git::wizard_kit {

// Glyphs of the built-in icon font.
inline constexpr std::string_view kGlyphSparkles = "\xEE\x90\x92";  // U+E412
inline constexpr std::string_view kGlyphSliders = "\xEE\x85\x94";   // U+E154
inline constexpr std::string_view kGlyphPackage = "\xEE\x82\xB2";   // U+E0B2
inline constexpr std::string_view kGlyphCheck = "\xEE\x88\xA6";     // U+E226
inline constexpr std::string_view kGlyphRetry = "\xEE\x85\x88";     // U+E148
inline constexpr std::string_view kGlyphLog = "\xEE\x83\x8C";       // U+E0CC
inline constexpr std::string_view kGlyphTrash = "\xEE\x86\x8E";     // U+E18E
inline constexpr std::string_view kGlyphBack = "\xEE\x81\x88";      // U+E048
inline constexpr std::string_view kGlyphNext = "\xEE\x81\x89";      // U+E049
inline constexpr std::string_view kGlyphFolder = "\xEE\x89\x87";    // U+E247
inline constexpr std::string_view kGlyphCreate = "\xEE\x84\xBD";    // U+E13D

// Text of a size in a palette entry, across its column.
inline quorl::LabelOptions text(float size, std::uint8_t colour, bool one_line = false) {
    quorl::LabelOptions o;
    o.size = size;
    o.colour = quorl::theme_marker(colour);
    if (!one_line) {
        o.width = 1;
        o.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fill);
    }
    return o;
}
inline quorl::LabelOptions strong(float size) {
    quorl::LabelOptions o = text(size, 5, true);
    o.style = quorl::kFontMedium;
    return o;
}

inline void open_row(quorl::Ctx& ctx, float gap = 8) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.gap = gap;
    row.align = quorl::Align::Center;
    quorl::open_node(ctx, row);
}
// A text field with its buttons beside it, their bottoms in line, across the
// column.
inline void open_field_row(quorl::Ctx& ctx) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.width = quorl::fill();
    row.gap = 8;
    row.align = quorl::Align::End;
    quorl::open_node(ctx, row);
}
inline void open_column(quorl::Ctx& ctx, float gap = 8) {
    quorl::Style column;
    column.width = quorl::fill();
    column.gap = gap;
    quorl::open_node(ctx, column);
}

}  // namespace git::wizard_kit
