#include "space/views/folderlayer.h"

#include <algorithm>
#include <cmath>

#include "plat/clipboard.h"
#include "render/texture_store.h"
#include "space/views/folder_search.h"
#include "space/views/space.h"
#include "ui/quorl.h"

namespace views {

namespace {

constexpr float kMaxFrameSeconds = 0.25f;
constexpr float kListChrome = 12 + 150;  // header, field and footer around the rows, in design pixels

// The clipboard for the search field; the window code owns the cursor and caret.
class LayerHooks final : public quorl::ClipboardHook {
public:
    explicit LayerHooks(plat::WindowHandle window) : window_(window) {}
    void set_clipboard_text(const std::string& text) override { plat::set_clipboard_text(window_, text); }
    std::optional<std::string> get_clipboard_text() override { return plat::clipboard_text(window_); }
    void set_cursor(std::uint8_t) override {}
    void set_text_caret(float, float, float, float) override {}
    void window_command(std::uint8_t) override {}
    bool is_maximized() override { return false; }

private:
    plat::WindowHandle window_;
};

void ask_frames(FolderLayer& layer) {
    layer.context->repaint_frames = std::max(layer.context->repaint_frames, 2);
    layer.context->input_received = true;
    layer.redraw = true;
}

}  // namespace

std::unique_ptr<FolderLayer> open_folder_layer(plat::WindowHandle window, FolderSearchState search,
                                               Clock::time_point now) {
    auto layer = std::make_unique<FolderLayer>();
    layer->textures = render::create_software_renderer();
    layer->context = std::make_unique<quorl::Ctx>();
    quorl::set_platform_hook(*layer->context, render::software_texture_store(layer->textures));
    quorl::set_clipboard_hook(*layer->context, std::make_unique<LayerHooks>(window));
    load_ui_fonts(*layer->context);  // a face that fails leaves the default fonts
    search.picker.visible_rows = kLayerMostRows;
    search.wheel_rest = 0;
    search.open_request = true;
    search.close_request = false;
    search.popup_open = false;
    layer->folder_search = std::move(search);
    layer->last_frame_at = now;
    return layer;
}

std::uint64_t layer_visible_rows(std::int32_t height, std::int32_t anchor_bottom, float scale) {
    const float s = scale > 0 ? scale : 1.0f;
    const double rows = std::floor((static_cast<double>(height - anchor_bottom) / s - kListChrome) / folder_row_height);
    return static_cast<std::uint64_t>(
        std::clamp(rows, static_cast<double>(kLayerFewestRows), static_cast<double>(kLayerMostRows)));
}

bool folder_layer_frame(FolderLayer& layer, std::int32_t width, std::int32_t height, float scale,
                        const UiColours& colours, const core::Rect& anchor, Clock::time_point now) {
    if (!layer.folder_search) return false;
    quorl::Ctx& ctx = *layer.context;
    FolderSearchState& search = *layer.folder_search;
    const float dt = std::min(std::chrono::duration<float>(now - layer.last_frame_at).count(), kMaxFrameSeconds);
    layer.last_frame_at = now;
    search.picker.visible_rows = layer_visible_rows(height, anchor.y + anchor.h, scale);

    const float s = scale > 0 ? scale : 1.0f;
    const float logical_w = static_cast<float>(width) / s, logical_h = static_cast<float>(height) / s;
    if (ctx.window_width != logical_w || ctx.window_height != logical_h || ctx.ui_scale != s)
        ctx.repaint_frames = std::max(ctx.repaint_frames, 2);
    ctx.window_width = logical_w;
    ctx.window_height = logical_h;
    ctx.ui_scale = s;
    apply_theme(ctx, colours);
    quorl::begin_frame(ctx, std::max(dt, 0.0f));
    search.popup_open = false;
    quorl::Style root;
    root.width = quorl::fixed(logical_w);
    root.height = quorl::fixed(logical_h);
    root.direction = quorl::Direction::Stack;
    root.padding_override[3] = std::max(0.0f, static_cast<float>(anchor.x) / s);
    root.padding_override[0] = std::max(0.0f, static_cast<float>(anchor.y) / s);
    root.padding_override[1] = 0.0f;
    root.padding_override[2] = 0.0f;
    quorl::open_node(ctx, root);
    folder_anchor(ctx, search, layer.actions, static_cast<float>(anchor.w), static_cast<float>(anchor.h), s);
    quorl::end_container(ctx);
    quorl::end_frame(ctx);
    layer.drawn_width = static_cast<std::uint32_t>(std::max(width, 0));
    layer.drawn_height = static_cast<std::uint32_t>(std::max(height, 0));

    if (!search.open_request && !search.popup_open && !content_bounds(ctx.draw)) layer.folder_search.reset();
    layer.redraw = ctx.repaint_frames > 0 || ctx.repaint_requested;
    if (ctx.repaint_delay >= 0)
        layer.next_frame_at = now + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<float>(ctx.repaint_delay));
    else
        layer.next_frame_at.reset();
    return layer.folder_search.has_value();
}

