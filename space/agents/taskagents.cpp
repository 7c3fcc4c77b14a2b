#include "space/agents/taskagents.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"

namespace agents {

namespace {

// An "agent" value as the task list reads it: an unsigned whole number, 0
// (or anything else) being none.
std::optional<std::uint32_t> agent_of(const core::Json* value) {
    std::optional<std::int64_t> number = value ? value->as_int() : std::nullopt;
    if (!number || *number <= 0 || *number > 0xFFFFFFFF) return std::nullopt;
    return static_cast<std::uint32_t>(*number);
}

// Gives whether the value changed. A task keeps its key as null; a job
// without an agent has no key.
bool renumber(core::Json& object, std::span<const std::size_t> removed, bool keep_key_as_null) {
    core::Json* value = object.get("agent");
    const std::optional<std::uint32_t> before = agent_of(value);
    if (!before) return false;
    const std::optional<std::uint32_t> after = renumbered_agent(before, removed);
    if (after == before) return false;
    if (after) {
        object.set("agent", core::Json::number(std::int64_t{*after}));
    } else if (keep_key_as_null) {
        object.set("agent", core::Json::null());
    } else if (core::JsonObject* members = object.as_object()) {
        std::erase_if(*members, [](const core::JsonMember& member) { return member.key == "agent"; });
    }
    return true;
}

}  // namespace

std::string tasks_file_path(std::string_view project) {
    return core::path_to_utf8(core::path_from_utf8(project) / ".tessaloo" / "tasks.json");
}

std::expected<void, std::string> renumber_task_agents(std::string_view project,
                                                      std::span<const std::size_t> removed) {
    const std::string path = tasks_file_path(project);
    auto bytes = core::read_file(path);
    if (!bytes) {
        if (bytes.error().missing) return {};
        return std::unexpected(path + ": " + bytes.error().message + "; its tasks keep their agents.");
    }
    std::optional<core::Json> document = core::json_parse(*bytes);
    core::Json* tasks = document ? document->get("tasks") : nullptr;
    core::JsonArray* list = tasks ? tasks->as_array() : nullptr;
    if (!list) return std::unexpected(path + " is not a task list; its tasks keep their agents.");

    bool changed = false;
    for (core::Json& task : *list) {
        if (!task.is_object()) continue;
        changed |= renumber(task, removed, true);
        core::Json* jobs = task.get("subtasks");
        if (core::JsonArray* job_list = jobs ? jobs->as_array() : nullptr) {
            for (core::Json& job : *job_list) {
                if (job.is_object()) changed |= renumber(job, removed, false);
            }
        }
    }
    if (!changed) return {};
    if (auto written = core::write_file_atomic(path, core::json_to_text(*document) + "\n"); !written)
        return std::unexpected(path + ": " + written.error());
    return {};
}

RenumberTasks task_file_renumbering(std::string project) {
    return [project = std::move(project)](std::span<const std::size_t> removed) {
        return renumber_task_agents(project, removed);
    };
}

}  // namespace agents
