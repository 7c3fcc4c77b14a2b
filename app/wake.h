#pragma once
// How background threads hand results to the UI thread: an App event on one
// unbounded channel plus at most one pending wake-up of the main window.
// Senders never wait for the UI thread.

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>
#include <string>
#include <variant>
#include <vector>

#include "app/project/opening.h"
#include "app/project/resultevents.h"
#include "space/agents/handback.h"
#include "space/agents/toolrelay.h"
#include "space/git/clone.h"
#include "space/git/setup.h"
#include "space/git/setupjob.h"
#include "space/services/items.h"
#include "space/services/monitor.h"
#include "space/scan/install.h"
#include "space/scan/probes.h"
#include "space/tasks/vaultcard.h"
#include "space/tasks/work.h"
#include "space/views/startjobs.h"
#include "term/relay.h"

namespace app {

// A terminal pane's raw output: bytes sent along, or none when they wait
// in the pane's output buffer (the reader sends one such event each time
// that buffer begins to hold bytes).
struct PaneOutput {
    std::uint64_t pane = 0;
    std::string bytes;
};
struct PaneExited {
    std::uint64_t pane = 0;
};
// What a file or folder dialog was opened for.
enum class DialogPurpose { Folder, OpenLayout, SaveLayout, SshKey, Attachment, ProjectFolder, NewProjectFolder, CloneFolder };
// The path chosen in a dialog; nothing when it was cancelled or when the
// system has no chooser, which `problem` then says in plain words.
struct DialogChosen {
    DialogPurpose purpose = DialogPurpose::Folder;
    std::optional<std::string> path;
    std::optional<std::string> problem;
};
// One line of the Zen pipe: a pane reports idle (busy false) or busy, or
// that its agent waits for the user's answer.
struct ZenPipeLine {
    std::uint64_t pane = 0;
    bool busy = false;
    bool needs_you = false;
};

// The agents' settings files that the hook installer could not change, one
// line each ("The hooks were not installed in FILE: REASON").
struct HooksChecked {
    std::vector<std::string> problems;
};

// A hook call relayed from a program in a pane.
struct HookArrived {
    term::HookMessage message;
};
// A notepad call from a pane; the relay's thread waits on `answer`.
struct NoteAsked {
    term::NoteRequest request;
    std::shared_ptr<std::promise<term::NoteReply>> answer;
};

// A Manager run's tool call; the listener's thread waits on `answer`.
struct ToolAsked {
    agents::ToolRequest request;
    std::shared_ptr<std::promise<std::expected<std::string, std::string>>> answer;
};

// One output line, error line or end of a Manager's or task's agent run.
struct AgentLineArrived {
    std::uint64_t key = 0;
    std::uint64_t generation = 0;
    agents::AgentEvent event;
};
// A task lifecycle job's result (a start, approval, pull request, ...).
struct WorkReported {
    tasks::WorkReport report;
};
// Files the user chose to attach to the task box (none: cancelled), or why
// the system could not show its file chooser.
struct FilesPicked {
    std::string project;
    std::vector<std::string> paths;
    std::optional<std::string> problem;
};
// The project's files for the task box's @ mentions.
struct ProjectFilesListed {
    std::string project;
    std::vector<std::string> paths;
};
// The vaults card's walk of the project.
using VaultRead = tasks::VaultRead;
// The project's repository as a job thread read it.
struct ProjectGitRead {
    std::string project;
    tasks::ProjectGit git;
};

// The project folder watcher's report: changes settled for two seconds, or
// the folder is gone (both flags set; the watcher has ended).
struct ProjectRefresh {
    std::string folder;
    bool start = false;  // the watch of a project just opened
    std::uint64_t generation = 0;
    bool rescan = false;  // the project scan should run again
    bool remap = false;   // the code map should be rebuilt
};
// A clone job's progress (not finished) or its result (finished).
using CloneReport = views::CloneReport;
// A set-up job's progress (a step began, a log line) or its result.
using SetupAnswer = git::SetupAnswer;
// Help decide's answer, or why there is none.
using HelpDecideReport = git::HelpDecideReport;
// What the set-up's computer check found.
struct ComputerChecked {
    git::ComputerCheck check;
};

// The Stack card's jobs for a project: the runtime probe's report, or a
// tool's install command's output line or end.
struct StackJobReport {
    std::string project;
    std::variant<scan::ProjectProbeReport, std::string, scan::InstallNotice> report;
};

// A sample of the resource monitor, taken on a job thread.
struct ResourcesSampled {
    services::MonitorClock::time_point asked;
    services::Snapshot snapshot;
    std::uint64_t machine_memory = 0;  // 0 when it was known already
};

// Every kind owns its data: a sent event shares nothing with its sender
// (a note's answer is the one thing both ends hold, to hand the reply back).
using AppEvent = std::variant<PaneOutput, PaneExited, DialogChosen, ZenPipeLine, HookArrived, NoteAsked, ToolAsked,
                              AgentLineArrived, WorkReported, ProjectGitRead, ProjectRefresh, CloneReport,
                              git::GitDone, services::ServiceEvent, ChecksDone, DependencyCheckDone,
                              DependencyUpdateDone, PostgresJobDone, DbEditorJobDone, ProjectScanDone,
                               DependencyListDone, LicenceScanDone, HooksChecked, FilesPicked, IssuesDone,
                               CodeMapDone, ProjectFilesListed, VaultRead, FileIndexDone, PackPoll, PackJobDone, SetupAnswer, ProjectRead,
                               services::PackagesRead, HelpDecideReport, ComputerChecked,

                               StackJobReport, ResourcesSampled>;

struct ChannelCore;

// Held by each background thread; copy it freely. Copies share the channel
// and the wake flag.
struct WakeHandle {
    std::shared_ptr<ChannelCore> channel;
    // True while a wake-up is pending; the window clears it before the drain.
    std::shared_ptr<std::atomic<bool>> wake_flag;
    // Posts the wake-up to the main window; callable from any thread.
    std::function<void()> post;
};

// The UI thread's end of the channel. Dropping it ends the App: every later
// wake_app returns true and destroys its event.
class EventReceiver {
public:
    explicit EventReceiver(std::shared_ptr<ChannelCore> channel);
    EventReceiver(EventReceiver&&) noexcept = default;
    EventReceiver& operator=(EventReceiver&&) noexcept = default;
    ~EventReceiver();

    // The oldest event, or nothing when the channel is empty.
    std::optional<AppEvent> try_receive();

private:
    std::shared_ptr<ChannelCore> channel_;
};

struct AppChannel {
    WakeHandle wake;
    EventReceiver events;
};
AppChannel make_app_channel(std::shared_ptr<std::atomic<bool>> wake_flag, std::function<void()> post);

// Hands the event to the UI thread and posts a wake-up unless one is pending.
// True when the App is gone (the event is then destroyed and nothing posted):
// the sender should stop.
bool wake_app(const WakeHandle& wake, AppEvent event);

}  // namespace app
