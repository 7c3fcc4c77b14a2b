#include <string>

#include "space/views/glyphs.h"
#include "space/views/strip.h"
#include "space/views/menus.h"
#include "space/views/titlebar.h"
#include "ui/quorl.h"
#include "ui/widgets/button.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/overlay.h"

namespace views {

namespace {

quorl::Style row_style() {
    quorl::Style s;
    s.direction = quorl::Direction::Row;
    s.align = quorl::Align::Center;
    return s;
}

bool hovered_last_frame(const quorl::Ctx& ctx, std::uint32_t id) {
    const quorl::Rect r = quorl::rect_of(ctx, id);
    return r.width > 0 && r.height > 0 && ctx.mouse_inside && ctx.mouse_x >= r.x && ctx.mouse_y >= r.y &&
           ctx.mouse_x < r.x + r.width && ctx.mouse_y < r.y + r.height;
}

// Opens the rounded container a tab is drawn in; its id is "tab" or "page"
// under the tab's own id.
void open_tab_box(quorl::Ctx& ctx, std::string_view label, bool highlighted) {
    const std::uint32_t id = quorl::id_from_label(ctx, label);
    quorl::Style box = row_style();
    box.label = label;
    box.corner_radius = 10;
    box.justify = quorl::Justify::Center;
    if (highlighted) box.background = quorl::theme_marker(26);
    else if (hovered_last_frame(ctx, id)) box.background = quorl::theme_marker(25);
    quorl::row(ctx, box);
}

void space_tab(quorl::Ctx& ctx, const TabItem& tab, float scale, TitleBarOutput& out) {
    const quorl::Rect box = quorl::rect_of(ctx, quorl::id_from_label(ctx, "tab"));
    open_tab_box(ctx, "tab", tab.active);
    quorl::ButtonOptions b;
    b.size = quorl::kSizeSmall;
    b.variant = quorl::kButtonGhost;
    b.text_colour = quorl::theme_marker(tab.active ? 5 : 6);
    if (tab.waiting) b.trailing_icon = glyph::waiting;
    const std::string tip = space_tab_tooltip(tab);
    b.tooltip = tip;
    if (quorl::label_button(ctx, space_tab_label(tab.name) + "##tab", b)) {
        out.actions.push_back(act::ShowSpace{tab.id});
        out.last_tab_click = std::pair{tab.id, tab.name};
    }
    quorl::MenuButtonOptions menu;
    menu.icon = glyph::chevron;
    menu.icon_only = true;
    menu.size = quorl::kSizeSmall;
    menu.variant = quorl::kButtonGhost;
    if (quorl::menu_button(ctx, "Space menu", menu).visible) {
        quorl::MenuItemOptions o;
        o.icon = glyph::save;
        if (quorl::menu_item(ctx, "Save space", o)) out.actions.push_back(act::SaveSpaceTab{tab.id});
        o.icon = glyph::load;
        if (quorl::menu_item(ctx, "Load space\xE2\x80\xA6", o))
            out.actions.push_back(act::LoadSpace{tab.id, to_window_pixels(box.x, box.y, box.width, box.height, scale)});
        o.icon = glyph::folder;
        if (quorl::menu_item(ctx, "Open a folder as a space\xE2\x80\xA6", o)) out.actions.push_back(act::OpenSpaceFolder{});
        o.icon = glyph::rename;
        if (quorl::menu_item(ctx, "Rename\xE2\x80\xA6", o)) out.space_rename = std::pair{tab.id, tab.name};
        quorl::menu_separator(ctx);
        o.icon = glyph::close;
        o.danger = true;
        if (quorl::menu_item(ctx, "Close space", o)) out.actions.push_back(act::CloseSpace{tab.id});
        quorl::end_popup(ctx);
    }
    quorl::end_container(ctx);
}

void page_tab(quorl::Ctx& ctx, const TabItem& tab, TitleBarOutput& out) {
    out.page_tab_ids.emplace_back(tab.id, quorl::id_from_label(ctx, "page"));
    open_tab_box(ctx, "page", tab.active || tab.page_waiting || tab.drop_target);
    quorl::ButtonOptions b;
    b.size = quorl::kSizeSmall;
    b.variant = quorl::kButtonGhost;
    b.icon = glyph::terminal;
    b.text_colour = quorl::theme_marker(tab.active ? 5 : 6);
    const std::string tip =
        tab.waiting ? tab.waiting_agent + " is waiting on this page" : std::string("Show these terminals (Ctrl Tab)");
    if (tab.waiting) b.trailing_icon = glyph::waiting;
    b.tooltip = tip;
    if (quorl::label_button(ctx, tab.name + "##page", b)) out.actions.push_back(act::ShowPage{tab.id});
    quorl::end_container(ctx);
}

// Below the width that centres it, the environment switch ends the left
// group, so a narrow window can still change the environment.
void left_environment_switch(quorl::Ctx& ctx, const ViewFlags& f, float width, TitleBarOutput& out, bool glyphs) {
    if (f.environment == no_environment || width >= wide_title_width) return;
    quorl::spacer(ctx, 6);
    quorl::Style box = row_style();
    box.padding = 2;
    box.corner_radius = 12;
    quorl::row(ctx, box);
    const std::uint8_t chosen = environment_switch(ctx, f.environment, width, glyphs);
    if (chosen != no_environment && chosen != f.environment) out.actions.push_back(act::SetEnvironment{static_cast<act::Environment>(chosen)});
    quorl::end_container(ctx);
}

void workspace_bar(quorl::Ctx& ctx, const ViewFlags& f, float width, TitleBarOutput& out) {
    quorl::row(ctx, row_style());
    main_menu(ctx, f, out.actions, out);
    if (f.workspace_name) workspace_menu(ctx, *f.workspace_name, f.workspace_note_state, f.workspace_note_empty, width, out);
    left_environment_switch(ctx, f, width, out, true);
    quorl::end_container(ctx);
}

}  // namespace

void title_tabs(quorl::Ctx& ctx, const ViewFlags& f, float scale, float width, TitleBarOutput& out) {
    if (f.workspace_layout) {
        workspace_bar(ctx, f, width, out);
        return;
    }
    const bool narrow = width < tab_threshold(f.tabs.size(), f.view);
    quorl::row(ctx, row_style());
    main_menu(ctx, f, out.actions, out);
    if (f.view_switch_offered) {
        quorl::spacer(ctx, 6);
        const std::string_view items[] = {narrow ? "##terminal" : "Terminal", narrow ? "##space" : "Space"};
        const std::string_view icons[] = {glyph::terminal, glyph::folder};
        quorl::OptionStripArgs args;
        args.icons = icons;
        args.size = quorl::kSizeSmall;
        if (auto value = strip_pick(ctx, "view", items, static_cast<std::int64_t>(std::min<std::uint64_t>(f.view, 1)), args))
            out.actions.push_back(act::SwitchView{static_cast<act::ShownView>(*value)});
        quorl::tooltip(ctx, "Switch view (Ctrl Shift G)");
        quorl::spacer(ctx, 8);
    }
    quorl::ButtonOptions plus;
    plus.size = quorl::kSizeSmall;
    plus.variant = quorl::kButtonGhost;
    if (f.view == 1) {
        for (const TabItem& tab : f.tabs) {
            quorl::push_id(ctx, static_cast<std::uint32_t>(tab.id));
            space_tab(ctx, tab, scale, out);
            quorl::pop_id(ctx);
        }
        if (!f.tabs.empty()) {
            quorl::spacer(ctx, 2);
            plus.tooltip = f.can_add ? "Open a folder as a space" : "Close a space to open another";
            plus.disabled = !f.can_add;
            if (quorl::icon_button(ctx, glyph::plus, plus)) out.actions.push_back(act::ChooseSpaceFolder{});
        }
    } else {
        for (const TabItem& tab : f.tabs) {
            quorl::push_id(ctx, static_cast<std::uint32_t>(tab.id));
            page_tab(ctx, tab, out);
            quorl::pop_id(ctx);
        }
        if (!f.tabs.empty()) quorl::spacer(ctx, 2);
        plus.tooltip = "New terminal";
        plus.shortcut = "Ctrl Shift N";
        plus.disabled = !f.can_add;
        if (quorl::icon_button(ctx, glyph::plus, plus)) out.actions.push_back(act::NewTerminal{});
    }
    // Beside the tabs it keeps to its words where the tabs are short of room.
    left_environment_switch(ctx, f, width, out, !narrow);
    quorl::end_container(ctx);
}

}  // namespace views
