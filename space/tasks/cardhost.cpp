/*
 * Turns the coding-agent state in Work into the views that the station and team pages draw, and
 * carries out the actions those pages raise. card_action_handler first offers an action to
 * as_page_action and passes a match to page_action_handler; the rest are handled here against
 * Work, PageModel and CardModel. A pending answer lives in two places, its text in
 * work.last_answer and its question in cards.answered_question, which note_answered_question fills
 * by comparing one call with the one before. Issues are read on another thread, and issues_read
 * takes in the result.
 */
#include "space/tasks/cardhost.h"

#include "core/overloaded.h"
#include "space/agents/permission.h"
#include "space/tasks/jobupdates.h"
#include "space/tasks/lifecycle.h"
#include "space/tasks/station.h"

namespace tasks {

namespace {

// Ends the Manager session with this key and puts its task back in the backlog. An unknown key
// does nothing.
void stop_reading(Work& work, const WorkHost& host, std::uint64_t key) {
    for (std::size_t i = 0; i < work.managers.size(); ++i) {
        if (work.managers[i].session->key != key) continue;
        // The run is moved out before the erase, so its session can still be closed and its task
        // id read once the list no longer holds it.
        ManagerRun run = std::move(work.managers[i]);
        work.managers.erase(work.managers.begin() + static_cast<std::ptrdiff_t>(i));
        agents::close_agent(*run.session);
        // The task may have been deleted while it was being read; then only the session is closed
        // and nothing is logged or saved.
        if (Task* task = work.store.find(run.task_id)) {
            set_stage(*task, TaskStage::Backlog);
            ++work.store.revision;
            log_task(host, *task, "the Manager stopped reading it");
            save_tasks(work, host);
        }
        // Leaving at once matters, since the erase has shifted the elements this loop was
        // indexing.
        return;
    }
}

void answer_agent(Work& work, const WorkHost& host, const act::AnswerAgent& a) {
    TaskRun* run = find_run(work, a.task);
    if (!run) return;
    agents::PermissionAnswer answer;
    // Anything that is not one of the two allowing answers becomes a refusal, so an answer kind
    // added later would refuse until it is mapped here.
    answer.kind = a.answer == act::Answer::AllowOnce        ? agents::PermissionAnswer::Kind::AllowOnce
                  : a.answer == act::Answer::AllowFromNowOn ? agents::PermissionAnswer::Kind::AllowFromNowOn
                                                            : agents::PermissionAnswer::Kind::Refuse;
    answer.note = a.text;
    // A log line is written only if answer_permission returns one and the task still exists; the
    // repaint below happens either way.
    if (auto line = agents::answer_permission(*run->session, a.question, answer))
        if (const Task* task = work.store.find(a.task)) log_task(host, *task, *line);
    if (host.repaint) host.repaint();
}

// Without a project there is no place to save to, so the call does nothing. A failed save is
// reported through the notice, and the crew in memory keeps its changes.
void save_agents(Work& work, const WorkHost& host) {
    if (!work.project) return;
    if (auto saved = agents::save_crew(work.crew, *work.project); !saved && host.notice)
        host.notice(agents::crew_not_saved(*work.project, saved.error()));
}

// Starts at most one read at a time: issues_reading blocks further requests until issues_read
// lowers it.
void read_issues(Work& work, CardModel& cards, const WorkHost& host, const CardHost& card_host) {
    if (cards.issues_reading || !work.project || !host.try_start_thread) return;
    // The thread gets its own copies of the folder and the callback, so it touches neither Work
    // nor CardModel while the UI thread uses them.
    const bool started = host.try_start_thread([folder = *work.project, post = card_host.post_issues] {
        IssuesState state = list_open_issues(folder);
        if (post) post(std::move(state));
    });
    if (!started) {
        if (host.notice)
            host.notice({agents::NoticeKind::Error, "The issues were not read", "The system could not start a thread for it."});
        return;
    }
    // Raised only after the thread has started, so a failed start leaves the way open for another
    // try.
    cards.issues_reading = true;
    // A list that was already read stays on show during a new read; any other state, such as an
    // earlier failure, gives way to the reading state.
    if (!std::holds_alternative<IssuesRead>(cards.issues)) cards.issues = IssuesReading{};
}

// A plan change asked for by the station goes into the store with the
// page's job updates, and the plan is saved.
void update_plan(Work& work, PageModel& page, const WorkHost& host, JobUpdate update) {
    JobUpdates pending{update};
    PageActions changed;
    // Nothing is written when apply_job_updates returns false.
    if (apply_job_updates(pending, work.store, page, changed)) save_tasks(work, host);
}

}  // namespace

// The view borrows the store, the crew and the conversations by pointer, so it is good only while
// Work and its sessions stay unchanged. Build it again for each frame.
StationView station_view(const Work& work, std::int64_t now, std::int64_t utc_offset, std::uint32_t project_colour) {
    StationView view;
    view.store = &work.store;
    view.crew = &work.crew;
    if (work.tools.any()) {
        const bool claude = work.tools.located[0].has_value();
        const bool codex = work.tools.located[1].has_value();
        const bool prefers_codex = work.tools.preferred == agents::AgentKind::Codex;
        // The preference counts only if that tool is installed. With both installed and Codex
        // preferred this gives "Codex"; with only Claude Code installed it gives "Claude Code"
        // whatever is preferred. When no tool is found, default_agent keeps its initial value.
        view.default_agent = (codex && (prefers_codex || !claude)) ? "Codex" : "Claude Code";
    }
    view.backlog_running = work.run_all;
    view.git_busy = !work.folder_busy.empty();
    for (const ManagerRun& run : work.managers)
        view.reading.push_back({run.session->key, run.task_id, &run.session->conversation});
    for (const TaskRun& run : work.runs) view.sessions.push_back({run.task_id, &run.session->conversation, std::nullopt});
    view.busy_tasks.assign(work.in_flight.begin(), work.in_flight.end());
    view.project_colour = project_colour;
    view.now = now;
    view.utc_offset = utc_offset;
    return view;
}

// Fills busy and at_work, both indexed by crew slot, from the tasks that slot_tasks assigns. The
// crew and store are borrowed, as in station_view.
TeamView team_view(Work& work) {
    TeamView view;
    view.crew = &work.crew;
    view.store = &work.store;
    const StationLists lists = station_lists(work.store);
    const auto slots = slot_tasks(lists, work.crew.size());
    view.busy.assign(work.crew.size(), false);
    view.at_work.assign(work.crew.size(), std::nullopt);
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        if (!slots[slot]) continue;
        // A slot is busy as soon as it has a task, but at work only if that task is in the Working
        // stage. A slot holding a task in another stage is therefore busy with an empty at_work.
        view.busy[slot] = true;
        const Task* task = work.store.find(*slots[slot]);
        if (task && task->stage == TaskStage::Working) view.at_work[slot] = task->id;
    }
    view.default_kind = work.tools.preferred == agents::AgentKind::Codex ? 1 : 0;
    // Overrides the preference chosen above: 0 is Claude Code, 1 is Codex and 2 means that no tool
    // was found.
    if (!work.tools.any()) view.default_kind = 2;
    view.claude_installed = work.tools.located[0].has_value();
    view.codex_installed = work.tools.located[1].has_value();
    return view;
}

