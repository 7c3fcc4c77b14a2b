/*
 * Carries out one PaneAction at a time on the app, the project and the views. apply_action drops
 * the saved-spaces popup unless the action belongs to it, then visits the variant; short handlers
 * work in place and longer ones call the helpers above. A handler passes a message to the user
 * through the shared problem string. Its early return leaves only the visit, so a frame is still
 * asked for afterwards.
 */
#include "app/actions.h"

#include <vector>

#include "app/app.h"
#include "app/hosts/notes.h"
#include "app/panes/closeguard.h"
#include "app/panes/panepointer.h"
#include "app/pickers.h"
#include "app/project.h"
#include "app/settingsave.h"
#include "app/panes/route.h"
#include "app/views.h"
#include "app/panes/zoom.h"
#include "space/views/mainbuild.h"
#include "core/overloaded.h"
#include "plat/window.h"

namespace app {

namespace {

using core::Overloaded;

// The folder held by the grid wins; the pane's start folder serves until the grid has one.
std::optional<std::string> pane_start_folder(const Pane& pane) {
    return pane.grid.folder ? pane.grid.folder : pane.start_folder;
}

// Returns the error text when the spawn fails. None means success, but also that no pane was
// opened, because the space had no room or the folder picker was started instead.
std::optional<std::string> new_terminal(App& app, Project& project, Views& views) {
    if (views.space_view) {
        OpenSpace* space = views.active_space ? find_space(views, *views.active_space) : nullptr;
        // With no active space, or an id that finds none, there is nothing to put a pane in, so a
        // folder is asked for first.
        if (!space) {
            pick_space_folder(app, project, views.spaces.size(), std::nullopt);
            return std::nullopt;
        }
        if (!space_has_room(app, views)) return std::nullopt;
        // Cleared only once there is known to be room, so a refused request leaves the space
        // maximised as it was.
        space->maximized = false;
        PaneSpec spec;
        spec.folder = space->folder;
        if (auto failed = spawn_terminal_pane(app, spec, PaneGroup{space->id}, false)) return failed;
    } else {
        PaneSpec spec;
        // The focused pane lends its folder only when it belongs to the project; a pane of a space
        // is passed over for the open project's folder. With neither, the spec names no folder.
        if (app.focused < app.panes.size() && !app.panes[app.focused].group.space) {
            spec.folder = pane_start_folder(app.panes[app.focused]);
        } else if (project.open) {
            spec.folder = project.open->folder;
        }
        if (auto failed = spawn_terminal_pane(app, spec, PaneGroup{}, false)) return failed;
    }
    // Relies on the spawn having put the new pane at the back of the list; an insertion elsewhere
    // would focus the wrong one.
    focus_pane(app, views, app.panes.size() - 1);
    schedule_workspace_save(project, Project::Clock::now());
    return std::nullopt;
}

// Pages count only live panes outside the spaces, so a page number is mapped through their list.
// With two per page and project panes at indexes 0, 2, 3 and 5, page 1 covers panes 3 and 5: the
// remembered pane is focused if it is one of them, else pane 3. A page past the end does nothing.
void show_page(App& app, Views& views, std::size_t page) {
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < app.panes.size(); ++i)
        if (!app.panes[i].group.space && !app.panes[i].closing) shown.push_back(i);
    const std::size_t per_page = panes_per_page(app.derived.four_per_screen);
    const std::size_t first = page * per_page;
    if (first >= shown.size()) return;
    const std::size_t end = std::min(first + per_page, shown.size());
    for (std::size_t k = first; k < end; ++k) {
        if (views.project_remembered_pane == app.panes[shown[k]].id) return focus_pane(app, views, shown[k]);
    }
    focus_pane(app, views, shown[first]);
}

// Maximised or full screen goes back to the window; a window becomes
// maximised or full screen as the maximize setting says.
void toggle_maximize(App& app) {
    // The window's present state is tested before the setting, so a toggle undoes whichever state
    // is in force even if the setting was changed meanwhile.
    if (plat::is_full_screen()) {
        plat::set_full_screen(app.main_window, false);
    } else if (plat::is_maximized(app.main_window)) {
        plat::set_maximized(app.main_window, false);
    } else if (app.choices[5] == 1) {
        plat::set_maximized(app.main_window, true);
    } else {
        plat::set_full_screen(app.main_window, true);
    }
    app.layout_changed = true;
}

}  // namespace

