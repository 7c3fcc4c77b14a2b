/*
 * Moves the focus and the shown view between the project's panes and those of the open spaces, and
 * opens, saves and closes those spaces. The panes of all views sit in one list,
 * app.terminals.panes, and a pane's group tells which view owns it. switch_view picks a pane and
 * hands it to focus_pane, which records it through remember_focused_pane, so a later switch can
 * return to it. A closing pane stays in the list until its fade ends, so code that looks for a
 * live pane has to test the closing flag. Changes to what is shown end by setting layout_changed
 * and needs_frame.
 */
#include "app/views.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/app.h"
#include "space/notes/notestore.h"
#include "app/panes/pane.h"
#include "app/panes/panelist.h"
#include "core/path.h"
#include "core/rich.h"
#include "space/views/recent.h"

namespace app {

namespace {

std::optional<std::size_t> first_live_pane(const App& app, PaneGroup group) {
    for (std::size_t i = 0; i < app.terminals.panes.size(); ++i)
        if (app.terminals.panes[i].group == group && !app.terminals.panes[i].closing) return i;
    return std::nullopt;
}

}  // namespace

// The pointer leads into views.spaces, so adding or erasing a space can leave it dangling; look it
// up again after such a change.
OpenSpace* find_space(Views& views, std::uint64_t id) {
    for (OpenSpace& space : views.spaces)
        if (space.id == id) return &space;
    return nullptr;
}

bool in_shown_view(const App& app, const Pane& pane) {
    if (!app.views.space_view) return !pane.group.space.has_value();
    // With the space view on but no active space, no pane counts as shown.
    return pane.group.space.has_value() && app.views.active_space.has_value() &&
           *pane.group.space == *app.views.active_space;
}

// Finds the pane by its id, since list positions shift as panes come and go. A remembered pane
// that is gone or closing falls through to the first live pane of the same group.
void switch_view(App& app, Views& views, bool space_view, std::optional<std::uint64_t> space) {
    views.space_view = space_view;
    std::optional<std::uint64_t> target;
    PaneGroup group;
    bool has_view = true;
    if (!space_view) {
        target = views.project_remembered_pane;
    } else if (space && find_space(views, *space)) {
        views.active_space = space;
        target = find_space(views, *space)->remembered_pane;
        group.space = space;
    } else {
        // Here group still has no space, which is how the project's panes are marked. has_view
        // stops the search below from taking a project pane, which would turn the space view off
        // again through remember_focused_pane.
        views.active_space.reset();
        has_view = false;
    }
    if (target) {
        for (std::size_t i = 0; i < app.terminals.panes.size(); ++i) {
            const Pane& pane = app.terminals.panes[i];
            if (pane.group == group && pane.id == *target && !pane.closing) return focus_pane(app, views, i);
        }
    }
    if (has_view) {
        if (auto first = first_live_pane(app, group)) return focus_pane(app, views, *first);
    }
    // Reached when the view has no live pane to focus: the focused index stays as it was, and only
    // the view changes.
    app.terminals.layout_changed = true;
    app.screen.needs_frame = true;
}

void focus_pane(App& app, Views& views, std::size_t index) {
    if (index >= app.terminals.panes.size()) return;
    const std::size_t old = app.terminals.focused;
    // Programs that asked for focus reports hear of the change while the
    // window has the keyboard.
    if (index != old && app.window.focused) {
        if (old < app.terminals.panes.size() && app.terminals.panes[old].grid.modes.focus_reports) app.terminals.panes[old].program.input.write("\x1b[O");
        if (app.terminals.panes[index].grid.modes.focus_reports) app.terminals.panes[index].program.input.write("\x1b[I");
    }
    app.terminals.focused = index;
    remember_focused_pane(views, app.terminals.panes[index]);
    app.terminals.panes[index].attention = false;
    app.terminals.layout_changed = true;  // the page shown follows the focused pane
    app.screen.needs_frame = true;
}

void remember_focused_pane(Views& views, const Pane& pane) {
    if (pane.group.space) {
        views.space_view = true;
        views.active_space = pane.group.space;
        // The lookup can fail for a pane whose space has already been dropped from the list.
        if (OpenSpace* space = find_space(views, *pane.group.space)) space->remembered_pane = pane.id;
    } else {
        views.space_view = false;
        views.project_remembered_pane = pane.id;
    }
}

std::size_t panes_per_page(bool four_per_window) { return four_per_window ? 4 : 2; }

bool space_has_room(const App& app, const Views& views) {
    if (!views.space_view || !views.active_space) return false;
    // Closing panes are not counted, so a space with four panes, one of them fading out, has room
    // for another.
    std::size_t live = 0;
    for (const Pane& pane : app.terminals.panes)
        if (pane.group.space == views.active_space && !pane.closing) ++live;
    return live < max_space_panes;
}

std::string saved_space_folder(const core::Space& saved) {
    if (!saved.dir.empty()) return saved.dir;
    return saved.dirs.empty() ? std::string() : saved.dirs.front();
}

std::expected<std::optional<std::string>, std::string> save_space(App& app, const Views& views,
                                                                  std::string_view settings_dir, std::uint64_t id) {
    auto open = std::ranges::find(views.spaces, id, &OpenSpace::id);
    if (open == views.spaces.end()) return std::nullopt;
    core::Space saved;
    saved.name = open->name;
    saved.dir = open->folder;
    std::vector<notes::NoteText*> notes;
    for (Pane& pane : app.terminals.panes) {
        // A project pane has an empty group.space, which compares unequal to any id, so it is
        // skipped here too.
        if (pane.closing || pane.group.space != id) continue;
        std::optional<std::string> folder = pane_folder(pane);
        // The lists in saved run in parallel: entry i of each describes the same terminal. A pane
        // without a folder is left out of all of them, so the entries stay matched.
        if (!folder) continue;
        saved.dirs.push_back(std::move(*folder));
        saved.notes.push_back(pane.note.text);
        saved.note_styles.push_back(core::format_styles(pane.note.runs));
        saved.note_size.push_back(static_cast<float>(pane.note.size));
        saved.note_line.push_back(notes::spacing_factor(pane.note.spacing));
        notes.push_back(&pane.note);
    }
    auto written = core::write_spaces(settings_dir, app.spaces, std::move(saved));
    if (!written) return written;
    // Only a note that reached the file counts as saved.
    for (notes::NoteText* note : notes) {
        note->saved_text = note->text;
        note->saved_runs = note->runs;
        note->saved_size = note->size;
        note->saved_spacing = note->spacing;
        note->dirty = false;
    }
    return written;
}

std::optional<std::string> open_saved_space(App& app, Views& views, const core::Space& saved) {
    const std::string folder = saved_space_folder(saved);
    for (const OpenSpace& space : views.spaces) {
        // Spaces are matched by folder, not by name, and before the limit is tested, so an open
        // space can still be reached when five are open.
        if (views::same_path(space.folder, folder)) {
            switch_view(app, views, true, space.id);
            return std::nullopt;
        }
    }
    if (views.spaces.size() >= max_open_spaces) return "Five spaces are open; close one first.";
    if (!core::is_folder(folder)) return "The folder of " + saved.name + " is gone: " + folder;

    OpenSpace space;
    space.id = views.next_space_id++;
    space.name = saved.name;
    space.folder = folder;
    views.spaces.push_back(space);
    views.space_view = true;
    views.active_space = space.id;

    const PaneGroup group{space.id};
    const std::size_t first_new = app.terminals.panes.size();
    // The longer list decides, up to four: two folders and three notes give three terminals, the
    // third in the space's own folder, while six folders give four.
    const std::size_t terminals = std::min(std::max(saved.dirs.size(), saved.notes.size()), max_space_panes);
    std::optional<std::string> problem;
    for (std::size_t i = 0; i < terminals; ++i) {
        PaneSpec spec;
        spec.folder = i < saved.dirs.size() ? saved.dirs[i] : folder;
        // A failed terminal does not stop the rest. Notes are looked up by i, so later ones still
        // reach their own terminal; the last failure is the one returned.
        if (auto failed = spawn_terminal_pane(app, spec, group, true)) {
            problem = *failed;
            continue;
        }
        if (i < saved.notes.size()) {
            const std::string text = notes::clean_note_text(saved.notes[i]);
            const std::string_view styles = i < saved.note_styles.size() ? std::string_view(saved.note_styles[i]) : "";
            const float size = i < saved.note_size.size() ? saved.note_size[i] : 0.0f;
            const float line = i < saved.note_line.size() ? saved.note_line[i] : 1.0f;
            // The new pane is taken to be the last in the list. A size from 1 to 255 is rounded,
            // so 12.6 becomes 13 and 255 still fits the byte; anything else becomes 0.
            app.terminals.panes.back().note = notes::note_from_saved(text, notes::read_note_styles(text, styles),
                                                    size >= 1 && size <= 255 ? std::uint8_t(size + 0.5f) : 0,
                                                    notes::spacing_of_factor(line));
        }
    }
    // No terminal started, because none was saved or each one failed, so one is tried in the
    // space's folder. An earlier problem is still returned if this one starts.
    if (app.terminals.panes.size() == first_new) {
        PaneSpec spec;
        spec.folder = folder;
        if (auto failed = spawn_terminal_pane(app, spec, group, true)) problem = *failed;
    }
    if (app.terminals.panes.size() > first_new) focus_pane(app, views, first_new);
    return problem;
}

void focus_after_leave(App& app, Views& views, std::size_t index) {
    if (index >= app.terminals.panes.size()) return;
    const Pane& leaving = app.terminals.panes[index];
    std::vector<PaneStanding> standing;
    for (const Pane& pane : app.terminals.panes) standing.push_back({pane.closing, pane.group.space});
    // An index past the end means no pane can take the focus, which then stays where it is.
    const std::size_t near = nearest_pane(standing, index, 0, standing.size(), leaving.group.space).index;
    if (near >= app.terminals.panes.size()) return;
    const Pane& chosen = app.terminals.panes[near];
    // Only the focus moves: the view shown stays.
    app.terminals.focused = near;
    app.terminals.layout_changed = true;
    app.screen.needs_frame = true;
    // A pane of another view may take the focus, but it is remembered only if it shares the
    // leaving pane's group.
    if (chosen.group == leaving.group) {
        if (chosen.group.space) {
            if (OpenSpace* space = find_space(views, *chosen.group.space)) space->remembered_pane = chosen.id;
        } else {
            views.project_remembered_pane = chosen.id;
        }
    }
}

void close_space(App& app, Views& views, std::uint64_t id) {
    auto at = std::find_if(views.spaces.begin(), views.spaces.end(), [&](const OpenSpace& s) { return s.id == id; });
    if (at == views.spaces.end()) return;
    // The panes are marked before any focus moves, so the searches below pass over them.
    for (Pane& pane : app.terminals.panes)
        if (pane.group.space == id) {
            pane.closing = true;  // the frame animation fades the card out, then ends the pane
            retarget(pane.fade, 0);
        }
    // Taken before the erase, which invalidates the iterator.
    const auto position = static_cast<std::size_t>(at - views.spaces.begin());
    views.spaces.erase(at);
    if (views.active_space == id) {
        if (views.spaces.empty()) {
            switch_view(app, views, true, std::nullopt);
        } else {
            // Closing the second of three spaces shows the old third, now at position 1. Closing
            // the third gives min(2, 1), so the one before it is shown.
            switch_view(app, views, true, views.spaces[std::min(position, views.spaces.size() - 1)].id);
        }
    }
    // Covers a focus that switch_view did not move: the closed space was not the active one, or
    // the view now shown has no live pane.
    if (app.terminals.focused < app.terminals.panes.size() && app.terminals.panes[app.terminals.focused].closing) focus_after_leave(app, views, app.terminals.focused);
    app.terminals.layout_changed = true;
    app.screen.needs_frame = true;
}

void set_space_layout(App& app, bool canvas) {
    if (!app.views.space_view || !app.views.active_space) return;
    OpenSpace* space = find_space(app.views, *app.views.active_space);
    // Picking the layout already in use returns here and asks for no new frame.
    if (!space || space->canvas == canvas) return;
    space->canvas = canvas;
    app.terminals.layout_changed = true;
    app.screen.needs_frame = true;
}

}  // namespace app
