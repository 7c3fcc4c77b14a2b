#pragma once
// What the App hands the project view and the spaces beside it: the panes
// as the views see them, their focus, opening and closing their terminals,
// the open project as a space to save, toasts and repaints.

#include "space/views/spaces.h"

namespace app {

struct App;

views::SpacesHost spaces_host(App& app);

}  // namespace app