void paint_folder_layer(const FolderLayer& layer, std::uint32_t* pixels, std::size_t pixel_count, std::int32_t width,
                        std::int32_t height) {
    if (width <= 0 || height <= 0) return;
    if (static_cast<std::uint32_t>(width) != layer.drawn_width || static_cast<std::uint32_t>(height) != layer.drawn_height)
        return;
    if (pixel_count < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return;
    const std::optional<core::Rect> bounds = content_bounds(layer.context->draw);
    if (!bounds) return;
    const std::int32_t x0 = std::max(bounds->x, 0), y0 = std::max(bounds->y, 0);
    const std::int32_t x1 = std::min(bounds->x + bounds->w, width), y1 = std::min(bounds->y + bounds->h, height);
    if (x1 <= x0 || y1 <= y0) return;
    paint_lists_opaque(layer.context->draw, layer.context->atlas_texture, *layer.textures, pixels, width, height,
                       {x0, y0, x1 - x0, y1 - y0});
}

bool folder_layer_due(const FolderLayer& layer, Clock::time_point now) {
    if (layer.redraw) return true;
    return layer.next_frame_at && now >= *layer.next_frame_at;
}

void folder_layer_wheel(FolderLayer& layer, float dy) {
    if (!layer.folder_search) return;
    FolderSearchState& search = *layer.folder_search;
    if ((search.wheel_rest > 0 && dy < 0) || (search.wheel_rest < 0 && dy > 0)) search.wheel_rest = 0;
    search.wheel_rest += dy;
    FolderPicker& picker = search.picker;
    const auto count = static_cast<std::int64_t>(visible_entries(picker).size());
    const std::int64_t last = std::max<std::int64_t>(0, count - static_cast<std::int64_t>(picker.visible_rows));
    while (std::fabs(search.wheel_rest) >= 1) {
        const bool up = search.wheel_rest > 0;
        const std::int64_t next = static_cast<std::int64_t>(picker.scroll) + (up ? -1 : 1);
        picker.scroll = static_cast<std::uint64_t>(std::clamp<std::int64_t>(next, 0, last));
        search.wheel_rest += up ? -1.0f : 1.0f;
    }
    layer.redraw = true;
}

void folder_layer_mouse_button(FolderLayer& layer, int button, bool pressed, std::int32_t x, std::int32_t y,
                               float scale) {
    if (button < 0 || button > 2) return;
    quorl::mouse_button(*layer.context, button, pressed, x, y, scale > 0 ? scale : 1.0f);
    ask_frames(layer);
}

void folder_layer_pointer_move(FolderLayer& layer, std::int32_t x, std::int32_t y, float scale) {
    quorl::mouse_move(*layer.context, x, y, scale > 0 ? scale : 1.0f);
    ask_frames(layer);
}

void folder_layer_key(FolderLayer& layer, const KeyEvent& key) {
    if (!layer.folder_search) return;
    folder_search_key(*layer.folder_search, layer.actions, *layer.context, key);
    ask_frames(layer);
}

}  // namespace views
