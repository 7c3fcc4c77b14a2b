/*
 * Works out what the task station shows and allows, from the task store and the crew, and draws
 * nothing itself. station_lists sorts the tasks by stage into lists of pointers; slot_tasks turns
 * those lists into one task per agent slot, and flight_places turns the slots into targets for the
 * avatars, which in_room, landed_at and agents_on_task read back from the motion state. Slots
 * count from 1 for the team, with 0 for the Manager, so slot n is crew.members[n - 1]. Of these
 * functions only add_custom_agent and remove_agent change what they are given. The rest make
 * sizes, status lines and card texts from their arguments.
 */
#include "space/tasks/station.h"

#include <algorithm>
#include <cmath>

#include "core/json.h"
#include "space/agents/avatar.h"
#include "space/tasks/display.h"
#include "space/tasks/texts.h"
#include "ui/colour.h"

namespace tasks {

namespace {

constexpr std::size_t kPreviewLines = 6;
constexpr std::size_t kReplyLimit = 8000;
constexpr std::string_view kReplyYouAnswered = "\n\nYou answered:\n";
constexpr std::string_view kReplyMine = "\n\nMy reply to your answer:\n";

// The views point into `text`, so it must outlive them. There is one more line than there are line
// feeds: "" gives one empty line, and "a\n" gives "a" and an empty one, which input_preview drops
// again.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t from = 0;
    while (true) {
        std::size_t at = text.find('\n', from);
        if (at == std::string_view::npos) {
            lines.push_back(text.substr(from));
            break;
        }
        lines.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    return lines;
}

// The last `count` characters of a text.
std::string last_chars(std::string_view text, std::size_t count) {
    const std::size_t total = char_count(text);
    if (total <= count) return std::string(text);
    // Walks forward over the characters to drop. Bytes of the form 10xxxxxx continue a UTF-8
    // character, so the inner loop steps over them and the cut falls between characters. For the
    // last 1 of "aé", one step leaves `at` on the first byte of "é".
    std::size_t skip = total - count;
    std::size_t at = 0;
    while (skip > 0 && at < text.size()) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        --skip;
    }
    return std::string(text.substr(at));
}

bool in(std::span<const std::size_t> list, std::size_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Slot 0, the Manager, fails here just as no agent or a slot past the team does: the Manager plans
// work but does not carry out tasks or jobs.
bool slot_in_team(std::optional<std::uint32_t> agent, std::size_t team_size) {
    return agent && *agent >= 1 && *agent <= team_size;
}

}  // namespace

// An index other than 1 or 2 falls back to the backlog, so the caller need not check the tab
// number first.
const std::vector<const Task*>& StationLists::tab(std::size_t index) const {
    if (index == 1) return review;
    if (index == 2) return done;
    return backlog;
}

// The lists hold pointers to the store's own tasks. Build them anew after a change that adds,
// removes or moves tasks, and don't keep them past the frame.
StationLists station_lists(const TaskStore& store) {
    StationLists lists;
    for (const Task& task : store.tasks) {
        switch (task.stage) {
            case TaskStage::Backlog: lists.backlog.push_back(&task); break;
            case TaskStage::Planning: lists.planning.push_back(&task); break;
            case TaskStage::Queued: lists.queued.push_back(&task); break;
            case TaskStage::Working: lists.working.push_back(&task); break;
            case TaskStage::Review: lists.review.push_back(&task); break;
            case TaskStage::Done: lists.done.push_back(&task); break;
        }
    }
    // Tasks with the same finish time go by the higher number first, so tasks finished together
    // keep a fixed order from frame to frame.
    std::stable_sort(lists.done.begin(), lists.done.end(), [](const Task* a, const Task* b) {
        if (a->finished != b->finished) return a->finished > b->finished;
        return a->num > b->num;
    });
    return lists;
}

// Dark colours are halved and light ones go 60% of the way to white, so the tint stays on its own
// side of the scale. 0xFF0000 has luminance 0.21 and becomes (128, 0, 0); 0xC0C0C0 has 0.75 and
// becomes 230 in each channel, from 192 + 63 * 0.6. The result is opaque.
quorl::Colour station_tint(std::uint32_t rgb) {
    const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    const double luminance = (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
    const auto channel = [&](double c) {
        const double v = luminance < 0.5 ? c * 0.5 : c + (255 - c) * 0.6;
        return static_cast<std::uint8_t>(std::lround(v));
    };
    return quorl::rgba(channel(r), channel(g), channel(b), 255);
}

// The match is exact, letter case included. The view compares the result with 1 to tell the
// avatars and job cards which kind of agent is the default.
std::uint8_t default_agent_kind(std::optional<std::string_view> name) {
    if (name && *name == "Claude Code") return 0;
    if (name && *name == "Codex") return 1;
    return 2;
}

// For a planned task the agents of its open jobs decide and the task's own agent is not looked at.
// One open job without a team agent blocks the whole task, while a finished job may name a slot
// that is gone. A plan with no open job, or no jobs at all, has nothing to run and gives false.
bool runnable_now(const Task& task, std::size_t team_size) {
    if (!task.planned) return slot_in_team(task.agent, team_size);
    bool open = false;
    for (const Job& job : task.subtasks) {
        if (job.done) continue;
        open = true;
        if (!slot_in_team(job.agent, team_size)) return false;
    }
    return open;
}

RunControl run_control(bool agent_installed, const StationLists& lists, std::size_t team_size) {
    const bool any = std::any_of(lists.backlog.begin(), lists.backlog.end(),
                                 [&](const Task* task) { return runnable_now(*task, team_size); });
    // The first reason that holds becomes the tooltip, so the order goes from what the user must
    // settle first to last. One runnable task is enough to enable the control; the others in the
    // backlog may still be unplanned.
    if (!agent_installed) return {false, "No coding agent is installed: install one first"};
    if (lists.backlog.empty()) return {false, "The backlog is empty"};
    if (!any) return {false, "Nothing in the backlog can run yet: plan its tasks first"};
    return {true, "Run the backlog: the planned tasks in order, each once the one before is approved"};
}

float live_height(std::size_t tasks, float last_body_height, float last_card_height, bool planned_at_work) {
    // Before the body has been measured, each task is taken as 64 high. Two tasks then need 2 * 64
    // + 28 = 156.
    const float content = (last_body_height > 0 ? last_body_height : 64.0f * static_cast<float>(tasks)) + 28;
    const bool tall = last_card_height >= 520;
    const float f = planned_at_work ? (tall ? 0.62f : 0.5f) : (tall ? 0.4f : 0.28f);
    // The area takes a share of the card, larger when plans are unfolded in it, but its cap never
    // drops below 88, which also covers a first frame with height 0. At card height 600 the cap is
    // 240 without plans and 372 with them, so a content of 156 is shown whole.
    const float cap = std::max(last_card_height * f, 88.0f);
    return std::min(content, cap);
}

// With neither Auto nor a run going, a task in review holds nothing up and there is no note. When
// both are on, the run is named.
std::optional<std::string> waiting_note(bool review_waiting, bool auto_on, bool backlog_running) {
    if (!review_waiting || (!auto_on && !backlog_running)) return std::nullopt;
    const std::string who = auto_on && !backlog_running ? "Auto" : "The run";
    return who + " waits: approve the task in review, or send it back, first.";
}

// The reference points into `crew`, or to a static record that lives as long as the program. Read
// it before the crew changes.
const agents::CrewMember& shown_agent(const agents::Crew& crew, const Task& task) {
    // A removed agent's slot names nobody: showing the Manager there would
    // say the Manager does the work, which it never does.
    static const agents::CrewMember no_agent = agents::new_crew_member("custom", "No agent", "", agents::kIdleGrey);
    const auto agent = current_agent(task);
    if (!agent) return crew.manager;
    if (*agent <= crew.members.size()) return crew.members[*agent - 1];
    return no_agent;
}

// Only the newest message counts. When that is of another kind, such as the user's own, the agent
// has shown no activity since and the result is empty.
std::optional<std::string> activity_text(const agents::Conversation* conversation) {
    if (!conversation || conversation->messages.empty()) return std::nullopt;
    const agents::ChatMessage& last = conversation->messages.back();
    if (std::holds_alternative<agents::AssistantMessage>(last)) return "Writing";
    if (std::holds_alternative<agents::ThinkingMessage>(last)) return "Thinking";
    if (const auto* tool = std::get_if<agents::ToolCallMessage>(&last)) {
        std::string text(agents::without_own_tool_prefix(tool->name));
        if (!tool->summary.empty()) text += " " + tool->summary;
        return text;
    }
    return std::nullopt;
}

std::optional<std::string> activity_line(const agents::Conversation* conversation) {
    // activity_text gives nothing for a null or empty conversation, so testing `line` before each
    // look at messages.back() below also guards the pointer.
    std::optional<std::string> line = activity_text(conversation);
    const auto* message =
        line ? std::get_if<agents::AssistantMessage>(&conversation->messages.back()) : nullptr;
    if (message) {
        // The newest line that says something, without the Markdown marks
        // that open it; a code fence says nothing.
        std::string_view text = message->text;
        // Goes from the last line back to the first and stops at the first one with words. For "##
        // Plan\n- add tests\n```" the fence is skipped and "- add tests" gives "add tests". If no
        // line qualifies, `line` stays "Writing", as before the agent's first word.
        while (!text.empty()) {
            const std::size_t cut = text.rfind('\n');
            std::string_view last = cut == std::string_view::npos ? text : text.substr(cut + 1);
            text = cut == std::string_view::npos ? std::string_view() : text.substr(0, cut);
            std::string words = trim_text(last);
            // Only the fence line itself is skipped; a line of code inside the fence can still be
            // shown.
            if (words.starts_with("```")) continue;
            std::string_view rest = words;
            while (!rest.empty() && (rest.front() == '#' || rest.front() == '>' || rest.front() == ' '))
                rest.remove_prefix(1);
            if (rest.starts_with("- ") || rest.starts_with("* ")) rest.remove_prefix(2);
            words = trim_text(rest);
            // A line of nothing but marks, such as "##", is empty by now, so the search goes on to
            // the line above it.
            if (words.empty()) continue;
            line = std::move(words);
            break;
        }
    }
    const auto* tool = line ? std::get_if<agents::ToolCallMessage>(&conversation->messages.back()) : nullptr;
    if (tool) {
        // A file's own name says what the tool works on; the summary's cut of
        // a long path drops just that.
        auto input = core::json_parse(tool->input_text);
        const core::Json* path = input ? input->get("file_path") : nullptr;
        if (input && !path) path = input->get("path");
        if (path && path->as_string() && !path->as_string()->empty())
            line = std::string(agents::without_own_tool_prefix(tool->name)) + " " + path_tail(*path->as_string());
    }
    // Counted in characters, not bytes: a line of 100 keeps its first 79 and the "…" makes 80. A
    // line of exactly 80 is left whole.
    if (line && char_count(*line) > kActivityChars) line = first_chars(*line, kActivityChars - 1) + "\xE2\x80\xA6";
    return line;
}

// Activity replaces the default phrase rather than adding to it. With none and two attachments the
// text is the name, " is reading it, to answer or plan it" and " · 2 attachments".
std::string reading_status(std::string_view manager_name, const std::optional<std::string>& activity,
                           std::size_t attachments) {
    std::string text(manager_name);
    text += activity ? " · " + *activity : std::string(" is reading it, to answer or plan it");
    if (attachments == 1) text += " · 1 attachment";
    if (attachments > 1) text += " · " + std::to_string(attachments) + " attachments";
    return text;
}

std::string row_status(const Task& task, std::string_view agent_name, const std::optional<std::string>& wait_reason,
                       bool question_pending, const std::optional<std::string>& activity) {
    std::string text;
    // The order of the tests is the rule. A queued task has no agent at work, so it tells what it
    // waits for; a pending question comes before activity, because the agent can't go on until it
    // is answered.
    if (task.stage == TaskStage::Queued)
        text = "Queued · " + (wait_reason ? *wait_reason : "waiting for " + std::string(agent_name));
    else if (question_pending)
        text = std::string(agent_name) + " · waits for your answer";
    else if (activity)
        text = std::string(agent_name) + " · " + *activity;
    else
        text = std::string(agent_name) + " is on it";
    // current_job counts from 0, the text from 1: index 1 of three jobs reads " · job 2 of 3".
    if (task.planned)
        if (auto job = current_job(task))
            text += " · job " + std::to_string(*job + 1) + " of " + std::to_string(task.subtasks.size());
    return text;
}

// `crew_size` counts the Manager too, so the valid slots run from 0 to crew_size - 1. Each slot
// gets at most one task, since an avatar can stand in only one place.
std::vector<std::optional<std::uint32_t>> slot_tasks(const StationLists& lists, std::size_t crew_size) {
    std::vector<std::optional<std::uint32_t>> slots(crew_size);
    // Must come before the Manager's line below, which writes slots[0].
    if (crew_size == 0) return slots;
    // Several tasks may be in planning; the Manager stands at the first of them.
    if (!lists.planning.empty()) slots[0] = lists.planning.front()->id;
    // The first claim on a slot stands and later ones are ignored, so the store order of the
    // working tasks decides. Slot 0 can't be claimed, which keeps the Manager with the planning
    // tasks.
    const auto claim = [&](std::optional<std::uint32_t> agent, std::uint32_t id) {
        if (agent && *agent >= 1 && *agent < crew_size && !slots[*agent]) slots[*agent] = id;
    };
    for (const Task* task : lists.working) {
        claim(current_agent(*task), task->id);
        // The agents of a plan's later jobs gather at the task too, and wait there for their turn,
        // unless an earlier claim holds them elsewhere.
        if (task->planned)
            for (const Job& job : task->subtasks)
                if (!job.done) claim(job.agent, task->id);
    }
    return slots;
}

std::vector<std::size_t> wait_slots(const Task& task, std::span<const std::optional<std::uint32_t>> slots) {
    std::vector<std::size_t> out;
    const auto add = [&](std::optional<std::uint32_t> agent) {
        // A slot counts only if slot_tasks gave it to this very task. With slots 1 and 2 on task
        // 7, slot 3 on task 9, and task 7's open jobs going to 2, 1, 2 and 3, the result is {2,
        // 1}: in job order, without repeats.
        if (!agent || *agent >= slots.size() || slots[*agent] != task.id || in(out, *agent)) return;
        out.push_back(*agent);
    };
    if (!task.planned) add(task.agent);
    else
        for (const Job& job : task.subtasks)
            if (!job.done) add(job.agent);
    return out;
}

agents::AvatarPlaces flight_places(std::span<const std::optional<std::uint32_t>> slots) {
    // A slot without a task keeps its default place, which in_room reads as standing in the room.
    agents::AvatarPlaces places(slots.size());
    for (std::size_t slot = 0; slot < slots.size(); ++slot)
        if (slots[slot]) places[slot] = {true, *slots[slot]};
    return places;
}

namespace {
// A move belongs to a slot through its `position`, and counts as under way for as long as it is in
// the list.
bool flying(const agents::AvatarMotion& flights, std::size_t slot) {
    return std::ranges::find(flights.moves, slot, &agents::AvatarMove::position) != flights.moves.end();
}
}  // namespace

bool in_room(const agents::AvatarMotion& flights, std::size_t slot) {
    if (slot >= flights.places.size()) return true;  // not placed yet: everyone starts in the room
    return !flights.places[slot].placed && !flying(flights, slot);
}

bool landed_at(const agents::AvatarMotion& flights, std::size_t slot, std::uint32_t task) {
    // The opposite default to in_room: a slot the flights don't know yet is in the room and so has
    // landed nowhere.
    if (slot >= flights.places.size()) return false;
    const agents::AvatarPlace& place = flights.places[slot];
    return place.placed && place.place == task && !flying(flights, slot);
}

std::vector<std::size_t> agents_on_task(const agents::AvatarMotion& flights, std::uint32_t task) {
    std::vector<std::size_t> slots;
    // A place is set to the target as soon as the flight starts, so an avatar still in the air is
    // listed here while landed_at says no. The slots come out in rising order.
    for (std::size_t slot = 0; slot < flights.places.size(); ++slot)
        if (flights.places[slot].placed && flights.places[slot].place == task) slots.push_back(slot);
    return slots;
}

// Gives things up in steps as the room narrows: first the names, then the width of the gaps, and
// last some of the avatars, which go to the badge.
RoomFit team_room_fit(float last_width, std::span<const float> name_widths) {
    RoomFit fit;
    const std::size_t shown = name_widths.size();
    fit.drawn = shown;
    const float m = std::max(last_width - 30 - 12, 0.0f);
    float with_names = 0;
    for (float w : name_widths) with_names += w + 36;
    const float gaps = static_cast<float>(shown > 0 ? shown - 1 : 0) * 24;
    // Width 0 means not measured yet, or too narrow to reckon with, and gets the full layout.
    // Three names of 60 need 3 * 96 + 2 * 24 = 336, so they are drawn from a last width of 378 up.
    if (m == 0 || m >= gaps + with_names) return fit;
    fit.names = false;
    if (shown > 1 && m < gaps + static_cast<float>(shown) * 26) {
        // Shares what the avatars, 26 each, leave over among the gaps. Three avatars in 100 get
        // gaps of (100 - 78) / 2 = 11. The test for more than one avatar keeps the divisor above
        // zero.
        fit.gap = (m - 26 * static_cast<float>(shown)) / static_cast<float>(shown - 1);
        if (fit.gap < 6) {
            fit.gap = 6;
            // An avatar with its gap takes 32, and one place is kept for the badge. For three
            // avatars in 80 the gap would be 1, so it is set to 6, floor(86 / 32) - 1 leaves one
            // avatar drawn, and two go to the badge. The clamp sends at least one there.
            const long room = static_cast<long>(std::floor((m + 6) / 32)) - 1;
            fit.drawn = static_cast<std::size_t>(std::clamp<long>(room, 0, static_cast<long>(shown - 1)));
        }
    }
    return fit;
}

std::optional<std::size_t> add_custom_agent(agents::Crew& crew) {
    if (!agents::add_crew_member(crew)) return std::nullopt;
    // The new agent is last in the list and slots count from 1, so the new size is its slot.
    return crew.members.size();
}

std::size_t open_jobs_of(const TaskStore& store, std::size_t slot) {
    std::size_t count = 0;
    for (const Task& task : store.tasks) {
        if (task.stage == TaskStage::Done) continue;
        // A task without a plan counts as one job of its own agent. With a plan only its open jobs
        // count, and the task's agent is left out so that nothing is counted twice.
        if (!task.planned) {
            count += task.agent == slot ? 1 : 0;
            continue;
        }
        for (const Job& job : task.subtasks) count += !job.done && job.agent == slot ? 1 : 0;
    }
    return count;
}

std::string removal_message(std::string_view name, std::size_t open_jobs) {
    std::string text(name);
    if (open_jobs == 0) return text + " leaves the team.";
    if (open_jobs == 1) return text + " leaves the team. Its open job waits for you to give it to another agent.";
    return text + " leaves the team. Its " + std::to_string(open_jobs) +
           " open jobs wait for you to give them to other agents.";
}

std::expected<void, std::string> remove_agent(agents::Crew& crew, TaskStore& store, std::size_t slot,
                                              std::optional<std::uint32_t> at_work) {
    // Both refusals come before the first change, so on an error the crew and the store are as
    // they were.
    if (slot == 0 || slot > crew.members.size()) return std::unexpected(std::string("There is no such agent."));
    if (at_work)
        return std::unexpected(crew.members[slot - 1].name + " is working on " + task_label(store, *at_work) +
                               ": stop it first");
    // The name in the refusal above must be read before this call, as slot - 1 then no longer
    // means this agent.
    agents::remove_crew_member(crew, slot);
    const std::size_t removed[] = {slot};
    // The agents behind the removed one move down a slot: after slot 2 goes, the old slot 3 is
    // slot 2. References left as they were would point at a neighbour. Tasks of all stages are
    // renumbered, done ones included, since they show their agent too.
    for (Task& task : store.tasks) {
        task.agent = agents::renumbered_agent(task.agent, removed);
        for (Job& job : task.subtasks) job.agent = agents::renumbered_agent(job.agent, removed);
    }
    // Marks the store as changed, as its tasks were edited in place here.
    ++store.revision;
    return {};
}

std::string reply_prompt(std::string_view question, std::string_view answer, std::string_view reply) {
    const std::string q = trim_text(question);
    const std::string a = trim_text(answer);
    const std::string r = trim_text(reply);
    const std::size_t fixed = char_count(q) + char_count(r);
    // The two headings are plain ASCII, so their size in bytes is also their size in characters:
    // 16 + 27, and 1 for the "…", make 44.
    const std::size_t overhead = kReplyYouAnswered.size() + kReplyMine.size() + 1;  // and the "…"
    // Testing first keeps the unsigned subtraction from wrapping below zero. A question of 100 and
    // a reply of 56 leave 8000 - 44 - 156 = 7800 characters for the answer. The end of a longer
    // answer is kept, as the reply most likely speaks to that.
    const std::size_t room = fixed + overhead > kReplyLimit ? 0 : kReplyLimit - overhead - fixed;
    const std::string kept = char_count(a) > room ? "…" + last_chars(a, room) : a;
    return q + std::string(kReplyYouAnswered) + kept + std::string(kReplyMine) + r;
}

std::string answer_question_line(std::string_view question) {
    for (std::string_view line : split_lines(question)) {
        // Text with CR LF line ends leaves a '\r' on each line after the split.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string trimmed = trim_text(line);
        if (!trimmed.empty()) return trimmed;
    }
    return {};
}

InputPreview input_preview(std::string_view input) {
    std::vector<std::string_view> lines = split_lines(input);
    // Only one empty line is dropped, and not the sole one, so an empty input still previews as an
    // empty text.
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();  // a final line feed ends the last line
    InputPreview preview;
    const std::size_t shown = std::min(lines.size(), kPreviewLines);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) preview.text += '\n';
        preview.text += lines[i];
    }
    // Eight lines show six and then "… 2 more lines". That notice is an extra line, so a cut
    // preview is seven lines high.
    if (lines.size() > kPreviewLines) {
        preview.cut = true;
        preview.text += "\n… " + std::to_string(lines.size() - kPreviewLines) + " more lines";
    }
    return preview;
}

std::optional<DoneBanner> done_banner(const Task& task) {
    if (task.stage != TaskStage::Done) return std::nullopt;
    // The first match wins, from the most finished state down: a merged task gets the good tone
    // even if it also has a pull request.
    if (task.merged)
        return DoneBanner{2, "Done, and in your project",
                          "See it in the App Manager card: preview the site or run the app there."};
    if (!task.pr.empty())
        return DoneBanner{1, "Done, in a pull request",
                          "Once it is merged on GitHub, Pull (in Git, on the right) brings it into your project."};
    // Without changes there is nothing left to bring into the project. This must come before the
    // branch test, as such a task may still have a branch.
    if (task.changes.empty()) return std::nullopt;
    if (!task.branch.empty())
        return DoneBanner{1, "Done, not in your project yet",
                          "Its changes wait on their own branch. Git, on the right, adds them to your project or "
                          "opens a pull request."};
    if (task.in_place)
        return DoneBanner{1, "Done, in your project folder",
                          "Its changes are in the folder as its agent left them, not committed."};
    return std::nullopt;
}

}  // namespace tasks
