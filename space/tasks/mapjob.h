#pragma once
// The code map's background build and its deferred save. The build runs on
// a thread of its own and hands its result to the UI thread; edits of the
// map ask for a save 0.8 s later, so that a burst of edits is written once;
// a failed save leaves the map in memory and waits for the next edit.

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/toast.h"
#include "space/scan/mapbuild.h"
#include "space/tasks/board.h"

namespace tasks {

using MapClock = std::chrono::steady_clock;

inline constexpr auto map_save_delay = std::chrono::milliseconds(800);

struct MapJobHost {
    std::function<bool(std::function<void()>)> start_thread;  // false when no thread could start
    // Hands a finished build of `project` to the UI thread (from the build's thread).
    std::function<void(std::string project, CodeMapScan scan)> post;
    std::function<void(std::string)> log;  // one line of the activity log
    std::function<void(core::Toast)> toast;
};

// Writes the map of a project; the error in plain words.
using MapWriter = std::function<std::expected<void, std::string>(const BoardState&, std::string_view project)>;

// The scanner's build as the board lays it out.
CodeMapScan board_scan(const scan::CodeMapBuild& build);

// Starts the build of the open project unless none is open or a build
// runs; `running` stays set until the result is applied. False when
// nothing started; a thread that could not start is told as a toast.
bool start_code_map_scan(bool& running, const std::optional<std::string>& project, const MapJobHost& host);

// The save is due map_save_delay after the last call.
void schedule_map_save(std::optional<MapClock::time_point>& pending, MapClock::time_point now);

// When the pending save is due, takes it and writes the map of the open
// project. A failure is not armed again; its toast is
// "The code map was not saved" with "{path}: {error}".
std::optional<core::Toast> save_pending_code_map(std::optional<MapClock::time_point>& pending, MapClock::time_point now,
                                                 const BoardState& map, const std::optional<std::string>& project,
                                                 const MapWriter& write);

}  // namespace tasks
