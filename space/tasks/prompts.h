#pragma once
// The first message a coding agent gets: one job of a planned task, a task
// given to one agent without a plan, the variant for agents whose permission
// questions the user answers, and the prompt that builds one feature of the
// code map. Also the review job a change request adds to a planned task.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/agents/crew.h"
#include "space/tasks/store.h"

namespace tasks {

// "You run headless: ..." and the paragraph that replaces it when the user
// answers permission prompts.
extern const std::string_view kHeadlessParagraph;
extern const std::string_view kAskParagraph;

// Empty when `index` is not a job of the task.
std::string job_prompt(const Task& task, std::string_view prefix, std::size_t index, const agents::CrewMember& member,
                       const std::vector<std::string>& scope, bool read_only, const agents::Crew& crew);
std::string task_prompt(const Task& task, const agents::CrewMember& member, bool read_only);
std::string ask_variant(std::string_view prompt);
// The prompt with "This was approved, then rewound. Fix this: " and the
// reason, when the reason is not blank.
std::string with_fix_reason(std::string_view prompt, std::string_view fix_reason);

// For a planned task whose jobs are all done: a new job "Changes asked in
// review" that builds on the last one; its index. Nothing otherwise.
std::optional<std::size_t> add_review_job(Task& task, std::string_view change);

// A feature of the code map, as its build prompt needs it.
struct FeatureFacts {
    std::string name;
    std::string description;
    std::vector<std::string> linked;  // names of the nodes its links join, in link order
};
std::string feature_prompt(const FeatureFacts& feature);

}  // namespace tasks
