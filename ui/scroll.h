// Scroll areas: clipping containers whose content may outgrow the viewport.
// They scroll by the wheel (sideways with Shift when horizontal scrolling is
// on), by dragging the bar's thumb or pressing its track, and ease their
// offset toward the wanted one. scroll_container does the work for every
// scrolling widget; scroll_area builds its style from options.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/quorl.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {

struct ScrollAreaOptions {
    SidePadding padding_sides;
    float width = 0, height = 0;
    std::uint8_t width_kind = 0;  // as LabelOptions' width_kind; 0 none
    std::uint8_t height_kind = 0; // 0: fills the parent
    std::string_view id_label;
    float padding = 0;
    float gap = 0;
    Colour edge_colour = 0; // for the faded edges; a marker resolves
    bool horizontal = false;
    bool edges = false;
};

// Seconds the bar stays fully visible after the last wheel or drag scroll.
constexpr double kScrollBarLinger = 0.9;
constexpr float kScrollThumbMin = 28;

// Opens the container's content as the current parent: add the content,
// then end_container. Returns the container node.
std::int32_t scroll_area(Ctx& ctx, const ScrollAreaOptions& options);
// The shared scrolling step for an id and a container style; pushes the
// node as the current parent and returns it.
std::int32_t scroll_container(Ctx& ctx, std::uint32_t id, const Style& style, bool horizontal);
// An id for an unnamed child of the current parent, from the parent's id
// and its child count so far.
std::uint32_t auto_child_id(Ctx& ctx, std::uint32_t salt);

} // namespace quorl
