#pragma once
// The contract page of one job of a planned task: what its agent is to do,
// the files it reads first and may change, the criteria by which it is done
// and, once it has run, its report. While the task is in the backlog the
// page edits a copy of the job that reaches the task only on Save.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "space/agents/crew.h"
#include "space/tasks/page.h"
#include "space/tasks/pageaction.h"
#include "space/tasks/store.h"
#include "ui/quorl.h"

namespace tasks {

// The criteria trimmed, the empty ones left out, joined by line feeds.
std::string join_criteria(std::span<const std::string> criteria);
// A done-when text as the editor would save it unchanged.
std::string normalised_done_when(std::string_view done_when);

struct JobEditCopy {
    Job start;
    Job edited;
    std::vector<std::string> criteria;
};
JobEditCopy make_edit_copy(const Job& job);
// The edited job with the criteria joined into its done-when text.
Job built_job(const JobEditCopy& copy);
// A done-when text in another layout, or an empty criterion, is no edit.
bool has_unsaved_edits(const JobEditCopy& copy);
// Writes the copy into the task's job: title and prompt trimmed (a blank
// title becomes the prompt's short title), agent and done-when; the job's
// files, order, report and done flag stay.
void save_job(Task& task, std::size_t index, const JobEditCopy& copy);

struct ContractEditor {
    std::optional<JobEditCopy> copy;
    std::uint32_t copy_task = 0;
    std::size_t copy_job = 0;
    bool prompt_edit = false;  // false: the prompt is shown as Markdown
};
// Keeps an edit copy with edits, or one still equal to the job; else makes
// a new one from the job.
void sync_edit_copy(ContractEditor& editor, const Task& task, std::size_t index);

struct ContractSizes {
    float width = 0, side = 0, prompt_height = 0;
    bool wide = false;
};
// From the project page's logical size.
ContractSizes contract_sizes(float page_width, float page_height);

// One frame of the page while the page state names a job; closes it when
// the task or the job is gone. A saved or removed job raises tasks_changed.
void contract_page_host(quorl::Ctx& ctx, PageState& state, ContractEditor& editor, TaskStore& store,
                        const agents::Crew& crew, float page_width, float page_height, PageActions& actions);

}  // namespace tasks
