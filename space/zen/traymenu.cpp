/*
 * Runs one frame of a two-item menu and works out where its window goes. The two halves meet in
 * the popup's rectangle: tray_menu_frame() reports it in logical canvas pixels, and
 * place_tray_menu() turns it into a crop of the canvas and a window position in device pixels. The
 * frame function keeps nothing itself; whether the popup is open lives in the caller's Ctx.
 */
#include "space/zen/traymenu.h"

#include <algorithm>
#include <cmath>

#include "ui/widgets/disclosure.h"
#include "ui/widgets/overlay.h"

namespace zen {

namespace {

constexpr std::string_view kShowIcon = "\xEE\x88\x8A";  // U+E20A, a terminal window with a prompt
constexpr std::string_view kQuitIcon = "\xEE\x84\x8E";  // U+E10E, an arrow leaving a door
constexpr float kAnchorWidth = 200;
constexpr std::string_view kPopupLabel = "tray-menu";

std::int32_t round_px(float value) { return static_cast<std::int32_t>(std::lround(value)); }

}  // namespace

TrayMenuFrame tray_menu_frame(quorl::Ctx& ctx, float dt, bool open_request) {
    TrayMenuFrame frame;
    quorl::begin_frame(ctx, dt);
    quorl::Style root;
    root.width = quorl::fill();
    root.height = quorl::fill();
    quorl::open_node(ctx, root);
    quorl::canvas(ctx, std::string_view("tray-anchor"), quorl::fixed(kAnchorWidth), quorl::fixed(1));
    const std::uint32_t anchor = ctx.last_interactive_id;
    const std::uint32_t popup = quorl::id_from_label(ctx, kPopupLabel);
    // The request comes before begin_popup(), so the popup can appear in this same frame.
    if (open_request) quorl::set_popup_open(ctx, popup, true);
    quorl::PopupShow show;
    show.popup_id = popup;
    show.anchor_id = anchor;
    show.placement = quorl::kBelowLeft;
    show.padding = 6;
    show.gap = 0;
    show.menu = true;
    if (quorl::begin_popup(ctx, show).visible) {
        // The first item chosen in an event wins.
        quorl::MenuItemOptions show_item;
        show_item.icon = kShowIcon;
        if (quorl::menu_item(ctx, "Show tessaloo", show_item) && frame.chosen == TrayChoice::None)
            frame.chosen = TrayChoice::Show;
        quorl::menu_separator(ctx);
        quorl::MenuItemOptions quit_item;
        quit_item.icon = kQuitIcon;
        if (quorl::menu_item(ctx, "Quit tessaloo", quit_item) && frame.chosen == TrayChoice::None)
            frame.chosen = TrayChoice::Quit;
        quorl::end_popup(ctx);
    }
    quorl::end_container(ctx);
    quorl::end_frame(ctx);
    frame.open = quorl::popup_open(ctx, popup);
    // The popup's layer as the solver placed it.
    for (std::int32_t root : ctx.layer_roots) {
        // Read after end_frame(), once the layout is solved. When no layer carries the popup's id,
        // the rectangle keeps its default.
        const quorl::Node& n = ctx.nodes[static_cast<std::size_t>(root)];
        if (n.layer_id == popup) frame.popup = {n.x, n.y, n.w, n.h};
    }
    return frame;
}

// 144 DPI gives 1.5; 72 or 0 gives 1.
float tray_menu_scale(std::uint32_t dpi) { return static_cast<float>(std::max<std::uint32_t>(dpi, 96)) / 96.0f; }

std::optional<TrayPlacement> place_tray_menu(std::int32_t anchor_x, std::int32_t anchor_y, quorl::Rect popup,
                                             core::Rect work, float scale) {
    // A popup without a size has no place yet; the caller can try again after another frame.
    if (popup.width <= 0 || popup.height <= 0) return std::nullopt;
    const std::int32_t width = round_px(popup.width * scale), height = round_px(popup.height * scale);
    // Above the point; below it when there is no room above; never above the work area.
    std::int32_t top = anchor_y - height;
    // With a work area from 0 to 1040 and a menu 100 high, an anchor at 1030 gives top 930. An
    // anchor at 50 would give -50, so the menu opens downwards from 50.
    if (top < work.y) top = std::min(anchor_y, work.bottom() - height);
    top = std::max(top, work.y);
    // The left limit is applied last, so a menu wider than the work area keeps its left edge in
    // view.
    const std::int32_t left = std::max(work.x, std::min(anchor_x, work.right() - width));
    // Room for the popup's shadow around it.
    TrayPlacement placed;
    placed.crop_x = round_px(std::max(0.0f, popup.x - 18) * scale);
    placed.crop_y = round_px(std::max(0.0f, popup.y - 12) * scale);
    // The size is the difference of two rounded edges, so the far edge lands on its own rounded
    // pixel. The shadow's room is cut at the canvas.
    placed.crop_width = round_px(std::min(popup.x + popup.width + 18, kTrayCanvasWidth) * scale) - placed.crop_x;
    placed.crop_height = round_px(std::min(popup.y + popup.height + 24, kTrayCanvasHeight) * scale) - placed.crop_y;
    // The window starts at the crop, not at the popup. At scale 1, popup.x = 30 gives crop_x = 12
    // and a window 18 left of `left`, which puts the popup itself at `left`.
    placed.window_x = left + placed.crop_x - round_px(popup.x * scale);
    placed.window_y = top + placed.crop_y - round_px(popup.y * scale);
    return placed;
}

}  // namespace zen
