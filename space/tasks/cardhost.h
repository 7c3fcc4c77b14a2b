#pragma once
// Hosts the Workstation, team, answer and issues views on the project page:
// builds what they draw from the coding-agent state, and carries out after
// the frame what they asked for. The actions the page knows already go on
// to page_action_handler; the others are done here.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "space/tasks/answerview.h"
#include "space/tasks/cardactions.h"
#include "space/tasks/handler.h"
#include "space/tasks/issues.h"
#include "space/tasks/stationview.h"
#include "space/tasks/teamview.h"
#include "space/tasks/work.h"

namespace tasks {

// The cards' part of the App state, kept between frames.
struct CardModel {
    StationState station;
    TeamState team;
    AnswerState answer;
    std::string answered_question;  // the question the pending answer answers
    IssuesState issues;
    bool issues_reading = false;
    CardActions pending;  // raised this frame, for the cards' own handler
    // The Manager's answer replaces the task it read: the texts of the tasks
    // being read are kept so that the answer's question is known.
    std::vector<std::pair<std::uint32_t, std::string>> reading;
    std::uint64_t answers_seen = 0;
};

struct CardHost {
    // Hands a finished issues read to the UI thread (an App event).
    std::function<void(IssuesState)> post_issues;
    std::function<void()> set_up_github;
    std::function<void(std::uint32_t task)> open_task;  // the task sheet on this task
};

StationView station_view(const Work& work, std::int64_t now, std::int64_t utc_offset, std::uint32_t project_colour);
TeamView team_view(Work& work);

// The action as the page knows it, when it does.
std::optional<PageAction> as_page_action(const CardAction& action);

void card_action_handler(Work& work, PageModel& page, CardModel& cards, const PageHost& host, const CardHost& card_host,
                         CardAction action);

// Each frame: when a new answer came, its question is the prompt of the
// task that was being read and is gone now.
void note_answered_question(CardModel& cards, const Work& work);

// On the UI thread: a read's result replaces the state and ends the read.
void issues_read(CardModel& cards, IssuesState state);

}  // namespace tasks
