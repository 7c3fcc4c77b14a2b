#include "space/tasks/review.h"

#include "core/classify.h"
#include "space/git/branches.h"
#include "space/git/review.h"
#include "space/tasks/inplace.h"

namespace tasks {

ReviewSource review_source(const Work& work, const Task& task) {
    ReviewSource source;
    source.project = work.project.value_or(std::string());
    source.num = task.num;
    if (!task.branch.empty()) {
        source.branch = task.branch;
        source.base = task.base;
        source.worktree = worktree_path(work.settings_dir, source.project, task.branch);
    }
    return source;
}

std::expected<std::vector<std::string>, std::string> read_review_changes(const ReviewSource& source) {
    if (!source.branch.empty())
        return git::branch_review_changes(source.project, source.worktree, source.branch, source.base);
    if (core::git_branch(source.project)) {
        auto lines = git::changes_since_snapshot(source.project, source.num);
        if (!lines) return std::unexpected(lines.error());
        if (*lines) return std::move(**lines);
    }
    return in_place_changes(source.project, source.num);
}

void refresh_review_changes(Work& work, const WorkHost& host, std::uint32_t task_id, bool new_review) {
    const Task* task = work.store.find(task_id);
    if (!task || task->stage != TaskStage::Review || !work.project || !host.start_thread) return;
    ReviewChanges& entry = work.reviews[task_id];
    if (new_review) {
        entry.lines.reset();
        entry.error.reset();
    }
    entry.reading = true;
    const std::uint64_t serial = ++entry.serial;
    host.start_thread([post = host.post, source = review_source(work, *task), task_id, serial] {
        WorkReport report = make_report(WorkReport::Kind::ReviewRead, task_id, source.project);
        report.serial = serial;
        if (auto lines = read_review_changes(source)) report.changes = std::move(*lines);
        else report.error = lines.error();
        post(std::move(report));
    });
}

void apply_review_changes(Work& work, const WorkHost& host, const WorkReport& report) {
    auto entry = work.reviews.find(report.task_id);
    if (entry == work.reviews.end() || entry->second.serial != report.serial) return;
    ReviewChanges& changes = entry->second;
    changes.reading = false;
    const Task* task = work.store.find(report.task_id);
    if (!task) {
        work.reviews.erase(entry);  // ids are never given again
        return;
    }
    if (task->stage != TaskStage::Review) {
        changes.lines.reset();  // read for a review that is over
        return;
    }
    if (report.error) {
        changes.error = report.error;
    } else {
        changes.error.reset();
        changes.lines = report.changes;
    }
    ++work.reviews_revision;
    if (host.repaint) host.repaint();
}

const ReviewChanges* review_changes_of(const Work& work, std::uint32_t task_id) {
    const Task* task = work.store.find(task_id);
    if (!task || task->stage != TaskStage::Review) return nullptr;
    auto entry = work.reviews.find(task_id);
    return entry == work.reviews.end() ? nullptr : &entry->second;
}

}  // namespace tasks
