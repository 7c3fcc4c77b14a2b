#include "space/views/titlebar.h"

#include <algorithm>
#include <cmath>

#include "space/views/agents.h"
#include "space/views/glyphs.h"
#include "space/views/strip.h"
#include "space/views/picker.h"
#include "ui/quorl.h"
#include "ui/widgets/button.h"
#include "ui/widgets/chrome.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/overlay.h"

namespace views {

namespace {

quorl::Style row_style(float gap = 0) {
    quorl::Style s;
    s.direction = quorl::Direction::Row;
    s.align = quorl::Align::Center;
    s.gap = gap;
    return s;
}

void push_request(Overlay& overlay, std::uint8_t code) { overlay.window_requests->push_back(code); }

// A drag area: a double click toggles maximise; a press that travels 3
// units moves the window, once per press.
void drag_area(quorl::Ctx& ctx, std::string_view label, DragPress& press, Overlay& overlay, quorl::Size w,
               quorl::Size h) {
    const std::uint32_t id = quorl::canvas(ctx, quorl::id_from_label(ctx, label), w, h, nullptr, false);
    const quorl::Response r = quorl::interact(ctx, id, quorl::kDrag);
    if (r.double_clicked) {
        push_request(overlay, 2);
        press = {};
        return;
    }
    const bool held = r.held || (r.active && ctx.buttons_down[0]);
    if (held && !press.held) press.at = std::pair{ctx.mouse_x, ctx.mouse_y};
    if (held && press.at && drag_moves(*press.at, ctx.mouse_x, ctx.mouse_y)) {
        push_request(overlay, 0);
        press.at.reset();
    }
    if (!held) press.at.reset();
    press.held = held;
}

// The Manager chat's button, selected while the chat is open.
void manager_button(quorl::Ctx& ctx, const ViewFlags& f, std::vector<OverlayAction>& actions) {
    quorl::ButtonOptions manager;
    manager.size = quorl::kSizeSmall;
    manager.tooltip = "AI: the manager";
    manager.shortcut = "Ctrl Shift M";
    manager.selected = f.manager_open;
    if (quorl::icon_button(ctx, glyph::manager, manager)) actions.push_back(act::ToggleManager{});
}

// The room on one side of the centred environment switch: a fill of the
// title row that never gets narrower than the margin.
void switch_room(quorl::Ctx& ctx, std::string_view label, float weight) {
    quorl::Style room;
    room.label = label;
    room.width = quorl::fill(weight);
    room.height = quorl::fixed(1);
    room.min_width = switch_margin;
    quorl::open_node(ctx, room);
    quorl::end_container(ctx);
}

// What the switch was last drawn at: its width with glyphs once seen, and
// the weights it was placed with.
struct SwitchMemory {
    float glyph_width = 0;
    SwitchPlace place;
};

// The environment switch between the left group and the tools, centred on
// the window where the room allows, moved towards the free side where it
// does not, and without glyphs where even that is too narrow. It is placed
// from the last frame's rectangles; a change asks for one more frame.
void centred_environment_switch(quorl::Ctx& ctx, TitleBarInputs& in) {
    const std::uint32_t before_id = quorl::id_from_label(ctx, "env-before");
    const std::uint32_t after_id = quorl::id_from_label(ctx, "env-after");
    const std::uint32_t switch_id = quorl::id_from_label(ctx, "env-switch");
    SwitchMemory& memory = quorl::state<SwitchMemory>(ctx, switch_id);
    const quorl::Rect before = quorl::rect_of(ctx, before_id);
    const quorl::Rect after = quorl::rect_of(ctx, after_id);
    const quorl::Rect drawn = quorl::rect_of(ctx, switch_id);
    SwitchPlace place;
    if (after.width > 0 && drawn.width > 0) {
        if (memory.place.glyphs) memory.glyph_width = drawn.width;
        place = environment_place({before.x, after.x + after.width, drawn.width, memory.glyph_width}, in.width);
    } else {
        ctx.repaint_requested = true;  // first drawn: placed once its room is measured
    }
    if (std::abs(place.before - memory.place.before) > 0.5f || std::abs(place.after - memory.place.after) > 0.5f ||
        place.glyphs != memory.place.glyphs)
        ctx.repaint_requested = true;
    memory.place = place;
    switch_room(ctx, "env-before", place.before);
    const std::uint8_t chosen = environment_switch(ctx, in.flags.environment, in.width, place.glyphs);
    if (chosen != no_environment && chosen != in.flags.environment)
        in.out.actions.push_back(act::SetEnvironment{static_cast<act::Environment>(chosen)});
    switch_room(ctx, "env-after", place.after);
}

}  // namespace

float tab_threshold(std::size_t tab_count, std::uint64_t view) {
    return static_cast<float>(tab_count) * (view == 1 ? 120.0f : 64.0f) + 960.0f;
}

bool drag_moves(std::pair<float, float> press, float x, float y) {
    const float dx = x - press.first, dy = y - press.second;
    return dx * dx + dy * dy >= 9.0f;
}

std::string space_tab_label(std::string_view name) { return ellipsize(name, 22); }

std::size_t workspace_name_chars(float width) {
    const float c = width < 1200 ? (width - 760) / 8 : (width - (width / 4 + 360)) / 8;
    return static_cast<std::size_t>(std::floor(std::clamp(c, 8.0f, 40.0f)));
}

core::Rect to_window_pixels(float x, float y, float w, float h, float scale) {
    const auto left = static_cast<std::int32_t>(std::floor(scale * x));
    const auto top = static_cast<std::int32_t>(std::floor(scale * y));
    const auto right = static_cast<std::int32_t>(std::ceil(scale * (x + w)));
    const auto bottom = static_cast<std::int32_t>(std::ceil(scale * (y + h)));
    return {left, top, right - left, bottom - top};
}

std::string space_tab_tooltip(const TabItem& tab) {
    return tab.waiting ? tab.waiting_agent + " is waiting here" : tab.name;
}

SwitchPlace environment_place(const SwitchRoom& room, float window_width) {
    SwitchPlace place;
    const float span = room.right - room.left;
    place.glyphs = room.glyph_width <= 0 || span >= room.glyph_width + 2 * (switch_margin + switch_gap);
    const float free = span - room.switch_width - 2 * switch_gap;
    if (free <= 2 * switch_margin) return place;  // no room to choose: the margins share it
    const float centred = window_width / 2 - room.switch_width / 2 - switch_gap - room.left;
    // The two fills share the free room by these weights: their widths.
    place.before = std::clamp(centred, switch_margin, free - switch_margin);
    place.after = free - place.before;
    return place;
}

std::uint8_t environment_switch(quorl::Ctx& ctx, std::uint8_t current, float width, bool glyphs) {
    quorl::Style box = row_style();
    box.label = "env-switch";
    quorl::row(ctx, box);
    const std::string_view items[] = {"Local", "Staging", "Prod"};
    const std::string_view icons[] = {glyph::local, glyph::staging, glyph::prod};
    quorl::OptionStripArgs args;
    if (width >= 720 && glyphs) args.icons = icons;
    args.size = quorl::kSizeSmall;
    const std::optional<std::int32_t> value = strip_pick(ctx, "env", items, current, args);
    quorl::tooltip(ctx, current == 0 ? "Local: this PC. Staging and Prod are upcoming"
                                     : "Upcoming: connecting a server comes in a later version");
    quorl::end_container(ctx);
    if (!value) return no_environment;
    return static_cast<std::uint8_t>(std::min(*value, 2));
}

void zoom_controls(quorl::Ctx& ctx, bool full, const ViewFlags& flags, std::vector<OverlayAction>& actions) {
    quorl::row(ctx, row_style(2));
    quorl::ButtonOptions b;
    b.size = quorl::kSizeSmall;
    if (full) {
        b.tooltip = "Zoom out";
        b.shortcut = "Ctrl -";
        b.disabled = flags.can_zoom_out == 0;
        if (quorl::icon_button(ctx, glyph::zoom_out, b)) actions.push_back(act::ZoomStep{-1});
    }
    quorl::ButtonOptions percent;
    percent.size = quorl::kSizeSmall;
    percent.variant = quorl::kButtonGhost;
    percent.width = 64;
    percent.width_kind = 2;
    percent.text_colour = quorl::theme_marker(6);
    percent.tooltip = "Reset to 100%";
    percent.shortcut = "Ctrl 0";
    if (quorl::label_button(ctx, std::to_string(flags.zoom_percent) + "%##zoom", percent))
        actions.push_back(act::ZoomStep{0});
    if (full) {
        b.tooltip = "Zoom in";
        b.shortcut = "Ctrl =";
        b.disabled = !flags.can_zoom_in;
        if (quorl::icon_button(ctx, glyph::zoom_in, b)) actions.push_back(act::ZoomStep{1});
        b.tooltip = "Fit all terminals";
        b.shortcut = "Ctrl 1";
        b.disabled = false;
        if (quorl::icon_button(ctx, glyph::fit, b)) actions.push_back(act::FitAllTerminals{});
    }
    quorl::end_container(ctx);
}

void title_tools(quorl::Ctx& ctx, const ViewFlags& f, float width, TitleBarOutput& out) {
    const float threshold = tab_threshold(f.tabs.size(), f.view);
    quorl::row(ctx, row_style(2));
    if (f.workspace_layout) {
        if (f.not_saved) {
            quorl::ButtonOptions warn;
            warn.size = quorl::kSizeSmall;
            warn.text_colour = quorl::theme_marker(16);
            warn.tooltip = *f.not_saved;
            bool clicked = false;
            if (width >= 640) {
                warn.icon = glyph::warning;
                clicked = quorl::label_button(ctx, "Not saved##warn", warn);
            } else {
                clicked = quorl::icon_button(ctx, glyph::warning, warn);
            }
            if (clicked) out.actions.push_back(act::SaveWorkspace{});
            quorl::spacer(ctx, 4);
        }
        const bool zoom = f.can_zoom_out != 2;
        if (f.environment == no_environment) {
            if (zoom) zoom_controls(ctx, width >= 640, f, out.actions);
            quorl::spacer(ctx, 8);
        } else {
            if (width >= 840 && !f.working_agents.empty()) {
                working_agents_stack(ctx, f.working_agents);
                quorl::spacer(ctx, 8);
            }
            if (zoom) zoom_controls(ctx, width >= 760, f, out.actions);
            quorl::spacer(ctx, 4);
            if (f.manager_offered) manager_button(ctx, f, out.actions);
            quorl::ButtonOptions theme;
            theme.size = quorl::kSizeSmall;
            theme.tooltip = ctx.dark ? "Switch to light" : "Switch to dark";
            if (quorl::icon_button(ctx, ctx.dark ? glyph::sun : glyph::moon, theme))
                out.actions.push_back(act::SetTheme{ctx.dark ? 0u : 1u});
            quorl::spacer(ctx, 4);
        }
        quorl::end_container(ctx);
        return;
    }
    if (f.start_page) {
        quorl::end_container(ctx);
        return;
    }
    quorl::OptionStripArgs small;
    small.size = quorl::kSizeSmall;
    if (f.terminals_per_window != 2) {
        const std::string_view per[] = {"2", "4"};
        if (auto value = strip_pick(ctx, "per-window", per, f.terminals_per_window, small))
            out.actions.push_back(act::SetTerminalsPerWindow{static_cast<act::TerminalsPerWindow>(*value)});
        quorl::tooltip(ctx, "Terminals on screen: 2 side by side, or 4");
        quorl::spacer(ctx, 6);
        const bool narrow = width < threshold;
        const std::string_view paging[] = {narrow ? "##tabs" : "Tabs", narrow ? "##slider" : "Slider"};
        const std::string_view icons[] = {glyph::workspace, glyph::slider};
        quorl::OptionStripArgs args = small;
        args.icons = icons;
        if (auto value = strip_pick(ctx, "paging", paging, f.paging, args))
            out.actions.push_back(act::SetPaging{static_cast<act::Paging>(*value)});
        quorl::tooltip(ctx, "More terminals: a page tab each, or a slider to scroll sideways");
        quorl::spacer(ctx, 8);
    }
    // Offered where the App lets the shown terminals be laid out either way.
    if (f.layout_switch_allowed) {
        const bool narrow = width < static_cast<float>(f.tabs.size()) * 64 + 960;
        const std::string_view layouts[] = {narrow ? "##grid" : "Grid", narrow ? "##canvas" : "Canvas"};
        const std::string_view icons[] = {glyph::grid, glyph::canvas};
        quorl::OptionStripArgs args = small;
        args.icons = icons;
        if (auto value = strip_pick(ctx, "layout", layouts, f.layout, args))
            out.actions.push_back(act::SetLayout{static_cast<act::Layout>(*value)});
        quorl::tooltip(ctx, "Layout: Grid or Canvas");
        quorl::spacer(ctx, 8);
    }
    quorl::MenuButtonOptions agent;
    agent.icon = glyph::agent;
    agent.popup_width = 260;
    agent.icon_only = width < threshold;
    agent.size = quorl::kSizeSmall;
    agent.variant = quorl::kButtonGhost;
    if (quorl::menu_button(ctx, "Agent", agent).visible) {
        agent_menu_items(ctx, f, std::nullopt, out.actions);
        quorl::end_popup(ctx);
    }
    quorl::spacer(ctx, 4);
    // The Manager chat opens from here too, where a Manager can start.
    if (f.manager_offered) manager_button(ctx, f, out.actions);
    quorl::end_container(ctx);
}

void title_bar(quorl::Ctx& ctx, TitleBarInputs& in) {
    drag_area(ctx, "header-top", in.overlay.header_drag, in.overlay, quorl::fill(), quorl::fill());
    quorl::Style pad;
    pad.width = quorl::fill();
    pad.height = quorl::fill();
    pad.padding = 3;
    quorl::column(ctx, pad);
    quorl::Style title_row;
    title_row.direction = quorl::Direction::Stack;
    title_row.width = quorl::fill();
    title_row.height = quorl::fixed(34);
    quorl::open_node(ctx, title_row);
    drag_area(ctx, "titlebar-drag", in.overlay.title_drag, in.overlay, quorl::fill(), quorl::fill());
    quorl::Style content = row_style(2);
    content.width = quorl::fill();
    content.height = quorl::fill();
    const float density = ctx.theme.density == 0 ? 2.0f / 3.0f : ctx.theme.density == 2 ? 1.25f : 1.0f;
    content.padding_x = std::round(16 * density * 2) / 2;
    content.padding_y = 0;
    quorl::row(ctx, content);
    quorl::Style left = row_style();
    left.padding_x = 7;
    quorl::row(ctx, left);
    title_tabs(ctx, in.flags, in.scale, in.width, in.out);
    quorl::end_container(ctx);
    // The centred switch stands in this row, between the left group and the
    // tools, so that it never lies over them (nor they over it).
    const bool centred_switch = in.flags.environment != no_environment && in.width >= wide_title_width;
    if (centred_switch)
        centred_environment_switch(ctx, in);
    else
        quorl::fill_spacer(ctx);
    if (in.title_card && in.title_card->draw) {
        // A card may fill the room it is given. Beside the centred switch it
        // is given its own width, beside the tools, and keeps room on its
        // right for what it adds there (a count), so that a click on it never
        // moves it from under the pointer.
        quorl::Style card = row_style();
        card.label = "title-card";
        if (centred_switch) card.min_width = title_card_room;
        else card.width = quorl::fill();
        quorl::row(ctx, card);
        in.title_card->draw(ctx);
        quorl::end_container(ctx);
        quorl::spacer(ctx, 8);
    }
    title_tools(ctx, in.flags, in.width, in.out);
    if (quorl::window_button(ctx, "win-min", glyph::minimise, false)) push_request(in.overlay, 1);
    if (quorl::window_button(ctx, "win-max", *in.overlay.maximised ? glyph::restore : glyph::maximise, false))
        push_request(in.overlay, 2);
    if (quorl::window_button(ctx, "win-close", glyph::close, true)) push_request(in.overlay, 3);
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    quorl::end_container(ctx);
}

}  // namespace views
