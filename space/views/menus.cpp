#include "space/views/menus.h"

#include "space/views/glyphs.h"
#include "space/views/strip.h"
#include "space/views/picker.h"
#include "ui/quorl.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/overlay.h"

namespace views {

namespace {

// A menu entry that pushes its action when chosen.
void action_item(quorl::Ctx& ctx, std::string_view label, quorl::MenuItemOptions options, OverlayAction action,
                 std::vector<OverlayAction>& actions) {
    if (quorl::menu_item(ctx, label, options)) actions.push_back(std::move(action));
}

quorl::MenuItemOptions item(std::optional<std::string_view> icon, std::optional<std::string_view> right = std::nullopt) {
    quorl::MenuItemOptions o;
    o.icon = icon;
    o.shortcut = right;
    return o;
}

void theme_row(quorl::Ctx& ctx, const ViewFlags& flags, std::vector<OverlayAction>& actions) {
    quorl::Style column;
    column.width = quorl::fill();
    column.gap = 6;
    column.padding = 6;
    quorl::column(ctx, column);
    quorl::LabelOptions caption;
    caption.size = 12;
    caption.style = quorl::kFontMedium;
    caption.colour = quorl::theme_marker(7);
    quorl::label(ctx, "Theme", caption);
    std::vector<std::string_view> names(flags.theme_names.begin(), flags.theme_names.end());
    quorl::OptionStripArgs args;
    args.size = quorl::kSizeSmall;
    args.fill = true;
    if (auto value = strip_pick(ctx, "Theme", names, flags.theme, args))
        actions.push_back(act::SetTheme{static_cast<std::uint32_t>(*value)});
    quorl::end_container(ctx);
}

}  // namespace

bool main_menu(quorl::Ctx& ctx, const ViewFlags& flags, std::vector<OverlayAction>& actions, TitleBarOutput& out) {
    quorl::MenuButtonOptions button;
    button.icon = glyph::menu;
    button.icon_only = true;
    button.size = quorl::kSizeSmall;
    button.popup_width = 320;
    if (!quorl::menu_button(ctx, "Menu", button).visible) return false;
    if (!flags.theme_names.empty()) {
        theme_row(ctx, flags, actions);
        quorl::menu_separator(ctx);
    }
    if (quorl::menu_item(ctx, "Settings\xE2\x80\xA6", item(glyph::settings))) out.settings_request = true;
    if (quorl::menu_item(ctx, "Commands\xE2\x80\xA6", item(glyph::search, "Ctrl+Shift+P"))) out.palette_request = true;
    if (flags.hooks_item_offered && flags.zen_available) {
        quorl::menu_separator(ctx);
        quorl::MenuItemOptions hooks;
        hooks.checked = flags.hooks_installed;
        action_item(ctx, "Install Claude hooks", hooks, act::ToggleClaudeHooks{}, actions);
        quorl::MenuItemOptions zen;
        zen.checked = flags.zen_on;
        action_item(ctx, "Zen mode", zen, act::ToggleZenMode{}, actions);
    } else if (!flags.workspace_layout && flags.zen_available) {
        quorl::menu_separator(ctx);
        action_item(ctx, "Zen mode", item(glyph::restore, "Ctrl+Shift+Z"), act::ToggleZenMode{}, actions);
    }
    // Where no tray icon offers them, these are the ways back to the whole
    // window and out of the program once closing the window only puts it aside.
    quorl::menu_separator(ctx);
    if (flags.show_window_offered)
        action_item(ctx, "Show tessaloo", item(glyph::terminal), act::ShowMainWindow{}, actions);
    action_item(ctx, "Quit tessaloo", item(glyph::quit), act::QuitApp{}, actions);
    quorl::end_popup(ctx);
    return true;
}

void workspace_menu(quorl::Ctx& ctx, std::string_view name, std::uint8_t note_state, bool note_empty, float width,
                    TitleBarOutput& out) {
    const std::string shown = ellipsize(name, workspace_name_chars(width));
    quorl::MenuButtonOptions button;
    button.icon = glyph::workspace;
    button.size = quorl::kSizeSmall;
    button.variant = quorl::kButtonGhost;
    button.popup_width = 260;
    const quorl::PopupShown menu = quorl::menu_button(ctx, shown + "##workspace", button);
    if (!menu.visible) {
        quorl::tooltip(ctx, name);
        return;
    }
    std::vector<OverlayAction>& actions = out.actions;
    action_item(ctx, "Load\xE2\x80\xA6", item(glyph::load, "Ctrl Shift O"), act::LoadFolder{}, actions);
    action_item(ctx, "Open a folder as a space\xE2\x80\xA6", item(glyph::folder), act::OpenSpaceFolder{}, actions);
    if (quorl::menu_item(ctx, "Rename\xE2\x80\xA6", item(glyph::rename))) out.workspace_rename = std::string(name);
    if (note_state == 0 || note_state == 1) {
        quorl::MenuItemOptions note = item(glyph::note);
        if (note_empty) note.shortcut = "Empty";
        note.checked = note_state == 1;
        action_item(ctx, "Workspace note", note, act::ToggleWorkspaceNote{}, actions);
    }
    quorl::menu_separator(ctx);
    action_item(ctx, "Save as\xE2\x80\xA6", item(glyph::save), act::SaveWorkspaceAs{}, actions);
    action_item(ctx, "Open layout\xE2\x80\xA6", item(glyph::open_layout), act::OpenLayout{}, actions);
    if (quorl::menu_item(ctx, "Settings", item(glyph::custom))) out.settings_request = true;
    quorl::menu_separator(ctx);
    action_item(ctx, "Close workspace", item(glyph::close_workspace, "Recent list"), act::CloseWorkspace{}, actions);
    quorl::end_popup(ctx);
}

}  // namespace views
