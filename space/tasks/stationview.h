#pragma once
// The Workstation card: its header with the tabs and the run control, the
// In progress rows with the agents' questions, and the Backlog, Review and
// Completed lists. It writes no file and changes no task: what the user
// asks for goes out as card actions, and a clicked row as the open request.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "space/agents/avatar.h"
#include "space/agents/conversation.h"
#include "space/agents/crew.h"
#include "space/tasks/cardactions.h"
#include "space/tasks/store.h"
#include "ui/quorl.h"

namespace tasks {

struct ReadingView {
    std::uint64_t key = 0;  // the Manager's reading session
    std::uint32_t task = 0;
    const agents::Conversation* conversation = nullptr;
};
// How full a session's context window is, and what fills it, in tokens.
struct ContextUse {
    float used = 0;
    float limit = 0;
    float startup = 0, tool_output = 0, file_reads = 0, conversation = 0;
    std::string spent;  // how the session's tokens went, for the meter's card
};
struct SessionView {
    std::uint32_t task = 0;
    const agents::Conversation* conversation = nullptr;
    std::optional<ContextUse> context;  // none until the session's use is known
};

// Borrowed for one frame.
struct StationView {
    const TaskStore* store = nullptr;
    const agents::Crew* crew = nullptr;
    std::optional<std::string> default_agent;  // none: no coding agent installed
    bool backlog_running = false;
    bool git_busy = false;
    std::vector<ReadingView> reading;
    std::vector<SessionView> sessions;
    std::vector<std::uint32_t> busy_tasks;  // a git job of theirs is under way
    std::uint32_t project_colour = 0x3A3F4B;
    std::int64_t now = 0;
    std::int64_t utc_offset = 0;
    bool context_meter = false;  // the rows show their session's context meter
};

// Kept by the page from frame to frame.
struct StationState {
    std::size_t tab = 0;  // 0 Backlog, 1 Review, 2 Completed
    std::set<std::uint32_t> expanded;            // planned tasks whose plan is open
    std::map<std::string, std::string> instead;  // the question cards' texts by question id
    std::optional<std::uint32_t> open_request;   // a row asked for the task sheet this frame
    std::optional<std::string> starter;          // a start card was picked: the composer's new text
    // Where the avatars stand and fly: the card feeds it each frame, the
    // team room and the rows record their avatars' rectangles in it.
    agents::AvatarMotion flights;
};

// The overlay over the whole page in which the avatars in flight are drawn.
// `busy` by slot.
void flights_layer(quorl::Ctx& ctx, const agents::Crew& crew, const std::vector<bool>& busy,
                   const agents::AvatarMotion& flights, std::uint8_t default_kind);

void station_card(quorl::Ctx& ctx, const StationView& view, StationState& state, CardActions& actions);

// The question card of a waiting agent. Answers what the user chose.
struct AskAnswer {
    act::Answer answer = act::Answer::AllowOnce;
    std::string text;
};
std::optional<AskAnswer> ask_card(quorl::Ctx& ctx, std::string_view agent_name,
                                  const agents::PermissionRequest& question, std::size_t waiting, std::string& instead);

// The start cards of an empty project; the picked card's prefix.
std::optional<std::string> starter_panel(quorl::Ctx& ctx);

}  // namespace tasks