// Translates the actions both sides share, copying their fields. The return types are spelled out
// because std::visit needs one type from every overload. An action without its own overload lands
// in the generic one and yields nullopt, which keeps it in card_action_handler.
std::optional<PageAction> as_page_action(const CardAction& action) {
    return std::visit(core::Overloaded{
                          [](const act::RunTask& a) -> std::optional<PageAction> { return page::RunTask{a.task}; },
                          [](const act::ApproveTask& a) -> std::optional<PageAction> { return page::ApproveTask{a.task}; },
                          [](const act::DeleteTask& a) -> std::optional<PageAction> { return page::DeleteTask{a.task}; },
                          [](const act::RewindTask& a) -> std::optional<PageAction> { return page::RewindTask{a.task}; },
                          [](const act::BackToBacklog& a) -> std::optional<PageAction> {
                              return page::BackToBacklog{a.task};
                          },
                          [](const act::StopAgent& a) -> std::optional<PageAction> { return page::StopAgent{a.task}; },
                          [](const act::TasksChanged&) -> std::optional<PageAction> { return page::TasksChanged{}; },
                          [](const act::OpenInBrowser& a) -> std::optional<PageAction> {
                              return page::OpenInBrowser{a.url};
                          },
                          [](const auto&) -> std::optional<PageAction> { return std::nullopt; },
                      },
                      action);
}

