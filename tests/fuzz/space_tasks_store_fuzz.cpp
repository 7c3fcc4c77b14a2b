// Random text as a task object of tasks.json and as a Manager's answer. The
// first byte picks which. Whatever the text, a read task writes out as text
// that reads back to the same task, no job waits on itself or on a later
// job, and a plan's paths stay inside the project.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "space/tasks/inplace.h"
#include "space/tasks/manager.h"
#include "space/tasks/store.h"

namespace {

void check_after(const std::vector<tasks::Job>& jobs) {
    for (std::size_t i = 0; i < jobs.size(); ++i)
        for (std::uint64_t n : jobs[i].after)
            if (n < 1 || n > i) std::abort();
}

// The task as the file writes it, and the task read back from that text.
std::string written_text(const tasks::Task& task) {
    tasks::TaskStore store;
    store.tasks = {task};
    return tasks::tasks_to_text(store);
}

std::optional<tasks::Task> read_back(const std::string& text) {
    auto file = core::json_parse(text);
    if (!file) return std::nullopt;
    const core::Json* list = file->get("tasks");
    if (!list || !list->as_array() || list->as_array()->size() != 1) return std::nullopt;
    return tasks::task_from_json((*list->as_array())[0]);
}

void check_task(std::string_view text) {
    auto value = core::json_parse(text);
    if (!value) return;
    auto task = tasks::task_from_json(*value);
    if (!task) return;
    check_after(task->subtasks);
    if (task->planned && task->subtasks.empty()) std::abort();
    const std::string written = written_text(*task);
    auto reread = read_back(written);
    if (!reread) std::abort();
    // Stages fold on reading (working comes back as review), so compare the
    // second writing with the first.
    if (written_text(*reread) != written) std::abort();
}

void check_answer(std::string_view text) {
    static const agents::Crew crew = agents::default_crew();
    auto reading = tasks::read_manager_answer(text, crew);
    if (auto* plan = std::get_if<tasks::Plan>(&reading)) {
        if (plan->jobs.empty()) std::abort();
        for (const tasks::Job& job : plan->jobs) {
            for (const auto* list : {&job.read, &job.touch})
                for (const std::string& path : *list)
                    if (!tasks::is_contained_relative_path(path)) std::abort();
            if (job.agent && (*job.agent < 1 || *job.agent > crew.members.size())) std::abort();
        }
        tasks::TaskStore store;
        const std::uint32_t id = tasks::add_task(store, tasks::TaskKind::Feature, "x", false, {}, std::nullopt, 0);
        if (tasks::set_plan(store, id, *plan)) check_after(store.find(id)->subtasks);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) check_answer(text);
    else check_task(text);
    return 0;
}
