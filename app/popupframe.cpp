#include "app/popupframe.h"

#include <cstdio>
#include <variant>

#include "app/app.h"
#include "app/dispatch.h"
#include "core/file.h"
#include "plat/paths.h"
#include "space/views/input.h"
#include "space/views/popupinput.h"
#include "render/paint.h"

namespace app {

namespace {

// While TESSALOO_POPUP_DUMP names a file, each painted popup rewrites it with
// the texts it shows, one "x y text" line each at the text's centre in
// window pixels, and a closed popup leaves it empty: a test can find a row
// to click without reading the picture.
void dump_popup(const std::vector<std::string>& lines) {
    static const std::optional<std::string> target = plat::env("TESSALOO_POPUP_DUMP");
    static bool dumped_open = false;  // UI thread only
    if (!target || target->empty()) return;
    if (lines.empty() && !dumped_open) return;
    dumped_open = !lines.empty();
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    if (auto written = core::write_file_atomic(*target, text); !written)
        std::fprintf(stderr, "tessaloo: %s\n", written.error().c_str());
}

// The popup's answer to an event: drawn again when it changed, its request applied.
bool apply(App& app, views::PopupResponse response) {
    if (response.redraw) app.screen.needs_frame = true;
    if (response.request) std::visit([&](const auto& request) { dispatch(app, request); }, *response.request);
    return response.taken;
}

}  // namespace

void paint_popup_over_frame(App& app, core::Rect region) {
    if (!app.views.popup || !app.ui.font || app.screen.frame.empty()) {
        dump_popup({});
        return;
    }
    views::SavedSpacesPopup& popup = *app.views.popup;
    const core::Rect r = core::clamp_rect(region, app.screen.frame_width, app.screen.frame_height);
    if (r.w <= 0 || r.h <= 0) return;
    render::Canvas canvas = render::canvas_over(app.screen.frame.data(), app.screen.frame_width, app.screen.frame_height);
    canvas.clip = {r.x, r.y, r.w, r.h};
    const core::TerminalPalette& palette = app.settings.palettes[static_cast<std::size_t>(app.settings.theme)];
    const views::PopupColours colours{palette.ui_foreground, palette.muted, palette.ui_background, palette.border};
    popup.hits = views::paint_saved_spaces_popup(canvas, *app.ui.font, popup, app.views.saved, app.window.scale, colours);

    dump_popup(views::popup_text_lines(app.views.popup, app.views.saved));
}

bool popup_key(App& app, const std::variant<plat::KeyCode, std::string>& key) {
    return apply(app, views::popup_key(app.views.popup, app.views.saved, key));
}

bool popup_pointer_move(App& app, std::int32_t x, std::int32_t y) {
    return apply(app, views::popup_pointer_move(app.views.popup, x, y));
}

bool popup_button(App& app, std::uint8_t button, bool released) {
    return apply(app, views::popup_button(app.views.popup, button, released, app.pointer.x, app.pointer.y));
}

bool popup_wheel(App& app, float vertical) {
    return apply(app, views::popup_wheel(app.views.popup, app.views.saved, vertical, app.pointer.x, app.pointer.y));
}

bool close_popup_under_views(App& app) {
    if (!app.views.popup) return false;
    if (!views::overlay_modal_open(app.ui.overlay) && !app.ui.overlay.press_capture) return false;
    app.views.popup.reset();
    app.screen.needs_frame = true;
    return true;
}

}  // namespace app
