#pragma once
// The project view and the spaces beside it: up to five other folders, each
// with at most four panes, one view shown at a time.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/spaces.h"

namespace app {

struct App;
struct Pane;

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

struct Views {
    std::vector<OpenSpace> spaces;  // at most max_open_spaces
    bool space_view = false;
    std::optional<std::uint64_t> active_space;
    std::optional<std::uint64_t> project_remembered_pane;
    bool project_maximized = false;
    std::uint64_t next_space_id = 1;  // only grows: ids are never reused
};

OpenSpace* find_space(Views& views, std::uint64_t id);

// The pane belongs to the view on screen: the project's, or the active space's.
bool in_shown_view(const App& app, const Pane& pane);

// Shows the project (space_view false) or a space, focusing the pane last
// focused there, else its first live pane.
void switch_view(App& app, Views& views, bool space_view, std::optional<std::uint64_t> space);

// Makes the pane the focused one: the programs that take focus reports are
// told, its view is shown and remembers it, and its attention mark clears.
// An index past the end does nothing.
void focus_pane(App& app, Views& views, std::size_t index);

// A pane that takes the focus shows its view and is remembered there.
void remember_focused_pane(Views& views, const Pane& pane);

// Picks the active space's layout in its grid header.
void set_space_layout(App& app, bool canvas);

// Panes per page of the project view.
std::size_t panes_per_page(bool four_per_window);

// The active space holds fewer than max_space_panes live panes.
bool space_has_room(const App& app, const Views& views);

// Opens a saved space with its first terminals and notes, or switches to
// the open space of the same folder. Nothing when the spaces are full or
// its folder is gone; the error says which.
std::optional<std::string> open_saved_space(App& app, Views& views, const core::Space& saved);

// The folder a saved space opens in: its own, else its first terminal's.
std::string saved_space_folder(const core::Space& saved);

// Saves the open space with the folder and note of each of its live
// terminals into spaces.toml, in place of the saved space of its name. The
// notes count as saved once the file is written. Nothing for a space that
// is not open; else what to tell the user: the error, or a notice about a
// damaged file that was moved aside.
std::expected<std::optional<std::string>, std::string> save_space(App& app, const Views& views,
                                                                  std::string_view settings_dir, std::uint64_t id);

// Moves the focus off a pane that is closing, to the nearest live pane of
// its view, else of any view.
void focus_after_leave(App& app, Views& views, std::size_t index);

// Starts closing the space's panes and drops the space; the view moves to
// the space now in its place.
void close_space(App& app, Views& views, std::uint64_t id);

}  // namespace app
