/*
 * Keeps track of which view is on screen, the project or one space, and opens, saves and closes
 * spaces. The functions share one SpacesState and reach the panes through the host, whose pane
 * list is fetched afresh as a copy, so an index holds only until the list changes. Opening and
 * closing a space both end in switch_view or focus_pane. Focusing a pane stores its id with its
 * view, and switch_view later looks that id up to return to the same pane.
 */
#include "space/views/spaces.h"

#include <algorithm>
#include <utility>

#include "core/path.h"
#include "space/views/recent.h"

namespace views {

namespace {

// An empty `space` compares equal to a project pane's empty space, so the same loop serves the
// project and the spaces.
std::optional<std::size_t> first_live_pane(const std::vector<SpacePane>& panes, std::optional<std::uint64_t> space) {
    for (std::size_t i = 0; i < panes.size(); ++i)
        if (panes[i].space == space && !panes[i].closing) return i;
    return std::nullopt;
}

// The note a saved space's terminal opens with, from its saved text, styles, size and spacing.
std::optional<core::SpaceNote> saved_note(const core::Space& saved, std::size_t i) {
    // The text list alone decides whether there is a note. The other lists may be shorter, and a
    // missing entry leaves the default of SpaceNote.
    if (i >= saved.notes.size()) return std::nullopt;
    core::SpaceNote note;
    note.text = saved.notes[i];
    if (i < saved.note_styles.size()) note.styles = saved.note_styles[i];
    if (i < saved.note_size.size()) note.size = saved.note_size[i];
    if (i < saved.note_line.size()) note.line = saved.note_line[i];
    return note;
}

}  // namespace

// The pointer leads into the vector of spaces: adding or erasing a space invalidates it, so look
// it up again afterwards. Null for an id that is not open.
OpenSpace* find_space(SpacesState& state, std::uint64_t id) {
    for (OpenSpace& space : state.spaces)
        if (space.id == id) return &space;
    return nullptr;
}

// In the space view with no active space, no pane is on screen, not even the project's.
bool in_shown_view(const SpacesState& state, std::optional<std::uint64_t> pane_space) {
    if (!state.space_view) return !pane_space.has_value();
    return pane_space.has_value() && state.active_space.has_value() && *pane_space == *state.active_space;
}

void switch_view(SpacesState& state, bool space_view, std::optional<std::uint64_t> space, const SpacesHost& host) {
    state.space_view = space_view;
    std::optional<std::uint64_t> target;
    std::optional<std::uint64_t> group;
    bool has_view = true;
    if (!space_view) {
        target = state.project_remembered_pane;
    } else if (space && find_space(state, *space)) {
        state.active_space = space;
        target = find_space(state, *space)->remembered_pane;
        group = space;
    } else {
        // The space asked for is not open: the space view stays on with nothing active, and no
        // pane is looked for.
        state.active_space.reset();
        has_view = false;
    }
    const std::vector<SpacePane> panes = host.panes();
    // The remembered pane may have ended or be closing by now, so its id is checked against the
    // current list before it gets the focus.
    if (target) {
        for (std::size_t i = 0; i < panes.size(); ++i) {
            const SpacePane& pane = panes[i];
            if (pane.space == group && pane.id == *target && !pane.closing) return focus_pane(state, i, host);
        }
    }
    // Without this test an unknown space would search with an empty group, match the project's
    // panes and flip the view back to the project.
    if (has_view) {
        if (auto first = first_live_pane(panes, group)) return focus_pane(state, *first, host);
    }
    // Reached only when nothing could be focused; focus_pane does its own relayout.
    host.relayout();
}

// The list is read before the host changes the focus, so the pane remembered is the one the
// caller's index meant.
void focus_pane(SpacesState& state, std::size_t index, const SpacesHost& host) {
    const std::vector<SpacePane> panes = host.panes();
    if (index >= panes.size()) return;
    host.focus(index);
    remember_focused_pane(state, panes[index]);
    host.relayout();  // the page shown follows the focused pane
}

// A project pane leaves active_space as it was; space_view alone then says that the project is
// shown.
void remember_focused_pane(SpacesState& state, const SpacePane& pane) {
    state.space_view = pane.space.has_value();
    if (pane.space) state.active_space = pane.space;
    remember_pane(state, pane);
}

void remember_pane(SpacesState& state, const SpacePane& pane) {
    if (pane.space) {
        // A pane whose space has already been dropped is not remembered anywhere.
        if (OpenSpace* space = find_space(state, *pane.space)) space->remembered_pane = pane.id;
    } else {
        state.project_remembered_pane = pane.id;
    }
}

std::size_t panes_per_page(bool four_per_window) { return four_per_window ? 4 : 2; }

// Closing panes do not count, so a place frees up while the card is still fading: four panes with
// one closing give live = 3, and there is room. The project view gets false whatever it holds.
bool space_has_room(const SpacesState& state, const std::vector<SpacePane>& panes) {
    if (!state.space_view || !state.active_space) return false;
    std::size_t live = 0;
    for (const SpacePane& pane : panes)
        if (pane.space == state.active_space && !pane.closing) ++live;
    return live < max_space_panes;
}

// Empty when the saved space has neither a folder of its own nor a terminal.
std::string saved_space_folder(const core::Space& saved) {
    if (!saved.dir.empty()) return saved.dir;
    return saved.dirs.empty() ? std::string() : saved.dirs.front();
}

std::expected<std::optional<std::string>, std::string> save_space(const SpacesState& state,
                                                                  std::vector<core::Space>& saved_spaces,
                                                                  std::string_view settings_dir, std::uint64_t id,
                                                                  const SpacesHost& host) {
    auto open = std::ranges::find(state.spaces, id, &OpenSpace::id);
    if (open == state.spaces.end()) return std::nullopt;
    core::Space saved;
    saved.name = open->name;
    saved.dir = open->folder;
    // Indexes of the panes that were written, kept so that their notes can be marked once the file
    // is on disk.
    std::vector<std::size_t> noted;
    const std::vector<SpacePane> panes = host.panes();
    for (std::size_t i = 0; i < panes.size(); ++i) {
        if (panes[i].closing || panes[i].space != id) continue;
        std::optional<std::string> folder = host.folder(i);
        // A pane without a known folder is left out before any list grows. The five lists must
        // stay parallel, because saved_note reads them back by one shared index.
        if (!folder) continue;
        core::SpaceNote note = host.note(i);
        saved.dirs.push_back(std::move(*folder));
        saved.notes.push_back(std::move(note.text));
        saved.note_styles.push_back(std::move(note.styles));
        saved.note_size.push_back(note.size);
        saved.note_line.push_back(note.line);
        noted.push_back(i);
    }
    auto written = core::write_spaces(settings_dir, saved_spaces, std::move(saved));
    // On failure this returns before any note is marked, so they all still count as not saved.
    if (!written) return written;
    // Only a note that reached the file counts as saved.
    for (std::size_t i : noted) host.note_saved(i);
    return written;
}

void save_tab(const SpacesState& state, std::vector<core::Space>& saved_spaces, std::string_view settings_dir,
              std::uint64_t id, bool project_tab, const SpacesHost& host) {
    std::string name;
    std::expected<std::optional<std::string>, std::string> saved;
    if (project_tab) {
        std::optional<core::Space> project = host.project();
        if (!project) return;
        // Copied first, because the project is moved into write_spaces and the name is needed for
        // the toast.
        name = project->name;
        saved = core::write_spaces(settings_dir, saved_spaces, std::move(*project));
    } else if (auto open = std::ranges::find(state.spaces, id, &OpenSpace::id); open != state.spaces.end()) {
        name = open->name;
        saved = save_space(state, saved_spaces, settings_dir, id, host);
    } else {
        return;
    }
    // Three outcomes: an error, a save that came with a notice, and a plain save, which shows the
    // name.
    if (!saved) host.toast("The space was not saved", saved.error(), 4);
    else if (*saved) host.toast("Space saved", **saved, 3);
    else host.toast("Space saved", name, 2);
}

std::optional<std::string> open_saved_space(SpacesState& state, const core::Space& saved, const SpacesHost& host) {
    const std::string folder = saved_space_folder(saved);
    // This comes before the limit check, so a space that is already open can be reached with all
    // five places taken. The saved terminals and notes are not opened again in that case.
    for (const OpenSpace& space : state.spaces) {
        if (same_path(space.folder, folder)) {
            switch_view(state, true, space.id, host);
            return std::nullopt;
        }
    }
    if (state.spaces.size() >= max_open_spaces) return "Five spaces are open; close one first.";
    if (!core::is_folder(folder)) return "The folder of " + saved.name + " is gone: " + folder;

    OpenSpace space;
    // The space is listed and made active before its terminals open, as they are opened under its
    // id. It stays open even if none of them starts.
    space.id = state.next_space_id++;
    space.name = saved.name;
    space.folder = folder;
    state.spaces.push_back(space);
    state.space_view = true;
    state.active_space = space.id;

    // New terminals go to the end of the pane list, so the old length is the index of the first
    // one that opens.
    const std::size_t first_new = host.panes().size();
    // The longer list decides, up to the limit: two folders and three notes open three terminals,
    // the third in the space's own folder, while six folders open four.
    const std::size_t terminals = std::min(std::max(saved.dirs.size(), saved.notes.size()), max_space_panes);
    std::optional<std::string> problem;
    for (std::size_t i = 0; i < terminals; ++i) {
        // A failure does not stop the loop; the last error is the one returned.
        if (auto failed = host.open_terminal(space.id, i < saved.dirs.size() ? saved.dirs[i] : folder, saved_note(saved, i)))
            problem = *failed;
    }
    // Nothing was saved or nothing opened, so one plain terminal is tried in the space's folder.
    // An earlier error is still reported if this one succeeds.
    if (host.panes().size() == first_new) {
        if (auto failed = host.open_terminal(space.id, folder, std::nullopt)) problem = *failed;
    }
    if (host.panes().size() > first_new) focus_pane(state, first_new, host);
    return problem;
}

void close_space(SpacesState& state, std::uint64_t id, const SpacesHost& host) {
    auto at = std::find_if(state.spaces.begin(), state.spaces.end(), [&](const OpenSpace& s) { return s.id == id; });
    if (at == state.spaces.end()) return;
    host.close_panes(id);
    // Taken before the erase, which invalidates `at`.
    const auto position = static_cast<std::size_t>(at - state.spaces.begin());
    state.spaces.erase(at);
    if (state.active_space == id) {
        if (state.spaces.empty()) {
            // switch_view does not clear active_space when it shows the project, so the closed id
            // is dropped here.
            state.active_space.reset();
            switch_view(state, false, std::nullopt, host);  // the project's tab, the one left
        } else {
            // The next space slides into the freed position, or the new last one is taken: of
            // three, closing position 1 shows the old third, and closing position 2 gives min(2,
            // 1) = 1, the second.
            switch_view(state, true, state.spaces[std::min(position, state.spaces.size() - 1)].id, host);
        }
    }
    // The focus can still be on a closing pane when the view now shown had no live pane to take
    // it. An index past the list means that no pane has the focus.
    const std::size_t focused = host.focused();
    const std::vector<SpacePane> panes = host.panes();
    if (focused < panes.size() && panes[focused].closing) host.leave(focused);
    host.relayout();
}

void set_space_layout(SpacesState& state, bool canvas, const SpacesHost& host) {
    if (!state.space_view || !state.active_space) return;
    OpenSpace* space = find_space(state, *state.active_space);
    // Picking the layout already in use costs no relayout.
    if (!space || space->canvas == canvas) return;
    space->canvas = canvas;
    host.relayout();
}

}  // namespace views