std::size_t panes_per_page(bool four_per_window) { return four_per_window ? 4 : 2; }

namespace {

// The click that closed the folder search over a pane does not open it again.
constexpr auto reopen_pause = std::chrono::milliseconds(300);

void browse_pane_folder(App& app, Views& views, std::size_t index) {
    if (index >= app.panes.size() || app.panes[index].closing) return;
    const std::optional<std::string> folder = pane_folder(app.panes[index]);
    if (!folder) return;
    // The search is tied to the pane by its id, since an index shifts when an earlier pane is
    // removed.
    const std::uint64_t id = app.panes[index].id;
    const auto now = std::chrono::steady_clock::now();
    // Both the pane and the time must match. A search dropped 120 ms ago over this pane swallows
    // the click; one dropped over another pane, or 300 ms ago, lets it through.
    if (const auto& dropped = app.overlay.folder_search_dropped;
        dropped && dropped->first == id && now - dropped->second < reopen_pause)
        return;
    focus_pane(app, views, index);
    // The anchor is the strip of the card's header, as wide as the text below it. It stays empty
    // when the pane has no card in the layout, and the search is opened all the same.
    std::optional<core::Rect> anchor;
    for (const PaneCard& card : app_pane_cards(app))
        if (card.pane == index) anchor = core::Rect{card.text.x, card.card.y, card.text.w, px(card_header_height, app.ui_scale)};
    views::open_folder_search(app.overlay, id, *folder, anchor);
}

}  // namespace

