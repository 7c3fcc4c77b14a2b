#pragma once
// A planned task's plan as the task details show it: a header with the
// count of finished jobs and a button that moves the plan to the
// Workstation, and one card per job, chained top to bottom. A click on a
// card opens the job's contract page; its agent can be handed another.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "space/agents/crew.h"
#include "space/tasks/store.h"
#include "ui/quorl.h"

namespace tasks {

// What the Workstation keeps of its plans: the tasks unfolded under their
// row and the tab it shows (0 in progress, 1 review, 2 done).
struct StationFold {
    std::set<std::uint32_t> unfolded;
    std::uint8_t tab = 0;
};

// True when "Show under the task" was pressed: the plan is unfolded in the
// Workstation and the caller closes its view.
bool plan_header(quorl::Ctx& ctx, const Task& task, StationFold& fold);
// The tab a task's plan shows under: review 1, done 2, else 0.
std::uint8_t station_tab_of(const Task& task);

struct JobCardInputs {
    std::string_view status_icon;        // in the circle instead of the number
    std::optional<std::string> status;   // a badge
    std::uint8_t status_tone = 0;
    std::size_t position = 0;
    bool last = false;
    bool current = false;
    const Task* task = nullptr;
    std::string_view prefix;
    const agents::Crew* crew = nullptr;
    bool changeable = false;
    // What the job's agent does now ("Thinking", a tool and its detail):
    // shown as its working mark beside the card.
    std::optional<std::string> activity;
    bool running = false;  // the current job of a working task
    // False while the agent's avatar flies to this card: its place is kept
    // empty, and the flight lands on it.
    bool activity_shown = true;
    bool default_is_codex = false;  // the shape of an agent on the workspace default
};

struct CardAnswer {
    bool open = false;
    std::optional<std::uint32_t> give_to;  // a team slot, from 1
    std::optional<quorl::Rect> activity_rect;  // last frame's, when an activity was drawn
};
CardAnswer job_card(quorl::Ctx& ctx, const JobCardInputs& in);

// The inputs every view of a plan gives job `index`'s card alike: its status
// badge, its place in the chain and the task it belongs to. `current` is the
// task's current job.
JobCardInputs job_card_inputs(const Task& task, std::size_t index, std::optional<std::size_t> current,
                              std::string_view prefix, const agents::Crew* crew);

// What the job's agent said last, as its card shows it: trimmed and cut
// short at a character boundary; empty while the job has no report.
inline constexpr std::size_t kCardReportBytes = 280;
std::string card_report(const Job& job);

// The job's "after" text: "after TK-07.1, TK-07.2"; empty without any.
std::string after_text(std::string_view prefix, const Task& task, const Job& job);
// The touched paths' chips: at most three names and what is left over.
struct TouchChips {
    std::vector<std::string> names;
    std::size_t more = 0;
};
TouchChips touch_chips(const Job& job);

}  // namespace tasks
