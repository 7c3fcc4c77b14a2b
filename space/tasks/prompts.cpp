#include "space/tasks/prompts.h"

#include <algorithm>

#include "space/tasks/texts.h"

namespace tasks {

const std::string_view kHeadlessParagraph =
    "\nYou run headless: nobody can answer a question or a permission prompt. A command that needs one is refused; "
    "carry on without it. Work in the current folder; do not switch branches.\n";
const std::string_view kAskParagraph =
    "\nYou run headless, but the user answers your permission prompts: a command that needs a yes waits for them, "
    "and they may say no and tell you what to do instead (then do that). Ask only for what the job needs. Work in "
    "the current folder; do not switch branches.\n";

namespace {

constexpr std::string_view kReadOnlyLine = "You may read the project but must not change any file.\n";

void item_list(const std::vector<std::string>& items, std::string& out) {
    for (const std::string& item : items) out += "- " + item + "\n";
}

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) out += separator;
        out += item;
    }
    return out;
}

std::string_view kind_sentence(TaskKind kind) {
    switch (kind) {
    case TaskKind::Change:
        return "Task (a change request): change how the existing code behaves, as asked. Keep the rest as it is.";
    case TaskKind::Bug:
        return "Task (a bug fix): find the cause, fix it, and add a test that fails without the fix where the project "
               "has tests.";
    case TaskKind::Review:
        return "Task (a code review): review the code asked about and report what is wrong or risky, most serious "
               "first, each with its file and line. Change nothing.";
    default:
        return "Task (a new feature): build it, with tests where the project has them.";
    }
}

}  // namespace

std::string job_prompt(const Task& task, std::string_view prefix, std::size_t index, const agents::CrewMember& member,
                       const std::vector<std::string>& scope, bool read_only, const agents::Crew& crew) {
    if (index >= task.subtasks.size()) return {};
    const Job& job = task.subtasks[index];
    const std::string display_id = task_label(prefix, task);
    std::string out;
    if (std::string own = trim_text(member.prompt); !own.empty()) out += own + "\n\n";
    out += "You are " + member.name + ", doing job " + display_id + "." + std::to_string(index + 1) + " of task " +
           display_id + " (\"" + task.title + "\") in tessaloo. The Manager planned the task; you do your job and report back.\n";
    if (read_only || task.kind == TaskKind::Review) {
        out += kReadOnlyLine;
    } else if (!scope.empty()) {
        out += "Change files only in: " + joined(scope, ", ") + ". Edits anywhere else are refused.\n";
    }
    if (std::string p = trim_text(task.prompt); !p.empty()) out += "\nThe task, as the user asked it:\n" + p + "\n";
    if (std::string a = trim_text(task.approach); !a.empty()) out += "\nThe plan: " + a + "\n";
    out += "\nYour job: " + job.title + "\n";
    if (std::string p = trim_text(job.prompt); !p.empty() && p != trim_text(job.title)) out += p + "\n";
    if (!job.read.empty()) {
        out += "\nRead these first:\n";
        item_list(job.read, out);
    }
    if (std::vector<std::string> points = text_points(job.done_when); !points.empty()) {
        out += "\nDone when (all of these):\n";
        item_list(points, out);
    }
    bool header = false;
    for (std::size_t i = 0; i < index; ++i) {
        const Job& before = task.subtasks[i];
        if (!before.done) continue;
        if (!header) out += "\nThe jobs before yours (their work is in this folder already):\n";
        header = true;
        std::string agent = "an agent";
        if (before.agent) {
            if (const agents::CrewMember* m = crew.at(*before.agent)) agent = m->name;
        }
        const std::uint64_t number = i + 1;
        const bool built_on = std::find(job.after.begin(), job.after.end(), number) != job.after.end();
        std::string report = trim_text(before.report);
        out += "- " + display_id + "." + std::to_string(number) + " " + before.title + " by " + agent +
               (built_on ? " (you build on it)" : "") + ": " + (report.empty() ? "no report" : report) + "\n";
    }
    if (!task.files.empty()) {
        out += "\nAttached to the task (read each one):\n";
        item_list(task.files, out);
    }
    out += kHeadlessParagraph;
    out += "\nWhen you are done, stop and report to the Manager in a few lines: what you changed (the files), what is "
           "left or did not work, and any question for the user.";
    return out;
}

std::string task_prompt(const Task& task, const agents::CrewMember& member, bool read_only) {
    std::string out;
    if (std::string own = trim_text(member.prompt); !own.empty()) out += own + "\n\n";
    out += "You are " + member.name + ", working a task from this project's backlog in tessaloo.\n";
    if (std::string scope = trim_text(member.scope); !scope.empty())
        out += "Keep your changes to these folders: " + scope + ".\n";
    if (read_only) out += kReadOnlyLine;
    out += "\n";
    out += kind_sentence(task.kind);
    out += "\nTitle: " + task.title + "\n";
    if (std::string p = trim_text(task.prompt); !p.empty()) out += "\n" + p + "\n";
    if (!task.files.empty()) {
        out += "\nAttached (read each one):\n";
        item_list(task.files, out);
    }
    if (task.ai_fill)
        out += "\nBefore you start: read the code this touches and write out the full task as you understand it (the "
               "context, the files involved, what done looks like). Then do it.\n";
    std::vector<std::string> open;
    for (const Job& job : task.subtasks)
        if (!job.done) open.push_back(job.title);
    if (!open.empty()) {
        out += "\nSteps:\n";
        item_list(open, out);
    }
    out += kHeadlessParagraph;
    out += "\nWhen you are done, say what you changed (or found) in a few lines, and stop.";
    return out;
}

std::string ask_variant(std::string_view prompt) {
    std::string out;
    std::size_t from = 0;
    while (true) {
        std::size_t at = prompt.find(kHeadlessParagraph, from);
        if (at == std::string_view::npos) break;
        out.append(prompt.substr(from, at - from));
        out.append(kAskParagraph);
        from = at + kHeadlessParagraph.size();
    }
    out.append(prompt.substr(from));
    return out;
}

std::string with_fix_reason(std::string_view prompt, std::string_view fix_reason) {
    std::string reason = trim_text(fix_reason);
    if (reason.empty()) return std::string(prompt);
    return std::string(prompt) + "\n\nThis was approved, then rewound. Fix this: " + reason;
}

std::optional<std::size_t> add_review_job(Task& task, std::string_view change) {
    if (!task.planned || task.subtasks.empty()) return std::nullopt;
    for (const Job& job : task.subtasks)
        if (!job.done) return std::nullopt;
    const Job& last = task.subtasks.back();
    Job job;
    job.agent = last.agent;
    job.title = "Changes asked in review";
    job.prompt = trim_text(change);
    job.touch = last.touch;
    job.after = {task.subtasks.size()};
    task.subtasks.push_back(std::move(job));
    return task.subtasks.size() - 1;
}

std::string feature_prompt(const FeatureFacts& feature) {
    std::string out = "Build this feature in this project.\n\nFeature: " + feature.name;
    if (!feature.description.empty()) out += "\nWhat it does: " + feature.description;
    if (!feature.linked.empty()) out += "\nIt connects to: " + joined(feature.linked, ", ");
    out += "\n\nRead the code it touches first and follow the project's conventions. When it is done, say in a few "
           "lines what you changed, so it can be reviewed.";
    return out;
}

}  // namespace tasks
