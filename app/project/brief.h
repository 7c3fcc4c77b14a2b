#pragma once
// The project brief kept written: .tessaloo/brief.md is built again from the
// open project's scan and file index whenever either of them changes. The
// file index is listed off the UI thread when a project opens and again
// when its files change.

#include "app/events.h"

namespace app {

struct App;

// A project opened: the scan and file index of the one before are
// forgotten, and its files are listed.
void start_project_brief(App& app);
// Lists the open project's files on a job thread. Asked while a list runs,
// it lists them again once that one is back.
void start_file_index(App& app);
// A list of the open project came back: it becomes the file index, and the
// brief is written again. A list of an earlier open is dropped.
void apply_file_index(App& app, scan::FileIndexDone& done);
// Builds the brief from the open project's name, scan and file index and
// writes it unless it holds that text already; a failed write is shown.
void write_project_brief(App& app);

}  // namespace app
