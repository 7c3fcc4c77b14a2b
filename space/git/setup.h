#pragma once
// Making a new project from its set-up: the steps run one after another on
// the calling (background) thread, in a staging folder beside the project
// folder where a scaffolder needs one, then moved in; the answers are saved
// in the project's project.json. Reports each step and output line, stops at
// the first failure, can be cancelled, resumed from a step and undone.

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json.h"
#include "space/git/setupplan.h"
#include "space/git/setupsave.h"

namespace git {

enum class StepKind : std::uint8_t {
    MakeFolder = 0,
    InstallTool = 1,
    MakeApp = 2,
    AddTools = 3,  // the formatter, linter and test runner
    WriteFiles = 4,
    MoveIn = 5,
    SaveAnswers = 6,
};

struct SetupStep {
    std::string label;
    std::string command;  // empty for the steps this program does itself
    std::uint32_t size_mb = 0;
    StepKind kind = StepKind::MakeFolder;
};

struct SetupJob {
    std::string folder;  // the new project's folder
    SetupPlan plan;
    SetupAnswers answers;
    std::vector<SetupStep> steps;
    // The entry names the folder held before the set-up; none when the
    // folder is the set-up's own (an undo then removes all of it).
    std::optional<std::vector<std::string>> names_before;
    std::size_t first_step = 0;  // 0 for a new set-up, later to resume
    bool track_with_git = true;
    // Records the project's platform with the saved answers; none leaves it unrecorded.
    PlatformRecorder record_platforms;
};

// Log levels of the set-up's log.
inline constexpr std::uint8_t kLogCommand = 1, kLogLine = 2, kLogWarning = 3, kLogError = 4;

struct StepStarted {
    std::size_t index = 0;
};
struct SetupLogLine {
    std::string text;
    std::uint8_t level = kLogLine;
    friend bool operator==(const SetupLogLine&, const SetupLogLine&) = default;
};
using SetupProgress = std::variant<StepStarted, SetupLogLine>;

struct SetupDone {};
struct SetupFailed {
    std::string message;
    std::size_t step = 0;
    bool cancelled = false;
    // The names the folder held before, as the run kept them: the job's own,
    // or, when it named none but the folder was there, what it held then.
    // A retry or a later undo uses them, so that it keeps the user's entries.
    std::optional<std::vector<std::string>> names_before;
};
using SetupResult = std::variant<SetupDone, SetupFailed>;

inline constexpr std::string_view kCancelled = "Cancelled.";

using SetupCancel = std::shared_ptr<std::atomic<bool>>;
using SetupLogSink = std::function<void(std::uint8_t level, std::string_view line)>;
using SetupProgressSink = std::function<void(SetupProgress)>;
// Runs one command line in a folder, its output lines to the sink (the
// project services' run_setup_command, handed in by the App).
using SetupCommandRunner = std::function<std::expected<void, std::string>(
    std::string_view command, std::string_view folder, const SetupLogSink& log, const SetupCancel& cancel)>;

SetupResult run_setup(const SetupJob& job, const SetupCommandRunner& runner, const SetupCancel& cancel,
                      const SetupProgressSink& progress);

std::expected<void, std::string> write_scaffold_files(const SetupPlan& plan, std::string_view folder);
// Sets the "setup" member of the project's .tessaloo/project.json, keeping
// its other members. A file that cannot be read or is not JSON is left as
// it is and the error says so; a missing one is made.
std::expected<void, std::string> write_setup_member(std::string_view project_folder, const core::Json& value);
// Removes what a set-up made; every failure is ignored.
void undo_setup(const SetupJob& job);

// "." + the folder's name + ".setup", beside the folder.
std::string setup_staging_folder(std::string_view project_folder);
// Where the scaffolders make the app: the staging folder's package folder.
std::string setup_package_folder(std::string_view project_folder);

}  // namespace git
