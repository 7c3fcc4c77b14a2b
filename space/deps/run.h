#pragma once
// The project's one dependency command at a time (an upgrade, a rollback, an
// install): started in its folder on a thread of its own, in a job that
// ends its whole process tree, its output lines and its end reported as
// events. The run's record lives on the UI thread; the thread only posts,
// and it posts the end once the process has ended, so the UI thread never
// waits on it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "space/deps/check.h"
#include "space/deps/history.h"
#include "space/deps/manager.h"
#include "space/deps/results.h"
#include "ui/widgets/logbuf.h"

namespace deps {

inline constexpr std::int32_t kRunLogLines = 2000;
inline constexpr std::size_t kRunLogBytes = 524288;

enum class RunStatus : std::uint8_t { Running, Stopped, Finished };

struct CommandRun {
    std::string name;   // what it is about: the package, for an upgrade
    std::string title;  // the heading above its log
    RunStatus status = RunStatus::Running;
    std::int32_t exit_code = -1;
    quorl::LogBuffer log{kRunLogLines, kRunLogBytes};
    std::uint64_t id = 0;
    UpdateJob kind = UpdateJob::Update;
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
};

struct UpdatesState {
    std::optional<CommandRun> run;
    std::vector<HistoryEntry> history;
    std::optional<DepsCheck> check;
    std::uint64_t change_counter = 0;  // raised whenever the run or its log changes
    std::uint64_t last_run_id = 0;
};

struct RunLine {
    std::string text;
    quorl::LogLevel level = quorl::LogLevel::info;
};
struct RunEnd {
    std::int32_t exit_code = -1;  // -1: it did not start or gave no code
    std::string failure;          // why it did not start, when it did not
};
struct RunEvent {
    std::string project;
    std::uint64_t run = 0;
    std::variant<RunLine, RunEnd> payload;
};

// What a run needs of the rest of the program.
struct RunHost {
    std::string project;
    std::function<void(RunEvent)> post;               // from the run's thread
    std::function<bool(std::function<void()>)> start_thread;  // false when no thread could be made
    std::function<std::optional<std::string>(const std::string&)> find_tool;  // full path, from PATH
    std::function<double()> local_seconds_of_day;
};

// Error, then warning, by the words a line holds; info else.
quorl::LogLevel line_level(std::string_view line);

// Stops any running run first. An error when the command could not start
// (the run is then finished with -1 and the same text is in its log).
std::optional<std::string> start_run(UpdatesState& state, std::string name, std::string title, UpdateJob kind,
                                     const ToolCommand& command, const std::string& folder, const RunHost& host);

struct RunApplied {
    bool finished = false;  // this event ended the current run
    std::int32_t exit_code = -1;
};
// Lines of a run that is not current or not running go nowhere.
RunApplied apply_run_event(UpdatesState& state, const RunEvent& event, double local_seconds_of_day);
void stop_run(UpdatesState& state, double local_seconds_of_day);
// Forgets a run that is no longer running.
void clear_run(UpdatesState& state);
bool run_busy(const UpdatesState& state);

}  // namespace deps
