#include "space/views/mainbuild.h"

#include <algorithm>
#include <cmath>

#include "space/views/dialogs.h"
#include "space/views/folder_search.h"
#include "space/views/palette.h"
#include "space/views/settings.h"
#include "space/views/space.h"
#include "space/views/strip.h"
#include "space/views/titlebar.h"
#include "ui/quorl.h"
#include "ui/widgets/button.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/field.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/toasts.h"

namespace views {

namespace {

constexpr double double_click_seconds = 0.4;
constexpr float folder_search_width = 440;

void select_all(quorl::Ctx& ctx) {
    quorl::key_press(ctx, quorl::kKeyA, quorl::kCtrl);
    ctx.repaint_frames = std::max(ctx.repaint_frames, 2);
    ctx.input_received = true;
}

void end_row(quorl::Ctx& ctx) { quorl::end_container(ctx); }

void api_key_dialog(Overlay& overlay, quorl::Ctx& ctx, float width, std::vector<OverlayAction>& actions) {
    ApiKeyDialog& dialog = *overlay.api_key;
    quorl::SheetOptions options;
    options.description = "For the manager's agent, instead of signing in. Kept encrypted for your Windows account, "
                          "never in the workspace file.";
    options.width = dialog_width(width, 420);
    options.backdrop_opacity = 0.7f;
    if (quorl::sheet(ctx, "Use an API key", dialog.open, options)) {
        const std::string_view agents[] = {"Claude Code", "Codex"};
        quorl::option_strip(ctx, "key-agent", agents, dialog.agent);
        quorl::spacer(ctx, 12);
        quorl::TextFieldOptions field;
        field.password = true;
        field.autofocus = true;
        field.max_length = 400;
        field.placeholder = dialog.agent > 0 ? "sk-proj-\xE2\x80\xA6" : "sk-ant-\xE2\x80\xA6";
        bool save = quorl::text_input(ctx, "api-key", dialog.key, field) & quorl::kFieldSubmitted;
        bool cancelled = false;
        api_key_dialog_footer(ctx, cancelled, save, dialog.key);
        quorl::end_sheet(ctx);
        if (cancelled) dialog.open = false;
        if (save) {
            std::string key = trim_text(dialog.key);
            if (!key.empty()) {
                actions.push_back(act::SaveApiKey{dialog.agent > 0 ? core::AgentKind::Codex : core::AgentKind::ClaudeCode, std::move(key)});
                dialog.open = false;
            }
        }
    }
    if (!dialog.open) overlay.api_key.reset();  // the typed key goes with the dialog
}

// The Manager's prompt and the files every agent reads, one tab each; Save
// writes only the files whose text changed since they were loaded or saved.
void project_files_dialog(Overlay& overlay, quorl::Ctx& ctx, float width, float height,
                          std::vector<OverlayAction>& actions) {
    ProjectFilesDialog& dialog = *overlay.project_files;
    quorl::SheetOptions options;
    options.width = dialog_width(width, 720);
    options.backdrop_opacity = 0.7f;
    bool cancel = false, save = false;
    if (quorl::sheet(ctx, "Manager prompt and project files", dialog.open, options) && !dialog.files.empty()) {
        std::vector<std::string_view> titles;
        for (const ProjectFile& file : dialog.files) titles.push_back(file.title);
        quorl::tab_strip(ctx, "files-tabs", titles, dialog.selected);
        quorl::spacer(ctx, 10);
        dialog.selected = std::clamp(dialog.selected, 0, static_cast<std::int32_t>(dialog.files.size()) - 1);
        ProjectFile& file = dialog.files[static_cast<std::size_t>(dialog.selected)];
        quorl::LabelOptions caption;
        caption.size = 12;
        caption.colour = quorl::theme_marker(7);
        quorl::label(ctx, file.path, caption);
        quorl::spacer(ctx, 6);
        if (file.path == "index.md" && file.text.empty() && !file.exists) missing_index_notice(ctx, actions);
        quorl::TextFieldOptions field;
        field.area_height = std::clamp(height - 300, 140.0f, 360.0f);
        quorl::text_area(ctx, "file-" + std::to_string(dialog.selected), file.text, field);
        std::vector<std::string> texts;
        for (const ProjectFile& f : dialog.files) texts.push_back(f.text);
        project_files_dialog_footer(ctx, cancel, texts, dialog.saved, save);
        quorl::end_sheet(ctx);
    }
    if (save) {
        const std::size_t n = std::min(dialog.files.size(), dialog.saved.size());
        for (std::size_t i = 0; i < n; ++i) {
            if (dialog.files[i].text == dialog.saved[i]) continue;
            actions.push_back(act::SaveProjectFile{dialog.files[i].path, dialog.files[i].text});
            dialog.saved[i] = dialog.files[i].text;
        }
        dialog.open = false;
    }
    if (cancel || !dialog.open) overlay.project_files.reset();
}

void rename_dialog(Overlay& overlay, quorl::Ctx& ctx, std::vector<OverlayAction>& actions) {
    RenameDialog& dialog = overlay.rename;
    const bool terminal = dialog.kind == 1;
    const bool space = !terminal && dialog.space != -1;
    quorl::SheetOptions options;
    options.width = 360;
    const char* title = terminal ? "Rename terminal" : space ? "Rename space" : "Rename workspace";
    if (!quorl::sheet(ctx, title, dialog.open, options)) return;
    quorl::TextFieldOptions field;
    field.placeholder = terminal ? "Its folder's name" : space ? "Space name" : "Workspace name";
    field.autofocus = true;
    field.max_length = 60;
    bool commit = quorl::text_input(ctx, "space_name", dialog.name, field) & quorl::kFieldSubmitted;
    bool cancelled = false;
    // A terminal's name may be cleared: it then shows its folder's name.
    rename_dialog_footer(ctx, cancelled, commit, terminal, dialog.name);
    quorl::end_sheet(ctx);
    if (cancelled) {
        dialog.open = false;
        return;
    }
    if (!commit) return;
    std::string name = trim_text(dialog.name);
    if (terminal) {
        actions.push_back(act::RenameTerminal{std::move(name), dialog.node});
    } else if (name.empty()) {
        return;  // an empty name is not sent: the dialog stays open with its text
    } else if (space) {
        actions.push_back(act::RenameSpace{std::move(name), static_cast<std::uint64_t>(dialog.space)});
    } else {
        actions.push_back(act::RenameWorkspace{std::move(name)});
    }
    dialog.open = false;
}

// The settings dialog's title, description, "Done" row and margins, and the
// least height its rows keep in a low window.
constexpr float settings_dialog_frame = 260;
constexpr float settings_dialog_least_body = 120;

void settings_dialog(Overlay& overlay, quorl::Ctx& ctx, const ViewFlags& flags, std::vector<OverlayAction>& actions) {
    quorl::SheetOptions options;
    options.description = "Text, window and startup settings. Changes apply right away.";
    options.width = 460;
    if (!quorl::sheet(ctx, "Settings", overlay.settings_open, options)) return;
    // The rows scroll where the window is too low for them all: "Done"
    // stays in view below them.
    quorl::Style body;
    body.label = "settings-rows";
    body.width = quorl::fill();
    body.gap = 16;
    body.scroll_y = true;
    body.max_height = std::max(ctx.window_height - settings_dialog_frame, settings_dialog_least_body);
    quorl::open_node(ctx, body);
    settings_choice_list(ctx, rows_of(flags), actions);
    if (flags.ask_setup != 2) {
        bool ask = flags.ask_setup == 1;
        std::uint8_t wording = flags.setup_wording;
        setup_questions_block(ctx, ask, flags.setup_wording, wording);
        if (ask != (flags.ask_setup == 1) || wording != flags.setup_wording)
            actions.push_back(act::SetSetupPreferences{ask, static_cast<act::SetupWording>(wording)});
    }
    quorl::end_container(ctx);
    quorl::sheet_actions(ctx);
    quorl::ButtonOptions done;
    done.variant = quorl::kButtonPrimary;
    if (quorl::label_button(ctx, "Done", done)) overlay.settings_open = false;
    end_row(ctx);
    quorl::end_sheet(ctx);
}

void folder_search_popup(Overlay& overlay, quorl::Ctx& ctx, float scale, float width,
                         std::vector<OverlayAction>& actions) {
    FolderSearchState& search = *overlay.folder_search;
    const std::uint32_t popup = quorl::id_from_label(ctx, "folders");
    if (search.open_request) {
        quorl::set_popup_open(ctx, popup, true);
        search.open_request = false;
    }
    if (search.close_request) {
        quorl::set_popup_open(ctx, popup, false);
        search.close_request = false;
    }
    // The popup hangs from an invisible box where it was opened from.
    const float s = scale > 0 ? scale : 1.0f;
    float x = std::max(0.0f, (width - folder_search_width) / 2), y = title_bar_height - 8, w = folder_search_width, h = 1;
    if (search.anchor) {
        x = static_cast<float>(search.anchor->x) / s;
        y = static_cast<float>(search.anchor->y) / s;
        w = static_cast<float>(search.anchor->w) / s;
        h = static_cast<float>(search.anchor->h) / s;
    }
    const std::uint32_t anchor = quorl::id_from_label(ctx, "folders-anchor");
    quorl::absolute_box(ctx, anchor, x, y, w, h);
    quorl::end_container(ctx);
    quorl::PopupShow show;
    show.popup_id = popup;
    show.anchor_id = anchor;
    show.placement = quorl::kBelowLeft;
    show.width = folder_search_width;
    if (quorl::begin_popup(ctx, show).visible) {
        folder_search(ctx, search, actions);
        quorl::end_popup(ctx);
    }
    if (search.close_request) {
        quorl::set_popup_open(ctx, popup, false);
        search.close_request = false;
    }
    search.popup_open = quorl::popup_open(ctx, popup);
}

core::Rect hit_pixels(const quorl::HitRect& hit, float scale) {
    return to_window_pixels(hit.x, hit.y, hit.width, hit.height, scale);
}

}  // namespace

float dialog_width(float window_width, float widest) { return std::clamp(window_width - 32, 280.0f, widest); }

std::optional<core::Rect> keyboard_region_of(const std::optional<LogPanel>& panel, float scale) {
    if (!panel || panel->open != 1) return std::nullopt;
    const auto band = static_cast<std::int32_t>(std::lround(38 * scale));
    return core::Rect{panel->rect.x, panel->rect.y + band, panel->rect.w, std::max(0, panel->rect.h - band)};
}

void open_folder_search(Overlay& overlay, std::uint64_t target, std::string_view path, std::optional<core::Rect> anchor) {
    FolderSearchState state;
    state.picker = new_picker(target, path);
    state.open_request = true;
    state.anchor = anchor;
    overlay.folder_search = std::move(state);
    overlay.dirty = true;
}

namespace {

// A frame's viewport, theme and fonts; the scale it drew at.
float prepare_frame(Overlay& overlay, quorl::Ctx& ctx, const FrameInput& input) {
    // Viewport.
    const float scale = std::max(input.scale, 0.25f);
    const float width = static_cast<float>(input.client_width) / scale;
    const float height = static_cast<float>(input.client_height) / scale;
    if (width != ctx.window_width || height != ctx.window_height || scale != ctx.ui_scale)
        ctx.repaint_frames = std::max(ctx.repaint_frames, 2);
    ctx.window_width = width;
    ctx.window_height = height;
    ctx.ui_scale = scale;
    *overlay.maximised = input.flags.maximised;

    // Theme and fonts.
    apply_theme(ctx, input.colours);
    if (!overlay.fonts_loaded) {
        overlay.fonts_loaded = true;
        load_ui_fonts(ctx);  // a face that fails leaves the default fonts
    }
    return scale;
}

// Whether and when the overlay wants its next frame, and the end of a press
// once no button is down.
void schedule_next_frame(Overlay& overlay, const quorl::Ctx& ctx, Clock::time_point now, bool pending) {
    overlay.wants_frame = ctx.repaint_frames >= 1 || ctx.repaint_requested || pending;
    overlay.dirty = overlay.wants_frame;
    overlay.next_frame_at.reset();
    if (ctx.repaint_delay >= 0)
        overlay.next_frame_at = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(ctx.repaint_delay));
    if (!std::any_of(ctx.buttons_down.begin(), ctx.buttons_down.end(), [](bool d) { return d; }))
        overlay.press_capture = false;
}

}  // namespace

