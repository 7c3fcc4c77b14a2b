// Small layout widgets: the toggle group (a row of pill toggles, exclusive
// or independent), split panes with a draggable divider, and image boxes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ui/quorl.h"

namespace quorl {

constexpr int kMaxToggleButtons = 32;
constexpr float kDefaultPaneMinimum = 120;
constexpr std::uint32_t kSplitHandleKey = 0x77;
constexpr std::uint32_t kSplitDividerKey = 0x78;
constexpr std::uint32_t kSplitOverlayKey = 0x79;

struct ToggleGroupStyle {
    SideOverrides padding_overrides{};
    std::span<const std::string_view> icons;
    bool exclusive = false;
    bool icon_only = false;
    std::uint8_t size = 0;
    std::uint8_t density = 255;
};

// True when a button was clicked (the selection has then changed).
bool toggle_group(Ctx& ctx, std::string_view label, std::span<const std::string_view> labels, std::span<bool> selected,
                  const ToggleGroupStyle& style);

struct SplitOptions {
    float width = 0;
    std::uint8_t width_kind = 0; // 0: Fill 1; else a SizeKind + 1
    float height = 0;
    std::uint8_t height_kind = 0;
    float min_first = 0, min_second = 0; // 0 or less: 120
    bool stacked = false;
};

// begin_split, the first pane's content, split_next, the second pane's
// content, end_split. The ratio is written while the divider is dragged.
void begin_split(Ctx& ctx, std::string_view label, float& ratio, const SplitOptions& options);
void split_next(Ctx& ctx);
void end_split(Ctx& ctx);
// The divider's drag handle: an overlay along the split and, once the
// divider has a rectangle, a 9-unit grip centred on it, lit by highlight.
void split_handle(Ctx& ctx, std::uint32_t split_id, float highlight, bool stacked);


} // namespace quorl