void card_action_handler(Work& work, PageModel& page, CardModel& cards, const PageHost& host, const CardHost& card_host,
                         CardAction action) {
    if (auto known = as_page_action(action)) {
        page_action_handler(work, page, host, std::move(*known));
        return;
    }
    const WorkHost& w = host.work;
    // The generic overload at the end takes the action types not named here, including those
    // already passed to the page, since std::visit must cover every alternative.
    std::visit(core::Overloaded{
                   [&](act::RunBacklog& a) {
                       work.run_all = a.run;
                       // Tasks are pumped only when the run is switched on; switching it off just
                       // lowers the flag.
                       if (a.run) pump_tasks(work, w);
                       if (w.repaint) w.repaint();
                   },
                   [&](act::StopReading& a) { stop_reading(work, w, a.session); },
                   [&](act::AnswerAgent& a) { answer_agent(work, w, a); },
                   [&](act::SaveAgents&) { save_agents(work, w); },
                   [&](act::CloseAnswer&) {
                       work.last_answer.clear();
                       cards.answered_question.clear();
                   },
                   [&](act::AnswerAsTask&) {
                       // The question is taken out before both strings are cleared, because
                       // ask_manager needs it afterwards. With no known question the answer is
                       // dismissed and nothing is asked.
                       const std::string question = std::move(cards.answered_question);
                       work.last_answer.clear();
                       cards.answered_question.clear();
                       if (!question.empty()) ask_manager(work, w, question, {}, 1);
                   },
                   [&](act::ReplyToAnswer& a) {
                       // The prompt is built from the old question and answer, so this has to come
                       // before the two clears.
                       const std::string text = reply_prompt(cards.answered_question, work.last_answer, a.text);
                       work.last_answer.clear();
                       cards.answered_question.clear();
                       ask_manager(work, w, text, {}, 0);
                   },
                   [&](act::ReadIssues&) { read_issues(work, cards, w, card_host); },
                   [&](act::OpenJob& a) {
                       const Task* task = work.store.find(a.task);
                       // Job indexes start at 0: with three subtasks, 2 opens and 3 is ignored.
                       if (task && a.job < task->subtasks.size()) page.state.contract = ContractRef{a.task, a.job};
                   },
                   [&](act::AddJob& a) {
                       const Task* task = work.store.find(a.task);
                       if (!task || task->stage != TaskStage::Backlog) return;
                       update_plan(work, page, w, {a.task, kAddJob, 0, 0});
                   },
                   [&](act::SetJobAgent& a) {
                       Task* task = work.store.find(a.task);
                       // Only a plan that can still change, and only to an agent of the team.
                       if (!task || task->stage != TaskStage::Backlog || a.job >= task->subtasks.size()) return;
                       // Slot 0 cannot be assigned. With a crew of three, slots 1 and 2 are
                       // accepted and 3 is out of range.
                       if (a.slot == 0 || a.slot >= work.crew.size()) return;
                       const Job& job = task->subtasks[a.job];
                       // A finished job keeps its agent, and choosing the agent it already has
                       // would only cause a needless save.
                       if (job.done || job.agent == a.slot) return;
                       update_plan(work, page, w, {a.task, kSetJobAgent, a.job, a.slot});
                   },
                   [&](act::TaskDetails& a) {
                       if (card_host.open_task) card_host.open_task(a.task);
                   },
                   [&](act::SetUpGithub&) {
                       if (card_host.set_up_github) card_host.set_up_github();
                   },
                   [](auto&) {},
               },
               action);
}

// Suppose task 7 is in Planning during one call, so its prompt is remembered. If by the next call
// work.answers has gone from 4 to 5 and task 7 has left the store, its prompt becomes the answered
// question. If several remembered tasks are gone, the last one wins; if none is, the question
// stays as it was.
void note_answered_question(CardModel& cards, const Work& work) {
    if (work.answers != cards.answers_seen) {
        for (const auto& [id, prompt] : cards.reading)
            if (!work.store.find(id)) cards.answered_question = prompt;
        cards.answers_seen = work.answers;
    }
    // Rebuilt only after the comparison above, which needs the earlier list: the prompt of a task
    // that is gone can no longer be found in the store.
    cards.reading.clear();
    for (const Task& task : work.store.tasks)
        if (task.stage == TaskStage::Planning) cards.reading.emplace_back(task.id, task.prompt);
}

void issues_read(CardModel& cards, IssuesState state) {
    cards.issues = std::move(state);
    cards.issues_reading = false;
}

}  // namespace tasks
