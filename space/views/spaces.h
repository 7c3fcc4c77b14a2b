#pragma once
// The project view and the spaces beside it: up to five other folders, each
// with at most four panes, one view shown at a time.
//
// The views are one record, `SpacesState`; what they need of the panes (the
// pane list's ids, spaces and live state, the focus, opening and closing
// terminals, a pane's folder and note) comes through a `SpacesHost`. Panes
// are named by their index in the host's pane list, and remembered by id.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/spaces.h"

namespace views {

inline constexpr std::size_t max_open_spaces = 5;
inline constexpr std::size_t max_space_panes = 4;

struct OpenSpace {
    std::optional<std::uint64_t> remembered_pane;  // terminal id last focused here
    std::string name;
    std::string folder;
    std::uint64_t id = 0;
    bool maximized = false;
    bool canvas = false;  // the Canvas layout was picked in its grid header
};

struct SpacesState {
    std::vector<OpenSpace> spaces;  // at most max_open_spaces
    bool space_view = false;
    std::optional<std::uint64_t> active_space;
    std::optional<std::uint64_t> project_remembered_pane;
    bool project_maximized = false;
    std::uint64_t next_space_id = 1;  // only grows: ids are never reused
};

// What the views see of one pane.
struct SpacePane {
    std::uint64_t id = 0;
    std::optional<std::uint64_t> space;  // none: the project's
    bool closing = false;
};

struct SpacesHost {
    std::function<std::vector<SpacePane>()> panes;  // in the pane list's order
    std::function<std::size_t()> focused;           // past the list: none
    // Makes the pane at this index the focused one: the programs that take
    // focus reports hear of the change while the window has the keyboard,
    // and its attention mark clears.
    std::function<void(std::size_t index)> focus;
    // Moves the focus off the closing pane at this index to the nearest
    // live pane of its view, else of any view; the view shown stays.
    std::function<void(std::size_t index)> leave;
    // Starts closing the space's panes: their cards fade out, then they end.
    std::function<void(std::uint64_t space)> close_panes;
    // Opens a terminal of the space in this folder, in the background, at
    // the end of the pane list, holding the note; the error is for the user.
    std::function<std::optional<std::string>(std::uint64_t space, std::string folder,
                                             std::optional<core::SpaceNote> note)>
        open_terminal;
    std::function<std::optional<std::string>(std::size_t index)> folder;  // where its shell is
    std::function<core::SpaceNote(std::size_t index)> note;  // as the space keeps it
    std::function<void(std::size_t index)> note_saved;       // its note reached the file
    std::function<void()> relayout;  // the cards are laid out again, and the window painted
    std::function<void()> repaint;
    // The open project as a space to save: its name and folder; none without one.
    std::function<std::optional<core::Space>()> project;
    std::function<void(std::string_view title, std::string_view detail, int kind)> toast;
};

OpenSpace* find_space(SpacesState& state, std::uint64_t id);

// A pane of this space (none: the project's) belongs to the view on screen:
// the project's, or the active space's.
bool in_shown_view(const SpacesState& state, std::optional<std::uint64_t> pane_space);

// Shows the project (space_view false) or a space, focusing the pane last
// focused there, else its first live pane.
void switch_view(SpacesState& state, bool space_view, std::optional<std::uint64_t> space, const SpacesHost& host);

// Makes the pane the focused one: the programs that take focus reports are
// told, its view is shown and remembers it, and its attention mark clears.
// An index past the end does nothing.
void focus_pane(SpacesState& state, std::size_t index, const SpacesHost& host);

// A pane that takes the focus shows its view and is remembered there.
void remember_focused_pane(SpacesState& state, const SpacePane& pane);
// Its view remembers the pane, without being shown.
void remember_pane(SpacesState& state, const SpacePane& pane);

// Picks the active space's layout in its grid header.
void set_space_layout(SpacesState& state, bool canvas, const SpacesHost& host);

// Panes per page of the project view.
std::size_t panes_per_page(bool four_per_window);

// The active space holds fewer than max_space_panes live panes.
bool space_has_room(const SpacesState& state, const std::vector<SpacePane>& panes);

// Opens a saved space with its first terminals and notes, or switches to
// the open space of the same folder. Nothing when the spaces are full or
// its folder is gone; the error says which.
std::optional<std::string> open_saved_space(SpacesState& state, const core::Space& saved, const SpacesHost& host);

// The folder a saved space opens in: its own, else its first terminal's.
std::string saved_space_folder(const core::Space& saved);

// Saves the open space with the folder and note of each of its live
// terminals into spaces.toml and the saved list, in place of the saved
// space of its name. The notes count as saved once the file is written.
// Nothing for a space that is not open; else what to tell the user: the
// error, or a notice about a damaged file that was moved aside.
std::expected<std::optional<std::string>, std::string> save_space(const SpacesState& state,
                                                                  std::vector<core::Space>& saved_spaces,
                                                                  std::string_view settings_dir, std::uint64_t id,
                                                                  const SpacesHost& host);

// Saves a tab into spaces.toml and the saved list and tells the user how it
// went through the host's toast: the project's tab as the open project by
// its name and folder, any other as save_space saves the open space of this
// id. Nothing for a tab of neither, or for the project's tab without a project.
void save_tab(const SpacesState& state, std::vector<core::Space>& saved_spaces, std::string_view settings_dir,
              std::uint64_t id, bool project_tab, const SpacesHost& host);

// Starts closing the space's panes and drops the space; the view moves to
// the space now in its place, or to the project's when it was the last.
void close_space(SpacesState& state, std::uint64_t id, const SpacesHost& host);

}  // namespace views
