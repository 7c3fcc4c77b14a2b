#pragma once
// The main window's own title bar, 40 units high: two drag areas that move,
// maximise and restore the window; on the left the menus and tabs, on the
// right the tools and the three window buttons; on wide windows the
// environment switch in the middle, in the same row as the tools so that
// neither ever lies over the other. Every request is an action or a window
// request code, applied by the application after the frame.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "space/views/actions.h"
#include "space/views/frame_input.h"
#include "space/views/overlay.h"
#include "ui/ctx.h"

namespace views {

inline constexpr float title_bar_height = 40;
inline constexpr float wide_title_width = 1200;  // from here the environment switch is centred
inline constexpr float title_card_room = 116;    // the least width of a feature's card beside the tools

// What the title bar hands the main build in one frame.
struct TitleBarOutput {
    std::vector<OverlayAction> actions;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> page_tab_ids;  // page id, widget id
    std::optional<std::pair<std::uint64_t, std::string>> last_tab_click;
    std::optional<std::pair<std::uint64_t, std::string>> space_rename;
    std::optional<std::string> workspace_rename;
    bool settings_request = false;
    bool palette_request = false;  // the main menu's "Commands…"
};

struct TitleBarInputs {
    TitleBarOutput& out;
    Overlay& overlay;  // the drag areas' press state and the window-request queue
    const ViewFlags& flags;
    float scale = 1;
    float width = 0;  // logical
    const TitleCardDraw* title_card = nullptr;  // none: no feature card
};

void title_bar(quorl::Ctx& ctx, TitleBarInputs& in);
void title_tools(quorl::Ctx& ctx, const ViewFlags& flags, float width, TitleBarOutput& out);
// The environment picked this frame, or 255. Glyphs show from a width of
// 720 unless `glyphs` is off.
std::uint8_t environment_switch(quorl::Ctx& ctx, std::uint8_t current, float width, bool glyphs = true);

// The room the title row leaves the centred environment switch, as the last
// frame laid it out: from the left group's end to the tools' start, and the
// switch's width then (and with its glyphs, once known; 0 before).
struct SwitchRoom {
    float left = 0, right = 0;
    float switch_width = 0, glyph_width = 0;
};
inline constexpr float switch_margin = 8;  // kept free on each side of the switch
inline constexpr float switch_gap = 2;     // the title row's gap between its parts
// How the switch is placed: the fill weights of the room before and after
// it, and whether it shows its glyphs.
struct SwitchPlace {
    float before = 1, after = 1;
    bool glyphs = true;
};
// Centred on the window where the room allows; otherwise as near the centre
// as the margins let it; glyphs only where the switch with them fits.
SwitchPlace environment_place(const SwitchRoom& room, float window_width);
void zoom_controls(quorl::Ctx& ctx, bool full, const ViewFlags& flags, std::vector<OverlayAction>& actions);

// The left group of the title bar: the menus, the view switch and the tabs.
void title_tabs(quorl::Ctx& ctx, const ViewFlags& flags, float scale, float width, TitleBarOutput& out);

// ---- rules shared by the title bar's parts and their tests ----

// Below this width the switches show their glyphs only.
float tab_threshold(std::size_t tab_count, std::uint64_t view);
// A press that has travelled this far (3 units) starts moving the window.
bool drag_moves(std::pair<float, float> press, float x, float y);
// A space tab's label: up to 22 characters, else 21 and "…".
std::string space_tab_label(std::string_view name);
// How many characters of the workspace's name its menu button shows.
std::size_t workspace_name_chars(float width);
// A logical rectangle in window pixels: left and top rounded down, right and
// bottom up.
core::Rect to_window_pixels(float x, float y, float w, float h, float scale);
// The tooltip of a space tab.
std::string space_tab_tooltip(const TabItem& tab);

}  // namespace views
