// One entry of a vertical timeline (a toned dot with an icon on a rail, a
// title, a time and a body), text with a highlight band sweeping across it,
// and handing a text to the clipboard.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/quorl.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {

struct TimelineEntryOptions {
    SidePadding padding; // of the content column
    std::string_view time, body, icon; // empty: none; no icon: a dot glyph
    bool last = false;
    std::uint8_t density = 255;
    std::uint8_t tone = kToneNeutral;
};

// Give each entry its own id scope; the last one has no connector.
void timeline_entry(Ctx& ctx, std::string_view title, const TimelineEntryOptions& options = {});

struct ShimmerTextOptions {
    float width = 0;
    std::uint8_t width_kind = 0; // 0: the text's own width
    std::uint32_t style = kFontRegular;
    float size = 0;  // 0 or less: the normal text size
    Colour colour = 0; // zero: the muted text colour
    float speed = 0; // sweeps per second; 0 or less: 0.6
    bool no_wrap = false;
};

// Returns the text node.
std::int32_t shimmer_text(Ctx& ctx, std::string_view text, const ShimmerTextOptions& options = {});

// Nothing without a clipboard hook.
void copy_to_clipboard(Ctx& ctx, std::string_view text);

} // namespace quorl
