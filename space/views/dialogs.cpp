#include "space/views/dialogs.h"

#include <algorithm>

#include "core/text.h"
#include "ui/quorl.h"
#include "ui/widgets/button.h"
#include "ui/widgets/labels.h"

namespace views {

namespace {

bool ghost(quorl::Ctx& ctx, std::string_view label) {
    quorl::ButtonOptions o;
    o.variant = quorl::kButtonGhost;
    return quorl::label_button(ctx, label, o);
}

bool primary(quorl::Ctx& ctx, std::string_view label, bool disabled) {
    quorl::ButtonOptions o;
    o.variant = quorl::kButtonPrimary;
    o.disabled = disabled;
    return quorl::label_button(ctx, label, o);
}

}  // namespace

std::string trim_text(std::string_view text) {
    return std::string(core::trim(text, core::line_blanks));
}

bool files_changed(const std::vector<std::string>& files, const std::vector<std::string>& saved) {
    if (files.size() != saved.size()) return true;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i] != saved[i]) return true;
    return false;
}

void api_key_dialog_footer(quorl::Ctx& ctx, bool& cancel, bool& save, std::string_view key) {
    quorl::sheet_actions(ctx);
    cancel = ghost(ctx, "Cancel");
    save = primary(ctx, "Save key", trim_text(key).empty()) || save;
    quorl::end_container(ctx);
}

void project_files_dialog_footer(quorl::Ctx& ctx, bool& cancel, const std::vector<std::string>& files,
                                 const std::vector<std::string>& saved, bool& save) {
    quorl::sheet_actions(ctx);
    cancel = ghost(ctx, "Cancel");
    save = primary(ctx, "Save", files.empty() || !files_changed(files, saved));
    quorl::end_container(ctx);
}

void rename_dialog_footer(quorl::Ctx& ctx, bool& cancel, bool& rename, bool empty_allowed, std::string_view name) {
    quorl::sheet_actions(ctx);
    cancel = ghost(ctx, "Cancel");
    rename = primary(ctx, "Rename", !empty_allowed && trim_text(name).empty()) || rename;
    quorl::end_container(ctx);
}

void missing_index_notice(quorl::Ctx& ctx, std::vector<OverlayAction>& actions) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.width = quorl::fill();
    row.gap = 12;
    row.align = quorl::Align::Center;
    quorl::open_node(ctx, row);
    quorl::Style text;
    text.width = quorl::fill();
    quorl::open_node(ctx, text);
    quorl::LabelOptions words;
    words.size = 13;
    words.colour = quorl::theme_marker(6);
    words.width = 1;
    words.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fill);
    quorl::label(ctx, "There is no index.md yet: a map of the project every agent can read first.", words);
    quorl::end_container(ctx);
    quorl::ButtonOptions add;
    add.variant = quorl::kButtonOutline;
    add.tooltip = "The chat is read only: an agent writes it as a task in the backlog";
    if (quorl::label_button(ctx, "Add a task to write it", add)) actions.push_back(act::WriteIndexTask{});
    quorl::end_container(ctx);
}

float scrolling_body_height(float available) { return std::max(available - 200, 120.0f); }

void with_window_surface(quorl::Ctx& ctx, const std::function<void()>& draw) {
    if (!ctx.dark) {
        draw();
        return;
    }
    const quorl::Colour raised = ctx.theme.palette[3];
    ctx.theme.palette[3] = ctx.theme.palette[1];
    draw();
    ctx.theme.palette[3] = raised;
}

void dialog_shell(quorl::Ctx& ctx, std::string_view title, bool& open, quorl::SheetOptions options,
                  const ShellBody& body, const std::function<void()>& draw_body,
                  const std::function<void()>& draw_footer) {
    if (options.backdrop_opacity == 0) options.backdrop_opacity = 0.7f;
    bool shown = false;
    with_window_surface(ctx, [&] { shown = quorl::sheet(ctx, title, open, options); });
    if (!shown) return;
    quorl::Style column;
    column.width = quorl::fill();
    column.gap = body.gap;
    if (body.scroll_label) {
        column.label = *body.scroll_label;
        column.scroll_y = true;
        column.max_height = scrolling_body_height(body.available);
    } else if (body.height > 0) {
        column.height = quorl::fixed(body.height);
    }
    quorl::open_node(ctx, column);
    if (draw_body) draw_body();
    quorl::end_container(ctx);
    if (draw_footer) draw_footer();
    quorl::end_sheet(ctx);
}

}  // namespace views
