/*
 * Lays out one frame of the project page as a stack of cards. The layout gives slots in device
 * pixels, while the node tree is built in logical units, so positions are divided by the scale on
 * their way in and the drawn rectangles are recorded as regions in device pixels. A page shows
 * either one full view or the columns, and cards drawn later lie over earlier ones. Clicks and
 * drops change nothing here: they become actions, handed to the caller once the page is closed.
 */
#include "space/tasks/page.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/utf8.h"
#include "ui/widgets/overlay.h"

namespace tasks {

namespace {

constexpr float kModalBarWidth = 168;
constexpr float kModalBarHeight = 36;
constexpr std::uint32_t kIconMap = 0xE0E2, kIconTerminals = 0xE20A, kIconClose = 0xE1B2;

std::string icon_text(std::uint32_t code) {
    std::string out;
    core::append_utf8(out, code);
    return out;
}

// Rounds to the nearest device pixel, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int32_t px(double v) { return std::int32_t(std::lround(v)); }

// The labels must match those normal_page draws its cards under, since drop_column finds the drop
// targets by them. Unused places stay empty and are skipped.
struct ColumnCards {
    ColumnKind kind;
    std::string_view ids[3];
};
constexpr ColumnCards kColumnCards[] = {
    {ColumnKind::Workstation, {"station", "prompt", {}}},
    {ColumnKind::Processes, {"apps", "code", "res"}},
    {ColumnKind::Git, {"control", "side", {}}},
};

// The rounding inside a 12 unit corner once card_inset has taken one device pixel off, which is 1
// / scale logical units: at scale 2 the radius is 11.5.
float card_radius(float scale) { return 12 - 1 / scale; }
CardStyle plain(float scale) { return {0, card_radius(scale), 0, 0}; }

}  // namespace

// One card with content is enough to fill its column. The result is indexed by the value of
// ColumnKind.
ColumnsFilled columns_filled(const PageCards& cards) {
    ColumnsFilled filled{};
    filled[std::size_t(ColumnKind::Workstation)] = cards.station || cards.prompt;
    filled[std::size_t(ColumnKind::Processes)] = cards.apps || cards.code || cards.res;
    filled[std::size_t(ColumnKind::Git)] = cards.control || cards.side;
    return filled;
}

// Leaves the node open: the caller adds the content and closes it with end_container.
void open_card_panel(quorl::Ctx& ctx, float padding, float gap) {
    quorl::Style panel;
    panel.width = quorl::fill();
    panel.height = quorl::fill();
    panel.background = quorl::theme_marker(1);
    panel.border_width = 1;
    panel.corner_radius = 12;
    panel.padding = padding;
    panel.gap = gap;
    quorl::open_node(ctx, panel);
}

// Takes one device pixel off each side, whatever the scale: a 100 by 50 slot at (10, 20) becomes
// 98 by 48 at (11, 21). A slot under two pixels wide or high ends at 0, not below.
core::Rect card_inset(core::Rect slot) {
    return {slot.x + 1, slot.y + 1, std::max(slot.w - 2, 0), std::max(slot.h - 2, 0)};
}

// Places a card by padding a layer that fills the page: index 3 is the left side, index 0 the top.
// At scale 2 a rect with x 300 gets 150 units of left padding. kPageTop is taken off the top
// because rects are measured from above the page's own start. Both nodes opened here are closed
// here, so `content` must close whatever it opens.
void card_layer(quorl::Ctx& ctx, std::string_view id, core::Rect rect, float scale, const CardStyle& style,
                const CardContent& content, PageActions& actions, std::optional<float> slot_height) {
    quorl::Style layer;
    layer.width = quorl::percent(100);
    layer.height = quorl::percent(100);
    layer.padding_override[3] = std::max(float(rect.x) / scale, 0.0f);
    layer.padding_override[0] = std::max(float(rect.y) / scale - kPageTop, 0.0f);
    layer.direction = quorl::Direction::Stack;
    quorl::open_node(ctx, layer);

    CardSetup setup{id, std::max(float(rect.w) / scale, 0.0f), std::max(float(rect.h) / scale, 0.0f), scale};
    // Differs from the card's height only when the caller passes one, as for a prompt grown beyond
    // its slot.
    setup.slot_height = slot_height.value_or(setup.height);
    quorl::Style card;
    card.label = id;
    card.width = quorl::fixed(setup.width);
    card.height = quorl::fixed(setup.height);
    card.direction = quorl::Direction::Stack;
    card.clip = true;
    card.background = style.fill;
    card.corner_radius = style.radius;
    card.border_width = style.border;
    card.elevation = style.shadow;
    quorl::open_node(ctx, card);
    if (content) content(ctx, setup, actions);
    quorl::end_container(ctx);
    quorl::end_container(ctx);
}

std::optional<core::Rect> map_corner_rect(const PageState& state, const ProjectView& view, float scale) {
    if (!view.code_map || view.bench_open || view.map_cards == 0) return std::nullopt;
    if (view.database && (view.database->database_open || view.database->redis_open)) return std::nullopt;
    // Until the corner has been measured its height is estimated from the category rows: three
    // rows give 30 * 3 + 74 = 164.
    const float h = state.corner_height > 0 ? state.corner_height : 30.0f * float(view.map_category_rows) + 74;
    const core::Rect& c = view.layout.content;
    return core::Rect{c.x, c.y, std::min(std::int32_t(std::ceil(272 * scale)) + 1, c.w),
                    std::min(std::int32_t(std::ceil((h + 12) * scale)) + 1, c.h)};
}

namespace {

// Draws a card and records its region in one step, so `regions` keeps the drawing order. It holds
// references only and must not outlive the frame's objects.
struct Drawer {
    quorl::Ctx& ctx;
    float s;
    PageActions& actions;
    std::vector<CardRegion>& regions;