std::optional<std::string> apply_action(App& app, Project& project, Views& views, const PaneAction& action) {
    std::optional<std::string> problem;
    // Only the popup's own actions leave it open.
    if (!std::holds_alternative<action::ApplyPopupChoice>(action) &&
        !std::holds_alternative<action::ClickPopupSearch>(action))
        app.spaces_popup.reset();
    std::visit(Overloaded{
                   [&](const action::ApplyPopupChoice& a) { problem = apply_popup_choice(app, a.row); },
                   [&](const action::ClickPopupSearch& a) {
                       if (!app.spaces_popup) return;
                       // Without a font the click cannot be measured against the letters, so the
                       // caret goes to the end of the query.
                       if (!app.ui_font) {
                           app.spaces_popup->caret = app.spaces_popup->query.size();
                           return;
                       }
                       click_popup_search(app, *app.ui_font, a.pointer_x, {a.field_x, a.field_y, a.field_w, a.field_h},
                                          app.ui_scale);
                   },
                   [&](const action::NewTerminal&) { problem = new_terminal(app, project, views); },
                   [&](const action::ShowPage& a) { show_page(app, views, a.page); },
                   [&](const action::SetPerWindow& a) {
                       app.derived.four_per_screen = a.four;
                       // A position reached with two panes a page would mean another place with
                       // four, so the slider starts over.
                       app.slider_position = 0;
                       // The choice is already in force here; a failed save returns its message
                       // and does not undo the choice.
                       problem = save_settings(app);
                       app.layout_changed = true;
                   },
                   [&](const action::SetPaging& a) {
                       app.derived.slider_paging = a.slider;
                       app.slider_position = 0;
                       problem = save_settings(app);
                       app.layout_changed = true;
                   },
                   [&](const action::SetTheme& a) {
                       // Three themes exist, 0 to 2; other values are dropped before they reach
                       // the settings.
                       if (a.theme < 0 || a.theme > 2) return;
                       app.theme = a.theme;
                       apply_window_frame_colours(app);
                       problem = save_settings(app);
                   },
                   [&](const action::SetSetting& a) {
                       if (a.slot >= app.choices.size()) return;
                       app.choices[a.slot] = a.value;
                       // Row 9 and up end in this branch, so neither the general save nor the font
                       // rebuild below runs for them. A failure becomes a toast here and is not
                       // returned as the problem; row 8 still goes the general way.
                       if (a.slot >= first_zen_setting_row) {
                           if (auto saved = apply_zen_row(app.choices, a.slot, project.settings_dir, app.zen_row_effects);
                               !saved)
                               project.toasts.push_back({"The setting was not saved", saved.error(), 4});
                           return;
                       }
                       problem = save_settings(app);
                       // The font rows change the panes' fonts and so their grids.
                       rebuild_pane_fonts(app.pane_fonts, font_builders(app.choices), app.ui_scale, app.zoom_step);
                       app.layout_changed = true;
                   },
                   [&](const action::FocusPane& a) { focus_pane(app, views, a.pane); },
                   [&](const action::ClosePane& a) {
                       // Unsaved words in its note are shown before anything is asked.
                       if (notes::stops_close(app.notes, a.pane, notes_host(app))) return;
                       // Nothing is closed until the confirmation agrees, and the note check above
                       // has to come first because it can stop the close without a question.
                       if (confirm_close_pane(app, a.pane)) close_pane(app, a.pane);
                   },
                   [&](const action::ClearPane& a) { clear_pane(app, a.pane); },
                   [&](const action::BrowsePaneFolder& a) { browse_pane_folder(app, views, a.pane); },
                   [&](const action::ShowSpace& a) { switch_view(app, views, true, a.space); },
                   [&](const action::CloseSpace& a) {
                       if (confirm_close_space(app, a.space)) close_space(app, views, a.space);
                   },
                   [&](const action::SaveSpace& a) {
                       auto saved = save_space(app, views, project.settings_dir, a.space);
                       // A save that succeeds can still carry a message, so both outcomes end in
                       // problem: the value of a success as it is, or the text of the error.
                       problem = saved ? *saved : std::optional(saved.error());
                   },
                   [&](const action::ShowProject& a) {
                       if (!a.keep_view) switch_view(app, views, false, std::nullopt);
                   },
                   [&](const action::LeaveMaximized& a) {
                       if (a.keep) return;
                       // The project and each space keep a maximised flag of their own, and only
                       // that of the view on screen is cleared. An active space that cannot be
                       // found is passed over.
                       if (!views.space_view) views.project_maximized = false;
                       else if (OpenSpace* space = views.active_space ? find_space(views, *views.active_space) : nullptr)
                           space->maximized = false;
                       app.layout_changed = true;
                   },
                   [&](const action::StepAside&) {
                       // Without a notch window the main window stays where it is.
                       step_aside(app, project, app.placement, WindowHooks{[] { return false; }, [] {}, [] {}});
                   },
                   [&](const action::Minimize&) { plat::minimize_window(app.main_window); },
                   [&](const action::ToggleMaximize&) { toggle_maximize(app); },
                   [&](const action::CloseWindow&) { app.close_requested = true; },
                   [&](const action::ToggleNote& a) { notes::toggle(app.notes, a.pane, notes_host(app)); },
                   [&](const action::NoteCommand& a) {
                       // The command arrives as a plain byte, so it is checked before the cast.
                       // This counts on spacing being the last format: a format added after it
                       // would be dropped here.
                       if (a.command <= std::uint8_t(notes::NoteFormat::spacing))
                           notes::format(app.notes, notes::NoteFormat(a.command), a.value, notes_host(app));
                   },
                   [&](const action::SaveNote&) { notes::save(app.notes, notes_host(app)); },
               },
               action);
    app.needs_frame = true;
    return problem;
}

}  // namespace app
