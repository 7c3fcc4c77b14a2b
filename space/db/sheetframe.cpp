/*
 * Draws a modal sheet in a layer of its own and decides when it closes. begin_sheets must run
 * first in each frame, since it moves the count of level-0 sheets on for the Esc rule in sheet.
 * sheet then settles Esc and the layer order, builds backdrop, panel and header, calls the
 * caller's body inside the panel and unwinds what it opened. A wish to close is only noted on the
 * way and reaches the caller's flag at the end.
 */
#include "space/db/sheetframe.h"

#include <algorithm>

#include "ui/widgets/button.h"
#include "ui/widgets/disclosure.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/sheet.h"

namespace db {
namespace {

constexpr std::string_view glyph_close = "\xEE\x86\xB2";  // U+E1B2
// Mixed into the id so that the sheet's state does not share a key with a plain id made from the
// same title.
constexpr std::uint32_t sheet_salt = 0x5E47F4A3;

// When the sheet was last drawn and its place among the layers, so that a
// sheet keeps its place above the page while its own popups open above it.
struct SheetLayer {
    std::uint64_t frame = 0;
    std::uint32_t order = 0;
};

}  // namespace

void begin_sheets(SheetCounts& counts, const quorl::Ctx& ctx) {
    counts.window_width = ctx.window_width;
    counts.window_height = ctx.window_height;
    // The old count must be saved before it is cleared. A second call in the same frame would lose
    // it.
    counts.level0_previous = counts.level0_now;
    counts.level0_now = 0;
}

float sheet_panel_width(float requested, float window_width) {
    // A request of 640 in a window 500 wide gives 468. In a window narrower than the margin the
    // difference is negative and the width becomes 0.
    return std::max(0.0f, std::min(requested, window_width - sheet_margin));
}

void sheet(quorl::Ctx& ctx, SheetCounts& counts, int level, std::string_view title,
           std::optional<std::string_view> subtitle, bool& open, float width,
           const std::function<void(const SheetBody&)>& body) {
    if (!open) return;
    const float window_width = counts.window_width > 0 ? counts.window_width : ctx.window_width;
    const float window_height = counts.window_height > 0 ? counts.window_height : ctx.window_height;
    // Counted only past the early return, so a closed sheet does not hold Esc back from a level-1
    // sheet.
    if (level == 0) ++counts.level0_now;

    bool close = false;
    // A level-1 sheet may be drawn before the level-0 sheet above it, when this frame's count is
    // still 0, so it goes by the last frame's count.
    if (ctx.key_presses[quorl::kKeyEscape] && !quorl::any_popup_open(ctx) &&
        !(level == 1 && counts.level0_previous > 0)) {
        close = true;
        ctx.key_presses[quorl::kKeyEscape] = 0;
    }

    const std::uint32_t id = quorl::id_from_label(ctx, title) ^ sheet_salt;
    SheetLayer& layer = quorl::state<SheetLayer>(ctx, id);
    // Drawn in frame 10, a sheet keeps its order in frame 11 (11 < 11 is false) but takes a new
    // one in frame 12, as it was away for a frame. Order 0 marks state that has none yet.
    if (layer.frame + 1 < ctx.frame || layer.order == 0) layer.order = quorl::next_layer_order(ctx);
    layer.frame = ctx.frame;
    const std::uint32_t order = layer.order;
    // A sheet with a lower order than the recorded modal does not replace it, whichever is drawn
    // first.
    if (ctx.focus_scope == 0 || quorl::modal_order(ctx) < order) quorl::record_modal(ctx, id, order);

    quorl::push_label_id(ctx, title);
    const std::int32_t root = quorl::open_layer(ctx, id, order, 0, quorl::kFullWindow, 0);
    {
        quorl::Node& backdrop = quorl::node_at(ctx, root);
        backdrop.width = quorl::fill();
        backdrop.height = quorl::fill();
        backdrop.background = quorl::rgba(0, 0, 0, 140);
        backdrop.direction = quorl::Direction::Stack;
        const float pad = level == 0 ? 16.0f : 8.0f;
        for (float& p : backdrop.padding) p = pad;
        backdrop.align = level == 0 ? quorl::Align::Center : quorl::Align::End;
        backdrop.justify = level == 0 ? quorl::Justify::Center : quorl::Justify::Start;
    }
    const quorl::CanvasResponse scrim = quorl::canvas(ctx, "scrim", quorl::fill(), quorl::fill());
    const std::uint32_t panel_id = quorl::id_from_label(ctx, "panel");
    // The toast stack keeps clear of the topmost panel, so that a toast
    // never covers the sheet's buttons.
    quorl::SheetClear& clear = quorl::state<quorl::SheetClear>(ctx, quorl::kSheetClearKey);
    // The first sheet of a frame takes the slot over from older frames; after that only one of
    // equal or higher order does. The panel is not yet built in this frame, so its rectangle comes
    // from an earlier layout.
    if (clear.frame != ctx.frame || order >= clear.order) clear = {ctx.frame, quorl::rect_of(ctx, panel_id), order};
    if (scrim.clicked) {
        const quorl::Rect at = quorl::rect_of(ctx, panel_id);
        // The scrim fills the backdrop, so the press is also tested against the panel. The left
        // and top edges count as inside, the right and bottom edges as outside.
        const bool inside = ctx.mouse_x >= at.x && ctx.mouse_x < at.x + at.width && ctx.mouse_y >= at.y &&
                            ctx.mouse_y < at.y + at.height;
        if (!inside) close = true;
    }

    quorl::Style panel;
    panel.label = "panel";
    panel.width = quorl::fixed(sheet_panel_width(width, window_width));
    if (level == 0) {
        panel.height = quorl::fit();
        panel.max_height = std::max(0.0f, window_height - sheet_margin);
    } else {
        // The 16 is the backdrop's padding of 8 above and below. At level 0 the padding of 16 on
        // each side adds up to sheet_margin.
        panel.height = quorl::fixed(std::max(0.0f, window_height - 16));
    }
    panel.padding = 20;
    panel.gap = 14;
    panel.background = quorl::theme_marker(1);
    panel.border_width = 1;
    panel.border_colour = quorl::theme_marker(8);
    panel.corner_radius = 12;
    quorl::column(ctx, panel);
    if (!ctx.parent_stack.empty()) quorl::node_at(ctx, ctx.parent_stack.back()).flags |= quorl::kHoverArea;

    quorl::Style header;
    header.width = quorl::fill();
    header.gap = 12;
    header.direction = quorl::Direction::Row;
    header.align = quorl::Align::Start;
    quorl::open_node(ctx, header);
    quorl::Style heading;
    heading.width = quorl::fill();
    heading.gap = 4;
    quorl::column(ctx, heading);
    quorl::text(ctx, title, 1, 16, quorl::theme_marker(5), true);
    if (subtitle) quorl::text(ctx, *subtitle, 0, 13, quorl::theme_marker(6), true);
    quorl::end_container(ctx);
    quorl::ButtonOptions close_button;
    close_button.size = quorl::kSizeSmall;
    close_button.variant = quorl::kButtonGhost;
    close_button.tooltip = "Close";
    if (quorl::icon_button(ctx, glyph_close, close_button)) close = true;
    quorl::end_container(ctx);

    quorl::Style content;
    content.width = quorl::fill();
    content.gap = 8;
    if (level == 1) content.height = quorl::fill();
    quorl::column(ctx, content);
    // Calling an empty std::function would throw, so a sheet without a body is drawn with its
    // header only.
    if (body) body(SheetBody{window_width, window_height, level, ctx.theme.palette[8]});
    quorl::end_container(ctx);

    // Containers, layer and id are closed in the reverse of the order they were opened. A return
    // between the opening and here would leave them unbalanced for whatever is drawn next.
    quorl::end_container(ctx);  // panel
    quorl::end_container(ctx);  // backdrop
    if (!ctx.layer_id_stack.empty()) {
        ctx.current_layer = ctx.layer_id_stack.back();
        ctx.layer_id_stack.pop_back();
    }
    quorl::pop_id(ctx);
    if (close) open = false;
}

}  // namespace db
