#pragma once
// Opening a folder as the App's project, installing what its read found
// (the workspace record and the panes it lists, the task lifecycle, the
// scan, the watches, the board, the Manager's chats, the notes, services,
// roles and the code map), and closing it again; and a layout dialog's
// answer, which writes the record as a layout or opens the project it
// names. The record itself and its save are app/project/project.h; the read
// off the UI thread is app/project/opening.h.

#include <optional>
#include <string>
#include <string_view>

#include "app/projectopen.h"
#include "app/events.h"
#include "app/project/opening.h"

namespace app {

struct App;
struct Project;

// Starts reading the folder for an open, off the UI thread; `layout` stands
// in for the folder's own workspace record (an opened layout file).
void start_opening(App& app, Project& project, std::string folder, std::optional<core::Workspace> layout,
                   bool shell_when_none);
// Applies the read of the open under way (restore_project); drops any other.
void apply_project_read(App& app, Project& project, ProjectRead& read);

// Opens a folder as the project, replacing the panes of the one open now,
// once its files are read (opening.h); `shell_when_none` gives a project
// that holds no saved terminal one in its folder.
void open_project_folder(App& app, Project& project, std::string_view folder, bool shell_when_none = false);
// Installs a read project: its record (`keep_file` turns saving off,
// `rewrite` asks for a save a second later) and its files. The panes from
// before the open was asked are closed; those started since stay.
void restore_project(App& app, Project& project, ProjectRead read, const OpeningProject& opening);
void close_project(App& app, Project& project);

// Applies a layout dialog's answer: writes the open workspace as a layout,
// or opens the project a layout names with its panes. Clears the picker.
void apply_layout_choice(App& app, Project& project, const DialogChosen& chosen);

}  // namespace app