void settings_window_frame(Overlay& overlay, quorl::Ctx& ctx, const FrameInput& input, float dt, Clock::time_point now) {
    prepare_frame(overlay, ctx, input);
    quorl::begin_frame(ctx, dt);
    quorl::Style root;
    root.width = quorl::fill();
    root.height = quorl::fill();
    root.background = quorl::theme_marker(1);
    quorl::open_node(ctx, root);
    std::vector<OverlayAction> actions;
    bool close = false;
    settings_sheet(ctx, overlay.settings_drag, input.flags, actions, close);
    quorl::end_container(ctx);
    quorl::end_frame(ctx);
    if (close) overlay.window_requests->push_back(3);
    overlay.popup_open = quorl::any_popup_open(ctx);
    overlay.text_focus = ctx.caret_shown_previous;
    overlay.keys_to_overlay = true;
    overlay.keyboard_region.reset();
    for (OverlayAction& a : actions) overlay.actions.push_back(std::move(a));
    for (std::uint32_t code : *overlay.window_requests)
        overlay.actions.push_back(act::WindowRequest{static_cast<act::WindowCode>(code)});
    overlay.window_requests->clear();
    overlay.input_regions = {core::Rect{0, 0, input.client_width, input.client_height}};
    schedule_next_frame(overlay, ctx, now, false);
}

