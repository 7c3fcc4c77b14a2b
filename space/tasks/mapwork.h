#pragma once
// The open project's code map as the window runs it, over a narrow host:
// its build started on a thread of its own and taken in when it comes
// back, and map.json written once the save asked for by an edit or a
// finished build is due. The pending save is the task page's
// (`feature_map_save`), which a feature's edit also arms.

#include <functional>
#include <optional>
#include <string>

#include "core/toast.h"
#include "space/tasks/codemapstate.h"
#include "space/tasks/events.h"
#include "space/tasks/mapfile.h"
#include "space/tasks/mapjob.h"

namespace tasks {

struct CodeMapHost {
    std::optional<std::string> project;  // the open project's folder
    std::function<bool(std::function<void()>)> start_thread;  // false when no thread could start
    // Hands the finished build to the UI thread (from the build's thread).
    std::function<void(CodeMapDone)> send;
    std::function<void(std::string)> log;  // one line of the project's log
    std::function<void(core::Toast)> toast;
    std::function<void()> frame;  // asks for a frame
};

using MapSave = std::optional<MapClock::time_point>;

// Nothing when no project is open or a build runs already.
void start_code_map_scan(CodeMapState& map, const CodeMapHost& host);
// The map changed: it is written map_save_delay after the last such call.
void schedule_code_map_save(MapSave& pending, const CodeMapHost& host);
// Writes map.json when its save is due; a failure is shown.
void save_code_map_if_due(const CodeMapState& map, MapSave& pending, MapClock::time_point now, const CodeMapHost& host);
// A project opens with the map read for it: a damaged file is told, and a
// map of an older layout is built again at once.
void install_code_map(CodeMapState& map, MapSave& pending, MapLoad loaded, const CodeMapHost& host);
// A build came back for the open project: the board is laid out from it
// and saved at once. A build of another project is dropped.
void apply_code_map_done(CodeMapState& map, MapSave& pending, const CodeMapDone& done, const CodeMapHost& host);

}  // namespace tasks