    void card(std::string_view id, core::Rect rect, const CardStyle& style, const CardContent& content,
              std::optional<float> slot_height = {}) {
        card_layer(ctx, id, rect, s, style, content, actions, slot_height);
        regions.push_back({quorl::id_from_label(ctx, id), rect});
    }
};

void modal_bar(quorl::Ctx& ctx, const ProjectView& view, float s, PageActions& actions,
               std::vector<CardRegion>& regions) {
    const core::Rect& c = view.layout.content;
    quorl::Style layer;
    layer.width = quorl::percent(100);
    layer.height = quorl::percent(100);
    // Set from the content's right edge: with that edge at 1000 device pixels and scale 2, the
    // left padding is 500 - 12 - 168 = 320.
    layer.padding_override[3] = std::max(float(c.x + c.w) / s - 12 - kModalBarWidth, 0.0f);
    layer.padding_override[0] = std::max(float(c.y) / s + 12 - kPageTop, 0.0f);
    layer.direction = quorl::Direction::Stack;
    quorl::open_node(ctx, layer);

    quorl::Style bar;
    bar.label = "modal-bar";
    bar.width = quorl::fixed(kModalBarWidth);
    bar.height = quorl::fixed(kModalBarHeight);
    bar.background = quorl::theme_marker(2);
    bar.border_width = 1;
    bar.corner_radius = 10;
    bar.elevation = 2;
    bar.padding_left = 12;
    bar.padding_right = 4;
    bar.gap = 8;
    bar.align = quorl::Align::Center;
    quorl::row(ctx, bar);
    quorl::text(ctx, icon_text(view.code_map ? kIconMap : kIconTerminals), 4, 14, quorl::theme_marker(6), false);
    quorl::Style label;
    label.width = quorl::fill();
    quorl::row(ctx, label);
    quorl::text(ctx, view.code_map ? "Code map" : "Terminals", 1, 13, quorl::theme_marker(5), false);
    quorl::end_container(ctx);
    quorl::ButtonOptions close;
    close.tooltip = "Close: back to the tasks";
    if (quorl::icon_button(ctx, icon_text(kIconClose), close)) actions.push_back(page::SetFullPage{false});
    quorl::end_container(ctx);
    quorl::end_container(ctx);

    // The bar does not go through Drawer::card, so its region is worked out here from the same
    // margins and sizes; change them together.
    regions.push_back({quorl::id_from_label(ctx, "modal-bar"),
                       {c.x + c.w - px(12 * s) - px(kModalBarWidth * s), c.y + px(12 * s), px(kModalBarWidth * s),
                        px(kModalBarHeight * s)}});
}

// One view wins when several are open: the bench, then redis, then the database. Only when none of
// them is open are the map and the bar with its close button drawn.
void full_page(Drawer& d, const ProjectView& view, PageState& state) {
    const PageCards& cards = view.cards;
    const float s = d.s;
    const core::Rect content = card_inset(view.layout.content);
    const bool db_open = view.database && view.database->database_open;
    const bool redis_open = view.database && view.database->redis_open;
    state.full_view_open = db_open || redis_open || view.bench_open;
    if (view.bench_open) {
        d.card("api-view", content, {quorl::theme_marker(1), card_radius(s), 0, 0}, cards.api_view);
        const float w = float(content.w) / s, h = float(content.h) / s;
        if (view.bench_panel_open) {
            // The width is 42% of the content held between 220 and 330: 600 gives 252, 1000 gives
            // 330. The height leaves 65 units above and 12 below, but stays at least 120 even in a
            // short view.
            const float pw = std::min(std::max(0.42f * w, 220.0f), 330.0f), ph = std::max(h - 77, 120.0f);
            d.card("api-panel", {content.x + px(12 * s), content.y + px(65 * s), px(pw * s), px(ph * s)},
                   {quorl::theme_marker(2), 12, 1, 2}, cards.api_panel);
        }
        if (view.bench_drop_zone) {
            // The zone is in logical units relative to the content, so it is scaled first and then
            // moved by the content's corner.
            if (std::optional<quorl::Rect> zone = view.bench_drop_zone(w, h))
                d.card("api-drop",
                       {content.x + px(zone->x * s), content.y + px(zone->y * s), px(zone->width * s),
                        px(zone->height * s)},
                       {quorl::theme_marker(2), 12, 1, 2}, cards.api_drop);
        }
    } else if (redis_open) {
        // Opaque, as the database page's: nothing of the cards under it shows through.
        d.card("redis-view", content, {quorl::theme_marker(1), card_radius(s), 0, 0}, cards.redis_view);
    } else if (db_open) {
        d.card("db-view", content, {quorl::theme_marker(1), card_radius(s), 0, 0}, cards.db_view);
        // Shares the rectangle of the view and has to follow it to lie on top.
        d.card("db-layers", content, plain(s), cards.db_layers);
    } else {
        if (view.code_map) {
            d.card("map", content, plain(s), cards.map);
            if (std::optional<core::Rect> corner = map_corner_rect(state, view, s))
                d.card("map-corner", *corner, {}, cards.map_corner);
        }
        modal_bar(d.ctx, view, s, d.actions, d.regions);
    }
}

// Returns the column under a dragged column, for the ring, and raises the swap when it is dropped.
// Drags whose payload names no column are ignored.
std::optional<ColumnKind> drop_column(quorl::Ctx& ctx, const ProjectView& view, PageActions& actions) {
    const quorl::DragState& drag = quorl::drag_state(ctx);
    if (!drag.dragging) return std::nullopt;
    const std::optional<ColumnKind> dragged = column_kind_from_name(drag.payload);
    if (!dragged) return std::nullopt;
    std::optional<ColumnKind> target;
    for (const ColumnCards& column : kColumnCards) {
        // A column cannot be dropped on itself, so its own cards are no targets.
        if (column.kind == *dragged) continue;
        for (std::string_view id : column.ids) {
            if (id.empty()) continue;
            const quorl::Drop drop = quorl::drop_target(ctx, quorl::id_from_label(ctx, id));
            if (drop.kind == quorl::Drop::kHovering) target = column.kind;
            if (drop.kind == quorl::Drop::kDropped)
                actions.push_back(page::SwapColumns{swap_columns(view.layout.order, *dragged, column.kind)});
        }
    }
    return target;
}

// A card needs both a slot in the layout and content to be drawn. The order of the calls is the
// stacking order, so the ring, the sheets and the contract come after the columns.
void normal_page(Drawer& d, const ProjectView& view, PageState& state) {
    const PageLayout& l = view.layout;
    const PageCards& cards = view.cards;
    const float s = d.s;
    const std::optional<ColumnKind> target = drop_column(d.ctx, view, d.actions);

    // A card with nothing to show is left out, not drawn as an empty frame.
    if (l.apps && cards.apps) d.card("apps", card_inset(*l.apps), plain(s), cards.apps);
    if (l.code && l.code->h > 0 && cards.code) d.card("code", card_inset(*l.code), plain(s), cards.code);
    if (l.res && l.res->h > 0 && cards.res) d.card("res", card_inset(*l.res), plain(s), cards.res);
    if (l.station && cards.station) d.card("station", card_inset(*l.station), plain(s), cards.station);
    if (l.prompt && cards.prompt) {
        const core::Rect p = *l.prompt;
        const std::int32_t top = l.station ? l.station->y : p.y;
        const std::int32_t wanted = std::int32_t(std::ceil(state.prompt_height * s));
        // The prompt grows upwards with its bottom edge fixed, at most to the top of the station.
        // With p.y 600, p.h 100, top 200 and 180 wanted, it grows by 80 and starts at 520.
        const std::int32_t grow = std::min(std::max(wanted - p.h, 0), std::max(p.y - top, 0));
        d.card("prompt", {p.x, p.y - grow, p.w, p.h + grow}, {}, cards.prompt, float(p.h) / s);
        if (view.answer_source && cards.answer) {
            // The answer takes what is left between the station's top and the prompt, less a gap
            // of 8 units: 520 - 200 - 8 = 312 at scale 1. A prompt grown to the top leaves no
            // room, and the answer is not drawn.
            const std::int32_t h = (p.y - grow) - top - px(8 * s);
            if (h > 0) d.card("answer", {p.x, top, p.w, h}, {}, cards.answer);
        }
    }
    if (l.control && cards.control) d.card("control", card_inset(*l.control), plain(s), cards.control);
    if (l.side && cards.side) d.card("side", card_inset(*l.side), plain(s), cards.side);
    if (target) {
        d.card("drop-on", l.columns[std::size_t(*target)], {0, 12, 0, 0},
               [](quorl::Ctx& ctx, const CardSetup&, PageActions&) {
                   quorl::Style ring;
                   ring.width = quorl::fill();
                   ring.height = quorl::fill();
                   ring.border_width = 2;
                   ring.border_colour = quorl::theme_marker(11);
                   ring.corner_radius = 12;
                   quorl::open_node(ctx, ring);
                   quorl::end_container(ctx);
               });
    }

    // The sheets get the context directly, not a slot, so no region is recorded for them here.
    if (cards.sheets) cards.sheets(d.ctx, d.actions);
    if (state.contract && cards.contract) {
        // Starts 40 units down and reaches the strip's right and bottom edges, covering the
        // columns between.
        const std::int32_t top = px(40 * s);
        d.card("contract",
               {0, top, std::max(l.strip.x + l.strip.w, 0), std::max(l.strip.y + l.strip.h - top, 0)}, {},
               cards.contract);
    }
}

}  // namespace

// Both output lists are appended to, not cleared, so the caller empties them between frames if it
// needs to.
void project_page(quorl::Ctx& ctx, const ProjectView& view, PageState& state, float scale, PageActions& frame_actions,
                  std::vector<CardRegion>& regions) {
    PageActions actions;
    quorl::Style page;
    page.width = quorl::fill();
    page.height = quorl::fill();
    page.direction = quorl::Direction::Stack;
    quorl::open_node(ctx, page);
    // The drawer writes to the local `actions`, which reach `frame_actions` in the order raised,
    // behind those already there.
    Drawer drawer{ctx, scale, actions, regions};
    if (view.full_page)
        full_page(drawer, view, state);
    else
        normal_page(drawer, view, state);
    quorl::end_container(ctx);
    for (PageRaised& action : actions) frame_actions.push_back(std::move(action));
}

}  // namespace tasks
