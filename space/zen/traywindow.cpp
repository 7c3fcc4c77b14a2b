/*
 * Drives the tray menu's window from opening to choice. open_tray_menu() records the point and its
 * monitor, and then openings, input events and animation ticks all go through paint(), which runs
 * a frame, places the popup once, copies its part of the canvas to the window and returns the
 * choice for act_on(). The state is in ZenState's tray_menu: `active` follows the popup and `open`
 * the window, and the two differ while a popup waits for its place. The notch is told when the
 * window opens or closes.
 */
#include "space/zen/traywindow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "plat/popup.h"
#include "plat/present.h"
#include "render/texture_store.h"
#include "space/views/overlay.h"
#include "space/zen/state.h"
#include "ui/quorl.h"

namespace zen {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kAnimationFrame = std::chrono::milliseconds(16);

// Dropping the placement makes the next opening compute its own. `active` and the popup's state in
// the Ctx are left to the caller.
void close_window(TrayMenu& menu) {
    if (menu.window && menu.open) plat::hide_popup(*menu.window);
    menu.open = false;
    menu.placement.reset();
}

// The notch keeps below the menu while it is open.
void note_menu_open(ZenState& zen) {
    if (!zen.notch) return;
    zen.notch->state.tray_menu_open = zen.tray_menu.open;
    zen.notch->state.dirty = true;
}

// One frame of the menu, shown at its place; the item chosen in it.
TrayChoice paint(ZenState& zen, const ZenHost& host) {
    TrayMenu& menu = zen.tray_menu;
    quorl::Ctx& ctx = *menu.view.ui;
    const Clock::time_point now = host.now();
    // The first frame has no elapsed time. last_frame survives a closing, so without the cap of
    // 0.1 s a menu reopened a minute later would advance its animations by that minute.
    const float dt = menu.last_frame ? std::min(std::chrono::duration<float>(now - *menu.last_frame).count(), 0.1f) : 0.0f;
    menu.last_frame = now;
    const float scale = menu.view.scale;
    // The comparison must come before the assignments below, which would hide the change.
    if (ctx.window_width != kTrayCanvasWidth || ctx.window_height != kTrayCanvasHeight || ctx.ui_scale != scale)
        ctx.repaint_frames = std::max(ctx.repaint_frames, 2);
    ctx.window_width = kTrayCanvasWidth;
    ctx.window_height = kTrayCanvasHeight;
    ctx.ui_scale = scale;
    views::apply_theme(ctx, host.colours());
    if (!menu.fonts_loaded) {
        menu.fonts_loaded = true;
        views::load_ui_fonts(ctx);  // a face that fails leaves the default fonts
    }
    // The request is used up by this frame; left set, it would open the popup again on the frame
    // after a choice or Escape.
    const TrayMenuFrame frame = tray_menu_frame(ctx, dt, std::exchange(menu.open_requested, false));
    menu.active = frame.open;
    // A frame that closes the popup can also carry the choice that closed it, so the choice is
    // still returned after the window is hidden.
    if (!frame.open) {
        close_window(menu);
        note_menu_open(zen);
        return frame.chosen;
    }
    if (!menu.placement) {
        menu.placement = place_tray_menu(menu.view.x, menu.view.y, frame.popup, menu.view.work, scale);
        if (!menu.placement) {
            ctx.repaint_frames = std::max(ctx.repaint_frames, 1);  // not laid out yet: the next frame places it
            return frame.chosen;
        }
    }
    const TrayPlacement& at = *menu.placement;
    const auto width = static_cast<std::int32_t>(std::lround(kTrayCanvasWidth * scale));
    const auto height = static_cast<std::int32_t>(std::lround(kTrayCanvasHeight * scale));
    std::vector<std::uint32_t> canvas(static_cast<std::size_t>(width) * height, 0);
    render::RenderTarget target;
    // The renderer takes bytes, so the 32-bit pixels are passed as a byte view with a stride of
    // four bytes per pixel.
    target.buffer = {reinterpret_cast<std::uint8_t*>(canvas.data()), canvas.size() * 4};
    target.width = width;
    target.height = height;
    target.stride = static_cast<std::int64_t>(width) * 4;
    target.clip = {0, 0, width, height};
    menu.view.textures->render(ctx.draw, ctx.atlas_texture, target);
    // The crop edges are rounded separately from the canvas size, so they are held to the canvas
    // before rows are copied from it.
    const std::int32_t crop_x = std::clamp(at.crop_x, 0, width), crop_y = std::clamp(at.crop_y, 0, height);
    const std::int32_t crop_w = std::clamp(at.crop_width, 0, width - crop_x);
    const std::int32_t crop_h = std::clamp(at.crop_height, 0, height - crop_y);
    if (crop_w == 0 || crop_h == 0) return frame.chosen;
    std::vector<std::uint32_t> shown(static_cast<std::size_t>(crop_w) * crop_h);
    for (std::int32_t y = 0; y < crop_h; ++y)
        std::copy_n(canvas.begin() + static_cast<std::ptrdiff_t>(y + crop_y) * width + crop_x, crop_w,
                    shown.begin() + static_cast<std::ptrdiff_t>(y) * crop_w);
    // The pixels and position are set before the window is shown, so it does not appear empty or
    // at its previous place.
    if (!plat::present_layered(*menu.window, shown, crop_w, crop_h, plat::ScreenPoint{at.window_x, at.window_y})) {
        close_window(menu);  // a failed presentation leaves the menu hidden
        return frame.chosen;
    }
    if (!menu.open) {
        plat::show_popup(*menu.window);
        // In front with the focus, so that a click elsewhere closes it.
        plat::activate_popup(*menu.window);
        menu.open = true;
        menu.shown_once = true;
        note_menu_open(zen);
    }
    return frame.chosen;
}

// None asks for nothing. The compact panel needs both Zen mode and a main window that has stepped
// aside; otherwise Show restores the whole window.
void act_on(const ZenState& zen, TrayChoice choice, const ZenHost& host) {
    if (choice == TrayChoice::Quit) {
        host.ask(views::act::QuitApp{});
    } else if (choice == TrayChoice::Show) {
        // In Zen mode the window comes back as the compact panel beside the notch.
        if (zen.mode && host.window_place().stepped_aside) host.ask(ShowCompactPanel{});
        else host.ask(ShowWindow{});
    }
}

}  // namespace

