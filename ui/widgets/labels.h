// The small text widgets: label, heading, wrapped label, caption, inline
// label, the labelled-field wrapper, an icon glyph, a text link and key caps.
// Labels show only their text before the first "##".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/quorl.h"

namespace quorl {

// Text styles: the font roles of ctx.h (0 regular .. 4 icons).
struct LabelOptions {
    float width = 0;
    std::uint8_t width_kind = 0; // SizeKind value; 0 none
    std::uint32_t style = kFontRegular;
    float size = 0;       // 0 or less: the normal text size; always times the text scale
    Colour colour = 0;    // visible colours as they are, markers resolved, else text
    float line_height = 0; // above 0: replaces 1.45
    std::uint8_t align = 0; // 0 none, else TextAlign + 1
    bool truncate = false;  // one line, full text as a tooltip when cut
    bool tabular = false;   // digits of equal width
};

// Widths given by a kind byte, the SizeKind values with 0 meaning none:
// 1 fill (the value as weight, 1 when not above 0), 2 fixed, 3 percent.
std::optional<Size> size_from_kind(float value, std::uint8_t kind);

std::int32_t label(Ctx& ctx, std::string_view text, const LabelOptions& options = {});
// Levels 1..4 (clamped): 36, 28, 22, 17.
void heading(Ctx& ctx, std::string_view text, int level);
void wrapped_label(Ctx& ctx, std::string_view text);
std::int32_t caption(Ctx& ctx, std::string_view text);
// Without a label nothing is added and the result is empty; otherwise a
// column is opened holding the label: add the field, then end_container.
std::optional<std::int32_t> field_label(Ctx& ctx, std::optional<std::string_view> text, float width,
                                        std::uint8_t width_kind);
// Size 0 or less: 16; a zero colour that is no marker: text.
std::int32_t icon_glyph(Ctx& ctx, std::string_view glyph, float size, Colour colour);
bool link(Ctx& ctx, std::string_view text);
// A shortcut such as "Ctrl K": one cap per space-separated piece.
void key_caps(Ctx& ctx, std::string_view text);

// Paint of a growing underline at 0.82 of the node's height, amount 0..1 of
// the width inside the horizontal paddings.
void underline_on_hover(Ctx& ctx, std::int32_t node, float amount, Colour colour);

} // namespace quorl
