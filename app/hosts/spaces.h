#pragma once
// What the App hands the project view and the spaces beside it: the panes
// as the views see them, their focus, opening and closing their terminals,
// and repaints.

#include <vector>

#include "space/views/spaces.h"

namespace app {

struct App;

// The panes as the views see them, in the pane list's order.
std::vector<views::SpacePane> space_panes(const App& app);
views::SpacesHost spaces_host(App& app);

// Saves an open space (or, by the project tab's id, the project by its name
// and folder) into spaces.toml and the saved list, and says so in a toast.
void save_space(App& app, std::uint64_t id);

}  // namespace app
