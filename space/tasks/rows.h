#pragma once
// One task in a list of tasks: its row (fold mark, label and title, kind and
// agents, the actions its stage allows), the facts line under the title, the
// status of one job of a plan, and the backlog list that places the rows.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "space/agents/crew.h"
#include "space/tasks/pageaction.h"
#include "space/tasks/sheet.h"
#include "space/tasks/store.h"
#include "ui/quorl.h"

namespace tasks {

// Days since 1970-01-01 in the proleptic Gregorian calendar.
std::int64_t day_number(std::int32_t year, std::int32_t month, std::int32_t day);
// Today's day number at the local offset (seconds east of UTC).
std::int64_t local_day(std::uint64_t now, std::int64_t offset_seconds);

// The agents a task involves, each once, and its facts joined by " · ".
struct MetaLine {
    std::vector<std::string> agents;
    std::string facts;
    bool operator==(const MetaLine&) const = default;
};
using AgentLookup = std::function<std::optional<std::string>(std::uint32_t slot)>;
MetaLine task_meta_line(const Task& task, const AgentLookup& lookup, std::int64_t today);
// Slot 0 the Manager, k the k-th team agent, none past the team.
AgentLookup crew_lookup(const agents::Crew& crew);

struct JobStatus {
    std::string_view icon;
    std::string word;
    std::uint8_t look = 255;  // 0 plain, 1 working, 2 done, 4 stopped, 255 nothing shown
    bool operator==(const JobStatus&) const = default;
};
JobStatus job_status(const Task& task, std::size_t index, bool settled);

// What a row answers.
enum class RowAnswer : std::uint8_t { Open = 0, Fold = 1, Run = 2, Approve = 3, Delete = 4, Rewind = 5 };

struct RowInputs {
    std::string label;
    MetaLine meta;
    bool folded = true;
    bool busy = false;
    RunButtonState run;  // for a task in the backlog
    std::string finished_text;
};
std::optional<RowAnswer> task_row(quorl::Ctx& ctx, const Task& task, const RowInputs& inputs);

// The backlog's rows, newest first; a click opens the task sheet and the
// row's actions become Page actions.
struct BacklogInputs {
    const TaskStore* store = nullptr;
    const agents::Crew* crew = nullptr;
    SheetFacts facts;
    const std::set<std::uint32_t>* busy_tasks = nullptr;  // a git job of theirs runs
    std::uint64_t now = 0;
    std::int64_t offset_seconds = 0;  // the local offset from UTC
};
void backlog_list(quorl::Ctx& ctx, const BacklogInputs& inputs, TaskSheetState& sheet, PageActions& actions);

}  // namespace tasks
