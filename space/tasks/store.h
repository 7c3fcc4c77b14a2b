#pragma once
// The project's backlog: Task records with their plans' jobs, kept in
// .tessaloo/tasks.json. One reader and one writer serve the whole program;
// the lifecycle and the views change tasks through the operations here or
// by changing fields in place (and then raising `revision`).
//
// Job numbers in `after` count from 1, in memory and in the file alike.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace tasks {

enum class TaskKind : std::uint8_t { Feature = 0, Change = 1, Bug = 2, Review = 3 };
enum class TaskStage : std::uint8_t { Backlog = 0, Planning = 1, Queued = 2, Working = 3, Review = 4, Done = 5 };

// "feature", "change", "bug", "review".
std::string_view kind_word(TaskKind kind);
// "Feature", "Change", "Bug fix", "Review".
std::string_view kind_display_name(TaskKind kind);
std::string_view stage_word(TaskStage stage);

struct TaskDate {
    std::int32_t year = 0;  // below 1: no date
    std::int32_t month = 0;
    std::int32_t day = 0;
    bool present() const { return year >= 1; }
    bool operator==(const TaskDate&) const = default;
};

struct Job {
    std::optional<std::uint32_t> agent;  // crew position; none when unassigned
    std::string title;
    std::string prompt;
    std::vector<std::string> read;
    std::vector<std::string> touch;
    std::vector<std::uint64_t> after;  // numbers (from 1) of the jobs this one follows
    std::string done_when;
    std::string report;
    bool done = false;
    bool operator==(const Job&) const = default;
};

struct Task {
    std::uint32_t id = 0;  // in-memory identity, never saved
    std::uint32_t num = 0;
    std::string title;
    TaskKind kind = TaskKind::Feature;
    std::string prompt;
    bool ai_fill = false;
    std::vector<std::string> files;
    std::optional<std::uint32_t> agent;  // crew position; none when unassigned
    TaskStage stage = TaskStage::Backlog;
    bool done = false;
    TaskDate start;
    TaskDate end;
    bool auto_run = false;  // "auto"
    std::vector<Job> subtasks;
    bool planned = false;
    std::string approach;
    std::string branch;
    std::string base;
    std::vector<std::string> changes;
    std::string pr;
    bool merged = false;
    std::string summary;
    std::string merge;
    bool rewound = false;
    std::string fix_reason;
    std::uint64_t created = 0;
    std::uint64_t finished = 0;
    std::string prompted;
    bool in_place = false;  // written inverted, as "own_branch"
    std::vector<std::string> edited;
    bool operator==(const Task&) const = default;
};

struct TaskStore {
    std::vector<Task> tasks;
    std::string prefix;
    bool auto_run = false;  // the store-wide "auto" switch
    std::uint32_t last_id = 0;
    std::uint32_t next_num = 0;
    std::uint64_t revision = 0;
    // Set when tasks.json is there but could not be read at all: the file is
    // never written over, and saving stays off with this text.
    std::optional<std::string> unreadable;

    Task* find(std::uint32_t id);
    const Task* find(std::uint32_t id) const;
};

// What the load tells the user: a damaged file moved aside (nothing of it
// was usable), one read in part and kept aside as it was (`damage` says
// what was wrong; the open step writes what was read in its place), or a
// file that could not be read (then `store.unreadable` is set too).
struct LoadedTasks {
    TaskStore store;
    std::optional<std::string> message;
    std::vector<std::string> damage;
    bool kept_aside = false;  // the file could not be read at all and was moved away
};

// The largest tasks.json that is read: thousands of tasks with their
// reports. A larger one is left as it is, and no save writes one.
inline constexpr std::size_t kMaxTasksFileBytes = 16 * 1024 * 1024;

std::string tasks_file_path(std::string_view project);
// Never fails: what cannot be read gives an empty store with a derived
// prefix. Damaged copies are named tasks.broken-N.json (core/aside.h).
LoadedTasks load_tasks(std::string_view project);
// The file's whole text, a line feed at its end.
std::string tasks_to_text(const TaskStore& store);
// Refused while `store.unreadable` is set, and for a text larger than
// kMaxTasksFileBytes; else the error of the atomic write.
std::expected<void, std::string> write_tasks(const TaskStore& store, std::string_view project);
// The reader of one task object (the store gives the id); tasks_to_text
// writes them.
std::optional<Task> task_from_json(const core::Json& value);
std::optional<Job> job_from_json(const core::Json& value);
TaskDate parse_task_date(const core::Json& value);

// The label prefix made from a folder name: "TK" when it has no word.
std::string derive_prefix(std::string_view folder_name);
// "TK-07": the prefix ("TK" when empty), "-", the number with two digits at least.
std::string task_label(std::string_view prefix, const Task& task);
// The empty text when no task has the id.
std::string task_label(const TaskStore& store, std::uint32_t id);
// "TK-07.2" for the job at index 1.
std::string job_label(std::string_view prefix, const Task& task, std::size_t index);

// The project-open step: loads the tasks and, when the crew's read dropped
// members (1-based positions, highest first), renumbers the tasks' and jobs'
// agents; tasks.json is written at once when it was read whole and its text
// changes, when it was read in part (its old text kept aside), or, when
// agents were renumbered, when it could not be read and was kept aside, so
// that a fresh list beside the new crew is started. The
// message of the load or of a failed write, if any; `damaged` when the file
// was read in part.
struct OpenedTasks {
    TaskStore store;
    std::optional<std::string> message;
    bool damaged = false;
};
OpenedTasks open_tasks(std::string_view project, std::span<const std::size_t> removed_agents);

// Store operations; each raises the revision.
std::uint32_t add_task(TaskStore& store, TaskKind kind, std::string_view text, bool ai_fill,
                       std::vector<std::string> files, std::optional<std::uint32_t> agent, std::uint64_t now);
void remove_task(TaskStore& store, std::uint32_t id);
struct Plan {
    std::string title;
    std::string approach;
    std::vector<Job> jobs;
    TaskKind kind = TaskKind::Feature;
};
bool set_plan(TaskStore& store, std::uint32_t id, Plan plan);
void clear_plan(TaskStore& store, std::uint32_t id);

// Job operations on one task.
std::size_t add_job(Task& task, std::optional<std::uint32_t> agent);
void remove_job(Task& task, std::size_t index);
// The first job not done, for a planned task.
std::optional<std::size_t> current_job(const Task& task);
std::optional<std::size_t> next_unassigned_job(const Task& task);
// The current job's agent (planned) or the task's own.
std::optional<std::uint32_t> current_agent(const Task& task);
// Planned with every open job assigned and one open at least, or not planned
// with an agent.
bool is_runnable(const Task& task);

// Entering backlog or queued clears `done` and `finished`; done sets both.
void set_stage(Task& task, TaskStage stage, std::uint64_t now = 0);

}  // namespace tasks
