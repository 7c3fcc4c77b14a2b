// Sheets: modal dialogs centred over a dimmed backdrop, with a title, an
// optional description and close button, and the caller's content. Sheets
// stack in the order they open; only the topmost reacts to Escape and to a
// click on its backdrop.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/quorl.h"

namespace quorl {

constexpr std::uint32_t kSheetKey = 0xD1A106;         // title id XOR this
constexpr std::uint32_t kSheetBackdropKey = 0x5C819;  // sheet id XOR this
constexpr std::uint32_t kSheetPanelKey = 0x9A4E;      // sheet id XOR this
constexpr float kSheetDefaultWidth = 440;
constexpr int kMaxModalDepth = 8;

struct SheetOptions {
    SideOverrides padding{};
    std::optional<std::string_view> description;
    float width = 0; // 0 or less: 440
    float backdrop_blur = 0;
    float backdrop_opacity = 0; // 0: the scrim's own alpha
    float backdrop_blur_extent = 0;
    bool hide_close = false;
    bool keep_open = false;
    std::uint8_t density = 255;
};

// Where the topmost open sheet's panel lay in the last frame it was drawn
// in: the toast stack keeps clear of it, so a toast never covers the
// sheet's buttons.
constexpr std::uint32_t kSheetClearKey = 0x5EE8;
struct SheetClear {
    std::uint64_t frame = 0;  // the frame that drew it; another frame's is stale
    Rect panel;
    std::uint32_t order = 0;
};

struct SheetState {
    float value = 0, velocity = 0;
    bool was_open = false;
    std::uint64_t opened_frame = 0;
    std::uint32_t order = 0;
};

// True when the caller must add the content and then call end_sheet.
bool sheet(Ctx& ctx, std::string_view title, bool& open, const SheetOptions& options);
void end_sheet(Ctx& ctx);
// A row for the sheet's buttons, aligned to the end; close it with end_container.
void sheet_actions(Ctx& ctx);

} // namespace quorl
