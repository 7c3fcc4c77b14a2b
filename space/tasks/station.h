#pragma once
// The rules behind the Workstation card, the team room and the Manager's
// cards: which list a task is in, what can run, the status lines, how the
// room fits its avatars, adding and removing agents, and the texts the
// answer and question cards make. Pure functions over the store and crew.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "space/agents/avatar.h"
#include "space/agents/conversation.h"
#include "space/agents/crew.h"
#include "space/tasks/store.h"
#include "ui/quorl.h"

namespace tasks {

// Tabs of the card: Backlog, Review, Completed.
inline constexpr std::size_t kStationTabs = 3;
inline constexpr float kNarrowStation = 440;
inline constexpr float kStationRowHeight = 66;

// Stage lists in store order; done is newest first (finished, then num).
struct StationLists {
    std::vector<const Task*> backlog, planning, queued, working, review, done;
    const std::vector<const Task*>& tab(std::size_t index) const;
    std::size_t in_progress() const { return planning.size() + queued.size() + working.size(); }
};
StationLists station_lists(const TaskStore& store);

// The scroll areas' background made from the project colour (0xRRGGBB).
quorl::Colour station_tint(std::uint32_t rgb);
// 0 "Claude Code", 1 "Codex", 2 anything else or none.
std::uint8_t default_agent_kind(std::optional<std::string_view> name);

// A team agent can take the task now: its agent (or every open job's) is a
// slot of the team. A slot past the team is no agent at all.
bool runnable_now(const Task& task, std::size_t team_size);

struct RunControl {
    bool enabled = false;
    std::string tooltip;
};
RunControl run_control(bool agent_installed, const StationLists& lists, std::size_t team_size);

// Height of the In progress scroll area; heights of the last frame, 0 when
// not known yet.
float live_height(std::size_t tasks, float last_body_height, float last_card_height, bool planned_at_work);
// Shown while a task waits in review and the run or Auto goes on after it.
std::optional<std::string> waiting_note(bool review_waiting, bool auto_on, bool backlog_running);

// The agent a task shows: its current agent's record, the Manager's when
// that slot is none or 0, and "No agent" past the team.
const agents::CrewMember& shown_agent(const agents::Crew& crew, const Task& task);

// "Writing", "Thinking", a tool's name and detail; nothing otherwise.
std::optional<std::string> activity_text(const agents::Conversation* conversation);
// What an agent at work is doing now, in one line of at most
// kActivityChars characters (cut with "…"): the last line of the text it is
// writing ("Writing" before its first word), "Thinking", or a tool's name
// and detail; nothing otherwise.
inline constexpr std::size_t kActivityChars = 80;
std::optional<std::string> activity_line(const agents::Conversation* conversation);
std::string reading_status(std::string_view manager_name, const std::optional<std::string>& activity,
                           std::size_t attachments);
// The In progress row's status line, the first rule that applies.
std::string row_status(const Task& task, std::string_view agent_name, const std::optional<std::string>& wait_reason,
                       bool question_pending, const std::optional<std::string>& activity);

// Per agent slot (0 the Manager), the id of the task it is on now.
std::vector<std::optional<std::uint32_t>> slot_tasks(const StationLists& lists, std::size_t crew_size);
// The slots whose agent is on this task now, each once.
std::vector<std::size_t> wait_slots(const Task& task, std::span<const std::optional<std::uint32_t>> slots);

// The flights of the avatars between the team room and the rows: each slot
// stands at the task it is on, or in the room. Kept by the page.
agents::AvatarPlaces flight_places(std::span<const std::optional<std::uint32_t>> slots);
// An agent stands in the room when the flights place it nowhere and it is
// not flying back; it has landed at a task once its flight there is over.
bool in_room(const agents::AvatarMotion& flights, std::size_t slot);
bool landed_at(const agents::AvatarMotion& flights, std::size_t slot, std::uint32_t task);
// The slots the flights place at this task, flying there or landed.
std::vector<std::size_t> agents_on_task(const agents::AvatarMotion& flights, std::uint32_t task);

// How the team room draws its free agents in the width it had last frame.
struct RoomFit {
    bool names = true;
    float gap = 24;
    std::size_t drawn = 0;  // the rest go to the "+N" badge
};
RoomFit team_room_fit(float last_width, std::span<const float> name_widths);

// Appends "Agent {n}" (n the new team size) in the first free colour; its
// slot, or nothing when the team is full.
std::optional<std::size_t> add_custom_agent(agents::Crew& crew);

// Open jobs of a team slot over the tasks that are not done.
std::size_t open_jobs_of(const TaskStore& store, std::size_t slot);
std::string removal_message(std::string_view name, std::size_t open_jobs);
// Drops team slot `slot` and renumbers the tasks' and jobs' agents. Refused
// while the agent is at work on a task (`at_work` is that task's id).
std::expected<void, std::string> remove_agent(agents::Crew& crew, TaskStore& store, std::size_t slot,
                                              std::optional<std::uint32_t> at_work);

// What a reply to the Manager's answer sends: the answer cut from its start
// so that the whole stays within 8,000 characters.
std::string reply_prompt(std::string_view question, std::string_view answer, std::string_view reply);
// The answer card's header: the question's first line that is not blank.
std::string answer_question_line(std::string_view question);

// The question card's preview of a tool's input: at most six lines, then
// "… {k} more lines".
struct InputPreview {
    std::string text;
    bool cut = false;  // more than six lines: the whole goes in a tooltip
};
InputPreview input_preview(std::string_view input);

// The banner of a done task's plan card.
struct DoneBanner {
    std::uint8_t tone = 1;  // 1 accent, 2 good
    std::string title;
    std::string text;
};
std::optional<DoneBanner> done_banner(const Task& task);

}  // namespace tasks
