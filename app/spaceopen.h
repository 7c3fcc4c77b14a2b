#pragma once
// Opening a folder as a space beside the project: the "+" of the spaces'
// tabs asks for the folder in the system's dialog (or, without one, in the
// window's own folder search), and the folder chosen opens as a space with
// a terminal in it, named after the folder.

#include <string_view>

namespace app {

struct App;

// Asks for the folder, starting where the focused pane's shell is. Nothing
// while another dialog is open or the spaces are full.
void ask_space_folder(App& app);
// Opens the folder as a new space, or shows the open space of that folder;
// a problem (the spaces are full, the folder is gone) is a toast.
void open_space_folder(App& app, std::string_view folder);

}  // namespace app
