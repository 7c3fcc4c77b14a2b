#pragma once
// The system file dialogs of the window, each on a thread of its own: a
// folder to open as a space, and a layout file to save the workspace as or
// to open. Their answers come back as DialogChosen events; a layout's is
// applied by app/projectopen.h.

#include <optional>
#include <string>
#include <string_view>

#include "space/views/spaces.h"
#include "app/events.h"
#include "plat/window_handle.h"

namespace app {

struct Project;


// The project name made into a file name: forbidden and control characters
// become "-", white space and trailing dots go; "layout.json" when nothing
// is left.
std::string layout_file_name(std::string_view project_name);

// The layout dialog's first folder: the project's .tessaloo folder when it
// exists, else the project folder.
std::string layout_start_folder(std::string_view project_folder);

// Each dialog's answer comes back through `wake`; `owner` is the window it
// opens over. They return false when nothing was started: a picker is
// already open, or there is no project to save.
bool pick_layout_file(const WakeHandle& wake, plat::WindowHandle owner, Project& project, bool save);
// A folder to open as a space beside the project, starting in `start_folder`;
// nothing either while `open_spaces` is already the most spaces open.
bool pick_space_folder(const WakeHandle& wake, plat::WindowHandle owner, Project& project, std::size_t open_spaces,
                       std::optional<std::string> start_folder);
// A folder to open as the project, starting in the open project's folder.
bool pick_project_folder(const WakeHandle& wake, plat::WindowHandle owner, Project& project);

// What a toast says when a file dialog could not open; its detail says why.
inline constexpr std::string_view file_dialog_failed = "The file dialog did not open";

// Where the window's own folder search starts when it stands in for the
// system's chooser: beside the open project, else in the home folder.
std::string folder_search_start(const Project& project);

}  // namespace app
