/*
 * Holds the shared steps of running tasks: reading the project's git state, choosing an agent
 * tool, opening and saving the stores, looking up runs and naming branches and worktrees. Work
 * carries the store, the open project and the runs, while WorkHost carries optional callbacks for
 * notices, logging and repainting. Failures reach the user as notices or come back as error texts.
 * A branch name made from the title and id is also what a worktree folder is named after.
 */
#include "space/tasks/work.h"

#include <cstdio>

#include "core/path.h"
#include "space/agents/hooks.h"
#include "space/git/run.h"
#include "space/git/status.h"
#include "space/tasks/texts.h"

namespace tasks {

namespace {

constexpr std::size_t kMaxSlug = 40;

// Steps up while the path ends in a separator, so "/home/app/" gives "app". A bare root has no
// name to find and gives "project".
std::string project_name(std::string_view project) {
    std::filesystem::path path = core::path_from_utf8(project);
    while (!path.empty() && !path.has_filename() && path.has_relative_path()) path = path.parent_path();
    std::string name = core::path_to_utf8(path.filename());
    return name.empty() ? "project" : name;
}

}  // namespace

ProjectGit project_git_of(const git::StatusRead& status) {
    ProjectGit git;
    git.loaded = true;
    // Only this result means there is no repository. Any other one counts as a repository, with
    // "HEAD" as the branch unless the status names one that is not detached.
    if (std::holds_alternative<git::NotRepository>(status)) return git;
    git.repository = true;
    git.branch = "HEAD";
    if (const auto* read = std::get_if<git::GitStatus>(&status)) {
        if (read->head) {
            git.has_commit = true;
            git.head = *read->head;
        }
        if (!read->branch.empty() && read->branch != git::kDetachedBranch) git.branch = read->branch;
    }
    return git;
}

ProjectGit read_project_git(std::string_view project) { return project_git_of(git::read_git_status(project)); }

// A tool that was asked for by kind is never replaced by another. Only None falls back: first to
// the preferred tool if it is installed, then to Claude Code, then to Codex.
std::expected<ChosenTool, std::string> choose_agent_tool(const AgentTools& tools, agents::AgentKind wanted) {
    auto pick = [&](agents::AgentKind kind) -> std::optional<ChosenTool> {
        const auto& path = tools.located[static_cast<std::size_t>(kind)];
        if (!path) return std::nullopt;
        return ChosenTool{kind, *path};
    };
    if (wanted == agents::AgentKind::None) {
        if (tools.preferred != agents::AgentKind::None)
            if (auto tool = pick(tools.preferred)) return *tool;
        if (auto tool = pick(agents::AgentKind::ClaudeCode)) return *tool;
        if (auto tool = pick(agents::AgentKind::Codex)) return *tool;
        return std::unexpected(std::string("No coding agent is installed."));
    }
    if (auto tool = pick(wanted)) return *tool;
    return std::unexpected(std::string(agents::tool_name(wanted)) + " is not installed.");
}

WorkReport make_report(WorkReport::Kind kind, std::uint32_t task_id, std::string project) {
    WorkReport report;
    report.kind = kind;
    report.task_id = task_id;
    report.project = std::move(project);
    return report;
}

void push_notice(const WorkHost& host, agents::NoticeKind kind, std::string title, std::string text) {
    if (host.notice) host.notice(agents::JobNotice{kind, std::move(title), std::move(text)});
}

// The crew is opened first because it reports which agent slots were removed, and the tasks have
// to be opened with that list. The callback reports success even if the tasks could not be read,
// as that problem is added to the notices below.
OpenedWork open_crew_and_tasks(std::string_view project) {
    const std::string path(project);
    std::optional<OpenedTasks> tasks;
    agents::OpenedCrew crew = agents::open_crew(path, [&](std::span<const std::size_t> removed) {
        tasks = open_tasks(path, removed);
        return std::expected<void, std::string>();
    });
    // The callback did not run, so no slots were removed and the tasks still have to be opened.
    if (!tasks) tasks = open_tasks(path, {});
    OpenedWork opened{std::move(crew.crew), std::move(tasks->store), std::move(crew.notices)};
    if (tasks->message)
        opened.notices.push_back({agents::NoticeKind::Warning,
                                  tasks->damaged ? "The task list is damaged" : "The tasks could not be read",
                                  *tasks->message});
    return opened;
}

// The revision rises even without a project or when writing fails, since the store in memory has
// changed either way. A failed write gives a notice and the repaint still follows.
void save_tasks(Work& work, const WorkHost& host) {
    ++work.store.revision;  // every lifecycle step that changes a task ends here
    if (!work.project) return;
    if (auto saved = write_tasks(work.store, *work.project); !saved)
        push_notice(host, agents::NoticeKind::Error, "The tasks were not saved",
                    tasks_file_path(*work.project) + ": " + saved.error());
    if (host.repaint) host.repaint();
}

void log_task(const WorkHost& host, const Task& task, std::string_view text) {
    if (host.log) host.log("Task " + task.title + ": " + std::string(text));
}

// The pointer leads into work.runs, so do not keep it across remove_run.
TaskRun* find_run(Work& work, std::uint32_t task_id) {
    for (TaskRun& run : work.runs)
        if (run.task_id == task_id) return &run;
    return nullptr;
}

// Sessions are closed before the erase, which destroys the records that hold them.
void remove_run(Work& work, std::uint32_t task_id) {
    for (TaskRun& run : work.runs)
        if (run.task_id == task_id && run.session) agents::close_agent(*run.session);
    std::erase_if(work.runs, [task_id](const TaskRun& run) { return run.task_id == task_id; });
}

// Searches from the newest message back and skips blank answers. The result is empty when no
// answer has text.
std::string last_answer_text(const agents::Conversation& conversation) {
    for (auto it = conversation.messages.rbegin(); it != conversation.messages.rend(); ++it)
        if (const auto* answer = std::get_if<agents::AssistantMessage>(&*it))
            if (std::string text = trim_text(answer->text); !text.empty()) return text;
    return {};
}

// "Fix: the Login!" with id 7 gives "task/fix-the-login-7". The id at the end keeps tasks with
// equal titles apart, and a title without ASCII letters or digits gives just "task/7".
std::string branch_name(std::string_view title, std::uint32_t id) {
    // Only lower-case letters, digits and single "-" inside: always a name
    // git's ref rules accept.
    std::string slug;
    // A run of other characters is only remembered here and becomes one "-" when the next letter
    // or digit comes, so none leads or doubles.
    bool gap = false;
    for (char c : title) {
        if (slug.size() >= kMaxSlug) break;
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (letter || digit) {
            if (gap && !slug.empty()) {
                slug.push_back('-');
                // The "-" may itself be the last character allowed. The loop after this one then
                // strips it.
                if (slug.size() >= kMaxSlug) break;
            }
            gap = false;
            slug.push_back(letter && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        } else {
            gap = true;
        }
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    return "task/" + (slug.empty() ? std::string() : slug + "-") + std::to_string(id);
}

std::string worktrees_root(std::string_view settings_dir) {
    return core::path_to_utf8(core::path_from_utf8(settings_dir) / "worktrees");
}

// The hash of the project path separates projects whose folders share a name. Slashes in the
// branch become "-", so "task/fix-7" is the single folder "task-fix-7".
std::string worktree_path(std::string_view settings_dir, std::string_view project, std::string_view branch) {
    char hash[16];
    std::snprintf(hash, sizeof hash, "%08x", agents::folder_hash(project));
    std::string folder(branch);
    for (char& c : folder)
        if (c == '/' || c == '\\') c = '-';
    return core::path_to_utf8(core::path_from_utf8(worktrees_root(settings_dir)) /
                              core::path_from_utf8(project_name(project) + "-" + hash) / core::path_from_utf8(folder));
}

}  // namespace tasks
