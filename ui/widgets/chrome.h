// Window chrome: the library's own title bar (drag area, dot and title,
// theme switch, minimise, maximise or restore, close), the window buttons
// it is made of, and the status bar with its items, texts and progress.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/quorl.h"

namespace quorl {

enum WindowCommand : std::uint8_t { kWindowMove = 0, kWindowMinimise = 1, kWindowMaximise = 2, kWindowClose = 3 };

constexpr float kTitleBarHeight = 34;
constexpr float kStatusRowHeight = 22;
constexpr float kDragStartDistance = 3; // units the pointer travels before the window moves

// Kept by the caller for its window.
struct TitleBarDrag {
    bool armed = false;
    float x = 0, y = 0; // pointer at the press, relative to the drag area
};

struct TitleBarOptions {
    SideOverrides padding_overrides{};
    std::string_view title;
    std::optional<Colour> dot;
    bool theme_switch = false;
    std::optional<Colour> background;
    std::uint8_t density = 255;
};

// Colour roles of a status icon (apart from the badge tones of widget_kit.h,
// which number their hues otherwise).
enum StatusTone : std::uint8_t {
    kStatusNeutral, kStatusBlue, kStatusSuccess, kStatusWarning, kStatusDanger, kStatusViolet, kStatusTeal, kStatusMagenta,
    kStatusAccent,
};

struct StatusBarOptions {
    SideOverrides padding_overrides{};
    bool no_top_line = false;
    std::uint8_t density = 255;
};

struct StatusItemOptions {
    std::optional<std::string_view> icon;
    std::optional<std::string_view> tooltip;
    std::uint8_t tone = kStatusNeutral;
    bool disabled = false;
};

struct StatusProgressOptions {
    std::optional<std::string_view> label;
    float bar_width = 0; // 0 = 64
    bool indeterminate = false;
};

void window_command(Ctx& ctx, std::uint8_t code);
bool is_window_maximized(Ctx& ctx);
bool window_button(Ctx& ctx, std::string_view label, std::string_view glyph, bool close_style);
void title_bar(Ctx& ctx, TitleBarDrag& drag, const TitleBarOptions& options);

// Opens the bar; declare its items, then pop_id and end_container.
void status_bar(Ctx& ctx, std::string_view label, const StatusBarOptions& options);
bool status_item(Ctx& ctx, std::string_view label, const StatusItemOptions& options);
void status_text(Ctx& ctx, std::string_view text, const StatusItemOptions& options);
void status_progress(Ctx& ctx, float fraction, const StatusProgressOptions& options);
void status_spacer(Ctx& ctx);
// A 1-unit line in the border colour along the node's top or bottom edge.
void attach_edge_line(Ctx& ctx, std::int32_t node, bool top);

} // namespace quorl
