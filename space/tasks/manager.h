#pragma once
// What the Manager is asked and how its answer is read: the whole prompt for
// a request, the message sent when the user replies to one of its answers,
// and the reader that turns its final text into an answer, a plan of jobs
// for the crew, or nothing usable.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json.h"
#include "space/agents/crew.h"
#include "space/tasks/store.h"

namespace tasks {

// A reply to an answer, with the request and the answer, stays within this
// many characters: the answer gives way.
inline constexpr std::size_t kMaxReplyChars = 8000;

std::string manager_prompt(std::string_view project_name, std::string_view request,
                           const std::vector<std::string>& attachments, const agents::Crew& crew, bool plan_only);
// One job of the plan; nothing when its title and prompt are both empty.
// "after" keeps the job numbers (from 1) as given.
std::optional<Job> plan_job_from_json(const core::Json& value, const agents::Crew& crew);
// "bug", "fix", "bugfix", "bug fix" -> bug; "chore", "change", "refactor" ->
// change; "review"; anything else feature.
TaskKind plan_kind(std::string_view word);

struct ManagerAnswer {
    std::string text;
};
struct NoAnswer {};
using ManagerReading = std::variant<NoAnswer, ManagerAnswer, Plan>;
ManagerReading read_manager_answer(std::string_view text, const agents::Crew& crew);

}  // namespace tasks
