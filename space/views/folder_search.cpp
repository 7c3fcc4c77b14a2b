#include "space/views/folder_search.h"

#include <algorithm>
#include <utility>

#include "plat/paths.h"
#include "space/views/glyphs.h"
#include "space/views/input.h"
#include "space/views/picker.h"
#include "ui/quorl.h"
#include "ui/widgets/button.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/field.h"
#include "ui/widgets/labels.h"

namespace views {

namespace {

constexpr quorl::Colour muted_text = quorl::theme_marker(7);

bool at_drive_list(const FolderPicker& picker) { return picker.path.empty(); }

void header(quorl::Ctx& ctx, FolderPicker& picker) {
    quorl::Style style;
    style.direction = quorl::Direction::Row;
    style.width = quorl::fill();
    style.gap = 4;
    style.align = quorl::Align::Center;
    quorl::row(ctx, style);
    quorl::ButtonOptions up;
    up.tooltip = "Up one level";
    up.shortcut = "Backspace";
    up.disabled = !has_parent(picker);
    up.size = quorl::kSizeSmall;
    if (quorl::icon_button(ctx, glyph::up, up)) go_up(picker);
    const std::vector<Crumb> crumbs = shown_crumbs(picker);
    std::vector<std::string> names;
    for (const Crumb& c : crumbs) names.push_back(ellipsize(c.name, crumb_chars));
    std::vector<std::string_view> views(names.begin(), names.end());
    const std::int32_t clicked = quorl::breadcrumb(ctx, views);
    if (clicked >= 0 && static_cast<std::size_t>(clicked) < crumbs.size()) {
        picker.path = crumbs[static_cast<std::size_t>(clicked)].path;
        relist(picker);
    }
    quorl::end_container(ctx);
}

void list(quorl::Ctx& ctx, FolderPicker& picker, const std::vector<std::string>& visible) {
    const std::size_t first = std::min<std::size_t>(picker.scroll, visible.size());
    const std::size_t last = std::min<std::size_t>(first + picker.visible_rows, visible.size());
    const std::size_t rows = std::max<std::size_t>(3, std::min<std::size_t>(visible.size(), picker.visible_rows));
    quorl::Style style;
    style.width = quorl::fill();
    style.height = quorl::fixed(static_cast<float>(rows) * folder_row_height - 2);
    style.clip = true;
    quorl::column(ctx, style);
    if (first == last) {
        quorl::LabelOptions text;
        text.size = 13;
        text.colour = muted_text;
        quorl::label(ctx, empty_list_text(picker), text);
    }
    const std::string_view icon = at_drive_list(picker) ? glyph::drive : glyph::folder;
    std::optional<std::size_t> opened;
    for (std::size_t i = first; i < last; ++i) {
        quorl::push_id(ctx, static_cast<std::uint32_t>(i));
        quorl::NavItemOptions options;
        options.icon = icon;
        options.selected = i == picker.selected;
        options.list = "folder-rows";
        if (quorl::nav_item(ctx, visible[i] + "##row", options)) opened = i;
        quorl::pop_id(ctx);
    }
    quorl::end_container(ctx);
    if (opened) open_entry(picker, *opened);
}

void footer(quorl::Ctx& ctx, FolderSearchState& state, std::size_t shown, std::size_t matching,
            std::vector<OverlayAction>& actions) {
    FolderPicker& picker = state.picker;
    quorl::Style style;
    style.direction = quorl::Direction::Row;
    style.width = quorl::fill();
    style.gap = 4;
    style.align = quorl::Align::Center;
    quorl::row(ctx, style);
    quorl::LabelOptions hint;
    hint.size = 12;
    hint.colour = muted_text;
    quorl::key_caps(ctx, "Enter");
    quorl::label(ctx, "Go", hint);
    quorl::spacer(ctx, 4);
    quorl::key_caps(ctx, "Tab");
    quorl::label(ctx, "Look inside", hint);
    quorl::spacer(ctx, 4);
    if (std::string page = page_label(picker.scroll, shown, matching, picker.visible_rows); !page.empty())
        quorl::label(ctx, page, hint);
    quorl::fill_spacer(ctx);
    quorl::ButtonOptions open;
    open.tooltip = picker.target == project_folder_target ? "Open this folder as the project"
                                                          : "Go to this folder in the terminal";
    open.disabled = at_drive_list(picker);
    open.size = quorl::kSizeSmall;
    open.variant = quorl::kButtonPrimary;
    if (quorl::label_button(ctx, "Open here", open)) {
        actions.push_back(act::OpenFolder{picker.path, picker.target});
        state.close_request = true;
    }
    quorl::end_container(ctx);
}

}  // namespace

std::vector<Crumb> shown_crumbs(const FolderPicker& picker) {
    std::vector<Crumb> all = path_crumbs(picker);
    if (all.size() <= 3) return all;
    std::vector<Crumb> shown;
    shown.push_back({"\xE2\x80\xA6", all[all.size() - 4].path});
    shown.insert(shown.end(), all.end() - 3, all.end());
    return shown;
}

std::string page_label(std::uint64_t scroll, std::size_t shown, std::size_t matching, std::uint64_t visible_rows) {
    if (matching <= visible_rows) return {};
    return std::to_string(scroll + 1) + "\xE2\x80\x93" + std::to_string(scroll + shown) + " of " + std::to_string(matching);
}

std::string empty_list_text(const FolderPicker& picker) {
    if (picker.typed_path_problem) return *picker.typed_path_problem;
    if (typed_path(picker, plat::home_dir())) return "Enter: go to " + picker.filter;
    if (!picker.filter.empty()) return "No folder matches";
    if (picker.problem) return "This folder can't be read: " + *picker.problem;
    if (!picker.path.empty()) return "No folders here";
    return "No drives";
}

void folder_search(quorl::Ctx& ctx, FolderSearchState& state, std::vector<OverlayAction>& actions) {
    FolderPicker& picker = state.picker;
    picker.visible_rows = std::max<std::uint64_t>(3, picker.visible_rows);
    header(ctx, picker);
    quorl::TextFieldOptions field;
    field.icon = glyph::search;
    field.placeholder = at_drive_list(picker) ? "Search drives" : "Search folders";
    field.autofocus = true;
    // A search opened again finds its field's state from before, when it
    // already had the keyboard once: the new panel asks for it anew.
    if (std::exchange(state.focus_field, false)) quorl::request_focus(ctx, quorl::id_from_label(ctx, "folder_search"));
    if (quorl::text_input(ctx, "folder_search", picker.filter, field) & quorl::kFieldChanged) {
        picker.typed_path_problem.reset();
        picker.selected = 0;
        picker.scroll = 0;
    }
    apply_held_search_keys(state, actions, ctx);
    const std::vector<std::string> visible = visible_entries(picker);
    const std::size_t first = std::min<std::size_t>(picker.scroll, visible.size());
    const std::size_t shown = std::min<std::size_t>(visible.size() - first, picker.visible_rows);
    list(ctx, picker, visible);
    quorl::separator(ctx);
    footer(ctx, state, shown, visible.size(), actions);
}

}  // namespace views
