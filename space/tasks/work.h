#pragma once
// The coding-agent part of the App state that the task lifecycle reads and
// changes: the backlog, the Manager's and the agents' runs, the sets of
// tasks whose Git job is running, and what the lifecycle needs of the App
// (notices, the activity log, job threads, the agent event sink, the clock),
// handed in as a host so that the lifecycle runs the same in tests.
//
// Everything here runs on the UI thread; job threads only take copies and
// hand one WorkReport back through `post`.

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "space/agents/crew.h"
#include "space/agents/handback.h"
#include "space/agents/notice.h"
#include "space/agents/session.h"
#include "space/git/identity.h"
#include "space/git/status.h"
#include "space/tasks/store.h"

namespace tasks {

// Session keys of the lifecycle's runs carry this bit, so they never meet
// the keys of the terminal cards' sessions.
inline constexpr std::uint64_t kRunKeyTag = std::uint64_t{1} << 62;

struct TaskRun {
    std::uint32_t task_id = 0;
    std::optional<std::size_t> job;  // index of the job it works on
    std::unique_ptr<agents::AgentSession> session;
    std::uint64_t serial = 0;
    agents::AgentKind tool = agents::AgentKind::ClaudeCode;
    agents::CrewMember member;
    std::string folder;
    std::size_t processed = 0;      // changed files already looked at
    std::size_t pending_seen = 0;   // permission requests already told about
};

struct ManagerRun {
    std::uint32_t task_id = 0;
    std::unique_ptr<agents::AgentSession> session;
    agents::AgentKind tool = agents::AgentKind::ClaudeCode;
};

// What the lifecycle knows of the project's repository (read off the UI
// thread by read_project_git).
struct ProjectGit {
    bool loaded = false;      // false while it is still being read
    bool repository = false;  // the folder is a Git repository
    bool has_commit = false;
    std::string branch;       // the checked-out branch, or "HEAD" when detached
    std::string head;         // the HEAD commit id
};
ProjectGit read_project_git(std::string_view project);
// What the lifecycle takes of a read repository status.
ProjectGit project_git_of(const git::StatusRead& status);

// The coding-agent tools found on this machine and the one the user prefers.
struct AgentTools {
    std::array<std::optional<std::string>, 2> located;  // Claude Code, Codex
    agents::AgentKind preferred = agents::AgentKind::ClaudeCode;
    bool any() const { return located[0] || located[1]; }
};
struct ChosenTool {
    agents::AgentKind kind = agents::AgentKind::ClaudeCode;
    std::string path;
};
// `wanted` None means either: the preferred one when found, else the other.
std::expected<ChosenTool, std::string> choose_agent_tool(const AgentTools& tools, agents::AgentKind wanted);

// A job thread's result: a start, an approval, an add to the project, a pull
// request or a rewind of one task, what cleaning a deleted task away left,
// or the files a task in review changed.
struct WorkReport {
    enum class Kind : std::uint8_t { Start, Approval, AddToProject, PullRequest, Rewind, Cleanup, ReviewRead };
    Kind kind = Kind::Start;
    std::uint32_t task_id = 0;
    std::string project;
    std::optional<std::string> error;
    std::string folder;                 // Start: where the agent works
    std::string base;                   // Start: what its branch came from
    std::vector<std::string> changes;   // Approval, ReviewRead
    std::uint8_t outcome = 2;           // Approval: 0 merged, 1 not added (text says why), 2 committed only
    std::string outcome_text;
    std::string merge_commit;           // Approval (outcome 0) and AddToProject
    std::string address;                // PullRequest
    bool reverted = false;              // Rewind
    bool pr_closed = false;             // Rewind
    std::string title;                  // Cleanup: the deleted task's title
    std::vector<std::string> log_lines; // Cleanup: what to tell in the activity log
    std::uint64_t serial = 0;           // ReviewRead: which read it answers
    bool identity_missing = false;      // Approval: git has no name and e-mail address to commit with
    git::Identity identity;             // Approval: what git has of the two, when one is missing
};

// A report of `kind` for one task of `project`, its other fields empty.
WorkReport make_report(WorkReport::Kind kind, std::uint32_t task_id, std::string project);

struct WorkHost {
    std::function<void(agents::JobNotice)> notice;
    std::function<void(std::string)> log;                   // one line of the open space's activity log
    std::function<void(std::function<void()>)> start_thread;  // runs a job off the UI thread
    // The same for a job whose thread may fail to start: false then, and
    // the caller says so.
    std::function<bool(std::function<void()>)> try_start_thread;
    std::function<void(WorkReport)> post;                   // from a job thread to the UI thread
    std::function<agents::SharedSink()> new_sink;
    std::function<std::uint64_t()> now;                     // seconds since the Unix epoch
    std::function<void()> refresh_git;
    std::function<void()> read_languages;  // measures the open project's languages again
    std::function<void()> find_what_runs;  // looks for the project's services when it lists none
    // The project's own database for a job's agent, looked up as it starts.
    std::function<std::optional<agents::ProjectDatabase>()> project_database;
    std::function<void()> repaint;
};

// What Approve would bring in for a task in review, as its newest read
// found it.
struct ReviewChanges {
    std::uint64_t serial = 0;  // of the newest read asked for
    bool reading = false;
    std::optional<std::vector<std::string>> lines;  // name-status lines; none before the first read
    std::optional<std::string> error;
};

struct Work {
    std::optional<std::string> project;  // the open project's folder
    std::string settings_dir;            // worktrees live in its "worktrees" folder
    TaskStore store;
    agents::Crew crew;
    AgentTools tools;
    ProjectGit git;
    std::vector<TaskRun> runs;
    std::vector<ManagerRun> managers;
    std::set<std::uint32_t> in_flight;    // approval, add to project, pull request or rewind running
    std::set<std::uint32_t> folder_busy;  // a job of theirs changes the project folder
    // Tasks whose approval waits for git's name and e-mail address, with
    // what git has of them.
    std::map<std::uint32_t, git::Identity> needs_identity;
    // One-shot: the page opens this task's sheet, where the two are asked.
    std::optional<std::uint32_t> identity_sheet;
    std::map<std::uint32_t, ReviewChanges> reviews;  // by task id
    std::uint64_t reviews_revision = 0;              // rises with every read that comes back
    bool run_all = false;
    std::string last_answer;  // the Manager's last answer, in Markdown
    std::uint64_t answers = 0;
    std::uint64_t serial = 0;
};

// Writes tasks.json; a failure becomes the "The tasks were not saved" notice.
// The project-open step of the crew and the backlog: reads agents.json
// (writing the built-in crew at a first open) and the tasks, whose agents
// are renumbered once when the crew's read dropped members. A failed
// agents.json write renumbers nothing. The notices of both, in order.
struct OpenedWork {
    agents::Crew crew;
    TaskStore store;
    std::vector<agents::JobNotice> notices;
};
OpenedWork open_crew_and_tasks(std::string_view project);

void save_tasks(Work& work, const WorkHost& host);
// "Task <title>: <text>" in the activity log.
void log_task(const WorkHost& host, const Task& task, std::string_view text);
void push_notice(const WorkHost& host, agents::NoticeKind kind, std::string title, std::string text);

TaskRun* find_run(Work& work, std::uint32_t task_id);
void remove_run(Work& work, std::uint32_t task_id);
// The text of the last assistant message that is not blank, trimmed.
std::string last_answer_text(const agents::Conversation& conversation);

// "task/" + the title's slug + "-" + the id.
std::string branch_name(std::string_view title, std::uint32_t id);
// <settings>/worktrees/<project name>-<hash>/<branch with "/" as "-">.
std::string worktrees_root(std::string_view settings_dir);
std::string worktree_path(std::string_view settings_dir, std::string_view project, std::string_view branch);

}  // namespace tasks