TrayMenuState new_tray_menu_state() {
    TrayMenuState state;
    state.textures = render::create_software_renderer();
    state.ui = std::make_unique<quorl::Ctx>();
    // The context's textures go into the same renderer that paint() later draws with, so the atlas
    // it names can be found there.
    quorl::set_platform_hook(*state.ui, render::software_texture_store(state.textures));
    state.created = std::chrono::steady_clock::now();
    return state;
}

void open_tray_menu(ZenState& zen, std::int32_t x, std::int32_t y, const ZenHost& host) {
    TrayMenu& menu = zen.tray_menu;
    menu.view.x = x;
    menu.view.y = y;
    // The monitor under the point (the tray icon's, or the notch's face)
    // holds the menu and scales it, wherever the main window is.
    const plat::WorkArea area = host.monitor_at(plat::ScreenPoint{x, y});
    menu.view.work = area.rect;
    menu.view.scale = tray_menu_scale(area.dpi);
    // The window is made at the first opening and reused. If it cannot be made, nothing is
    // requested, and the next opening tries again.
    if (!menu.window) menu.window = plat::create_popup_window(plat::PopupKind::TrayMenu);
    if (!menu.window) return;
    menu.open_requested = true;
    menu.placement.reset();
    // A menu already on screen is hidden and marked closed, so that paint() shows and activates it
    // afresh at the new point.
    if (menu.open) plat::hide_popup(*menu.window);
    menu.open = false;
    quorl::mouse_leave(*menu.view.ui);  // the pointer is far away until it moves over the menu
    act_on(zen, paint(zen, host), host);
}

// Action 0 opens the menu and works at any time; the other actions need a window and an open
// popup.
bool apply_tray_menu_event(ZenState& zen, const plat::ev::TrayMenu& event, const ZenHost& host) {
    if (event.action == 0) {
        open_tray_menu(zen, event.x, event.y, host);
        return true;
    }
    TrayMenu& menu = zen.tray_menu;
    if (!menu.window || !menu.active) return false;
    quorl::Ctx& ctx = *menu.view.ui;
    const float scale = menu.view.scale;
    // Events are relative to the window, which shows a crop of the canvas. With crop_x = 12, an
    // event at x = 5 is at 17 on the canvas. Before placement the offset is 0.
    const std::int32_t crop_x = menu.placement ? menu.placement->crop_x : 0;
    const std::int32_t crop_y = menu.placement ? menu.placement->crop_y : 0;
    switch (event.action) {
        case 1:
            menu.pointer = {event.x + crop_x, event.y + crop_y};
            quorl::mouse_move(ctx, menu.pointer.first, menu.pointer.second, scale);
            break;
        case 2: quorl::mouse_leave(ctx); break;
        case 3:
            // A button event acts at the last stored pointer position. A nonzero data[0] selects
            // button 0, and data[1] tells press from release.
            quorl::mouse_button(ctx, event.data[0] ? 0 : 1, event.data[1] != 0, menu.pointer.first,
                                menu.pointer.second, scale);
            break;
        case 4: quorl::key_press(ctx, quorl::kKeyUp, 0); break;
        case 5: quorl::key_press(ctx, quorl::kKeyDown, 0); break;
        case 6: quorl::key_press(ctx, quorl::kKeyEnter, 0); break;
        case 7: quorl::key_press(ctx, quorl::kKeyEscape, 0); break;
        case 8: quorl::key_press(ctx, quorl::kKeyEscape, 0); break;  // lost the focus: it closes
        default: return false;
    }
    // paint() finishes before act_on() starts, so a menu closed by the choice is hidden before the
    // host is asked for anything.
    act_on(zen, paint(zen, host), host);
    // A key event here is a press alone. The keys stay down for the frame just painted and are
    // then released, whichever one it was, so the next press counts as new.
    for (quorl::Key key : {quorl::kKeyUp, quorl::kKeyDown, quorl::kKeyEnter, quorl::kKeyEscape})
        quorl::key_release(ctx, key, 0);
    return true;
}

std::optional<Clock::time_point> tick_tray_menu(ZenState& zen, Clock::time_point now, const ZenHost& host) {
    TrayMenu& menu = zen.tray_menu;
    if (!menu.active) return std::nullopt;
    const quorl::Ctx& ctx = *menu.view.ui;
    // An open menu with nothing left to animate needs no timer; the next event paints it.
    if (ctx.repaint_frames <= 0 && !ctx.repaint_requested) return std::nullopt;
    // A call that comes early paints nothing and returns the due time: after a frame at 100 ms, a
    // tick at 110 ms returns 116 ms.
    if (menu.last_frame && now < *menu.last_frame + kAnimationFrame) return *menu.last_frame + kAnimationFrame;
    act_on(zen, paint(zen, host), host);
    return now + kAnimationFrame;
}

}  // namespace zen