void main_build(Overlay& overlay, quorl::Ctx& ctx, const FrameInput& input, float dt, Clock::time_point now) {
    // 1., 2. Viewport, theme and fonts.
    const float scale = prepare_frame(overlay, ctx, input);
    const float width = static_cast<float>(input.client_width) / scale;

    // 3. A rename that has just opened selects its whole name.
    if (overlay.rename.kind != 2 && overlay.rename.focus_pending && overlay.text_focus) {
        select_all(ctx);
        overlay.rename.focus_pending = false;
    }

    quorl::begin_frame(ctx, dt);
    std::vector<OverlayAction> actions;

    // 6. Title bar.
    TitleBarOutput out;
    quorl::Style bar;
    bar.width = quorl::fill();
    bar.height = quorl::fixed(title_bar_height);
    bar.direction = quorl::Direction::Stack;
    bar.background = quorl::theme_marker(4);
    quorl::open_node(ctx, bar);
    TitleBarInputs in{out, overlay, input.flags, scale, width, input.title_card ? &*input.title_card : nullptr};
    title_bar(ctx, in);
    quorl::end_container(ctx);
    std::vector<core::Rect> regions{{0, 0, input.client_width, static_cast<std::int32_t>(std::lround(scale * title_bar_height))}};

    // 7.-10. The space view below the title bar.
    std::vector<HitRegion> hits;
    bool space_popup = false;
    // The space view and the project's page share the area below the title
    // bar, one over the other: each fills it whole instead of half of it.
    quorl::Style body;
    body.width = quorl::fill();
    body.height = quorl::fill();
    body.direction = quorl::Direction::Stack;
    quorl::open_node(ctx, body);
    if (input.space) {
        SpaceFrame space{*input.space, input.flags, scale, actions, hits, overlay.folder_search, overlay.space};
        draw_space(ctx, space);
        space_popup = space.folder_popup_drawn;
        if (std::exchange(overlay.space.api_key_request, false))
            overlay.api_key = ApiKeyDialog{"", static_cast<std::int32_t>(overlay.space.api_key_agent), true};
    }
    if (input.page && input.page->draw) {
        // The open project's page, over the panes and their headers.
        quorl::push_label_id(ctx, "local");
        input.page->draw(ctx, regions);
        quorl::pop_id(ctx);
    }
    // The palette's sample alert, over the top of whatever the body shows.
    const auto bar_pixels = static_cast<std::int32_t>(std::lround(scale * title_bar_height));
    const core::Rect content{0, bar_pixels, input.client_width, std::max(0, input.client_height - bar_pixels)};
    const bool banner_handled = sample_banner(ctx, overlay.palette, scale, content, hits);
    quorl::end_container(ctx);

    // 11. API key dialog.
    if (overlay.api_key) api_key_dialog(overlay, ctx, width, actions);

    // 12. Manager prompt and project files.
    if (overlay.project_files)
        project_files_dialog(overlay, ctx, width, static_cast<float>(input.client_height) / scale, actions);

    // 13. A feature's dialog (the Roles dialog).
    if (input.dialog)
        overlay.feature_dialog_open =
            input.dialog(ctx, width, static_cast<float>(input.client_height) / scale, actions);

    // The set-up wizard, over everything but the notices.
    overlay.wizard_open =
        input.wizard && input.wizard(ctx, width, static_cast<float>(input.client_height) / scale, actions);

    // 14. Notices become toasts.
    for (const Notice& notice : overlay.notices) {
        quorl::ToastOptions toast;
        if (!notice.body.empty()) toast.body = notice.body;
        toast.kind = notice.kind;
        quorl::push_toast(ctx, notice.title, toast);
    }
    overlay.notices.clear();

    // 15., 16. Rename and settings.
    if (overlay.rename.kind != 2) rename_dialog(overlay, ctx, actions);
    overlay.settings_open = overlay.settings_open || out.settings_request;
    if (overlay.settings_open) settings_dialog(overlay, ctx, input.flags, actions);

    if (overlay.folder_search && !space_popup) folder_search_popup(overlay, ctx, scale, width, actions);

    // The command palette and its sample card, over everything else.
    if (out.palette_request) open_command_palette(overlay.palette);
    run_command_palette(ctx, overlay.palette, static_cast<float>(input.client_height) / scale, banner_handled, actions);

    quorl::end_frame(ctx);

    // The toasts take their own clicks: their close buttons and actions (the
    // palette's Undo).
    for (const quorl::HitRect& hit : ctx.hits)
        if (hit.layer == quorl::kToastQueueKey)
            if (const core::Rect r = hit_pixels(hit, scale); !r.empty()) regions.push_back(r);

    for (const core::Rect& r : hit_regions_of(ctx, hits, scale)) regions.push_back(r);

    // 19. The title bar's controls, where a press is not a drag, and the page tabs.
    const std::uint32_t header = quorl::id_from_label(ctx, "header-top");
    const std::uint32_t title = quorl::id_from_label(ctx, "titlebar-drag");
    const float band = title_bar_height;
    overlay.drag_exclusions.clear();
    for (const quorl::HitRect& hit : ctx.hits) {
        if (hit.id == header || hit.id == title || hit.y >= band || hit.layer != 0) continue;
        const core::Rect r = hit_pixels(hit, scale);
        if (!r.empty()) overlay.drag_exclusions.push_back(r);
    }
    overlay.page_tabs.clear();
    for (const auto& [page, id] : out.page_tab_ids) {
        const quorl::Rect r = quorl::rect_of(ctx, id);
        overlay.page_tabs.push_back({page, to_window_pixels(r.x, r.y, r.width, r.height, scale)});
    }

    // 20. A folder search whose popup has closed is dropped.
    if (overlay.folder_search && !overlay.folder_search->open_request && !overlay.folder_search->popup_open) {
        overlay.folder_search_dropped = std::pair{overlay.folder_search->picker.target, now};
        overlay.folder_search.reset();
    }

    // 21. Rename openings.
    if (!overlay.rename.open) overlay.rename.kind = 2;
    auto open_rename = [&](std::int64_t space, std::string name) {
        overlay.rename = RenameDialog{0, 0, std::move(name), space, true, true};
    };
    if (out.last_tab_click) {
        const auto [space, name] = *out.last_tab_click;
        const std::optional<LastTabClick> last = std::exchange(overlay.last_tab_click, std::nullopt);
        if (last && last->space == space && std::chrono::duration<double>(now - last->at).count() < double_click_seconds)
            open_rename(static_cast<std::int64_t>(space), name);
        else
            overlay.last_tab_click = LastTabClick{space, now};
    }
    if (out.workspace_rename) open_rename(-1, *out.workspace_rename);
    if (out.space_rename) open_rename(static_cast<std::int64_t>(out.space_rename->first), out.space_rename->second);

    // 22.-24. Flags and the keyboard.
    overlay.popup_open = quorl::any_popup_open(ctx);
    overlay.text_focus = ctx.caret_shown_previous;
    overlay.keyboard_region = keyboard_region_of(input.log_panel, scale);
    if (!overlay.keyboard_region) overlay.press_in_keyboard_region = false;
    // The start page's filter and the page's text boxes take the typing while shown.
    overlay.keys_to_overlay = (input.space && input.space->start) || (input.page && input.page->takes_keys);

    // 25. Actions: the views', the title bar's, then the window requests.
    for (OverlayAction& a : out.actions) overlay.actions.push_back(std::move(a));
    for (OverlayAction& a : actions) overlay.actions.push_back(std::move(a));
    for (std::uint32_t code : *overlay.window_requests)
        overlay.actions.push_back(act::WindowRequest{static_cast<act::WindowCode>(code)});
    overlay.window_requests->clear();
    overlay.input_regions = std::move(regions);

    // 26., 27. More frames.
    const bool rename_pending = overlay.rename.kind != 2 && overlay.rename.focus_pending;
    schedule_next_frame(overlay, ctx, now, rename_pending);
}

}  // namespace views
