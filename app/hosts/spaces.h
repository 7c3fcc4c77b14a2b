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

}  // namespace app
