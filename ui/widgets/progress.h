// Busy and progress indicators drawn by a paint routine on one node: the
// progress bar (an eased fill, or a sliding segment when indeterminate), the
// skeleton placeholder with its travelling shimmer, and the arc spinner.
// Indeterminate bars, skeletons and spinners ask for frames while shown.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/quorl.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {

struct ProgressOptions {
    std::string_view label; // shown above the bar on the left
    float width = 0;
    std::uint8_t width_kind = 0; // as LabelOptions' width_kind; 0 none
    float height = 0;            // 6 when 0 or less
    std::uint8_t tone = 0;       // 0 the neutral primary fill, else a Tone
    bool indeterminate = false;
    bool show_percent = false;
};

// What the bar's paint draws from, captured each frame.
struct ProgressPaint {
    double now = 0;
    Colour track = 0, fill = 0;
    float value = 0; // shown value 0..1
    bool indeterminate = false;
};
void paint_progress(Ctx& ctx, std::int32_t node, const ProgressPaint& look);

// Returns the bar node.
std::int32_t progress_bar(Ctx& ctx, float value, const ProgressOptions& options = {});
// The percentage text of a value: value × 100 + 0.5 truncated, then "%".
std::string percent_text(float value);

struct SkeletonPaint {
    double now = 0;
    Colour base = 0, highlight = 0;
    bool animated = false;
};
void paint_skeleton(Ctx& ctx, std::int32_t node, const SkeletonPaint& look);
// Kind as LabelOptions' width_kind (1 fills with the width as weight); kind
// 0 fills. Height 14 when 0 or less.
std::int32_t skeleton(Ctx& ctx, float width, std::uint8_t width_kind, float height);

// A size × size ring with a turning bright arc.
std::int32_t spinner(Ctx& ctx, float size, Colour colour);
// 20 when size is 0 or less, in the secondary text colour.
std::int32_t busy_spinner(Ctx& ctx, float size = 0);

} // namespace quorl
