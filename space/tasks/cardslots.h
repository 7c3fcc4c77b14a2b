#pragma once
// Puts the Workstation, prompt and answer cards and the Agents sheet into
// the project page's card slots. The views' actions that the page knows go
// into the page's list; the others wait in the card model until
// run_card_actions carries them out after the frame.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "space/tasks/cardhost.h"
#include "space/tasks/page.h"

namespace tasks {

struct CardInputs {
    std::int64_t now = 0;
    std::int64_t utc_offset = 0;
    std::uint32_t project_colour = 0x3A3F4B;
    // The project's files the task box offers as @ mentions.
    std::span<const std::string> files;
    // Opens the task sheet on a task whose row was clicked.
    std::function<void(std::uint32_t task)> open_task;
    // A session's context use by its id; empty: the rows show no meter.
    std::function<std::optional<ContextUse>(std::string_view session_id)> context_use;
};

// The slots borrow `work`, `page` and `cards` until the frame ends.
void fill_page_cards(PageCards& slots, Work& work, PageModel& page, CardModel& cards, const CardInputs& inputs);
// Appends the actions the cards raised in this frame to the right list.
void route_card_actions(CardModel& cards, CardActions raised, PageActions& page_actions);
// After the frame, in the order they were raised.
void run_card_actions(Work& work, PageModel& page, CardModel& cards, const PageHost& host, const CardHost& card_host);

}  // namespace tasks
