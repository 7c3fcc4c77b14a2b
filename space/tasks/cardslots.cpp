/*
 * Each slot gets a closure that builds its view from the live models when the page draws it, so
 * what it shows is read anew in that frame. The closures hold references to the work, page and
 * card models and, where they need it, a copy of the inputs. What a view raises goes through
 * route_card_actions, which splits it between the page's list and cards.pending. run_card_actions
 * empties that pending list and so has to come after the slots have drawn.
 */
#include "space/tasks/cardslots.h"

#include <cmath>

#include "space/tasks/station.h"
#include "space/tasks/taskbox.h"
#include "space/tasks/texts.h"

namespace tasks {

void route_card_actions(CardModel& cards, CardActions raised, PageActions& page_actions) {
    for (CardAction& action : raised) {
        if (auto known = as_page_action(action))
            page_actions.push_back(tasks::raised(std::move(*known)));
        else
            cards.pending.push_back(std::move(action));
    }
}

void run_card_actions(Work& work, PageModel& page, CardModel& cards, const PageHost& host, const CardHost& card_host) {
    // The list is taken out and emptied before a handler runs. Handlers receive `cards`, so an
    // action that one of them adds to pending lands in the fresh list and waits for the next call
    // instead of growing the list this loop walks.
    CardActions pending = std::move(cards.pending);
    cards.pending.clear();
    for (CardAction& action : pending) card_action_handler(work, page, cards, host, card_host, std::move(action));
}

void fill_page_cards(PageCards& slots, Work& work, PageModel& page, CardModel& cards, const CardInputs& inputs) {
    // The inputs are copied into the closure, but their `files` span copies only the view: the
    // strings it points to must live as long as the slots are used.
    slots.station = [&work, &page, &cards, inputs](quorl::Ctx& ctx, const CardSetup&, PageActions& actions) {
        note_answered_question(cards, work);
        StationView view = station_view(work, inputs.now, inputs.utc_offset, inputs.project_colour);
        view.context_meter = bool(inputs.context_use);
        // Only sessions whose conversation has an id can be looked up; the others keep the context
        // they came with.
        if (inputs.context_use)
            for (SessionView& session : view.sessions)
                if (session.conversation && session.conversation->session_id)
                    session.context = inputs.context_use(*session.conversation->session_id);
        CardActions raised;
        station_card(ctx, view, cards.station, raised);
        route_card_actions(cards, std::move(raised), actions);
        if (cards.station.open_request) {
            page.state.contract.reset();  // the sheet replaces an open job page
            if (inputs.open_task) inputs.open_task(*cards.station.open_request);
        }
    };
    slots.prompt = [&work, &page, &cards, inputs](quorl::Ctx& ctx, const CardSetup& setup, PageActions& actions) {
        const StationLists lists = station_lists(work.store);
        const auto slot_of = slot_tasks(lists, work.crew.size());
        const TeamView team = team_view(work);
        PromptInputs prompt;
        prompt.min_height = setup.slot_height;
        prompt.project_colour = inputs.project_colour;
        prompt.outline = prompt_outline(ctx);
        // A starter text is handed over once. It has to be reset here, or each later frame would
        // write it over what the user types. Doing it before the panel draws lets the task box
        // show it in this same frame.
        if (cards.station.starter) {
            page.box.text = *cards.station.starter;
            page.box.focus_request = true;
            cards.station.starter.reset();
        }
        TaskBoxInputs box;
        box.agent_installed = work.tools.any();
        box.crew = &work.crew;
        box.files = inputs.files;
        box.auto_on = work.store.auto_run;
        box.width = setup.width;
        prompt_panel(ctx, prompt, work.crew, team.busy, slot_of, team.default_kind, cards.team,
                     [&](quorl::Ctx& inner) { task_box(inner, box, page.box, actions); }, &cards.station.flights);
        // The page grows the card to the panel's height, so that the task
        // box is never cut off at the card's bottom.
        const float panel = quorl::rect_of(ctx, quorl::id_from_label(ctx, "prompt-panel")).height;
        // The height was measured from the laid out panel, so a new one needs one more frame to
        // reach the card. With 180 stored and 212 measured, 212 is stored and a repaint asked for;
        // a later 212.3 is within half a pixel and ends the cycle. A height of 0 means there is no
        // layout yet.
        if (panel > 0 && std::abs(panel - page.state.prompt_height) > 0.5f) {
            page.state.prompt_height = panel;
            ctx.repaint_requested = true;
        }
    };
    slots.answer = [&work, &cards](quorl::Ctx& ctx, const CardSetup& setup, PageActions& actions) {
        if (work.last_answer.empty()) return;
        const std::vector<quorl::MarkdownBlock> blocks = quorl::parse_markdown(work.last_answer);
        PendingAnswer answer;
        answer.question = cards.answered_question;
        answer.answer = work.last_answer;
        answer.blocks = blocks;
        answer.id = work.answers;
        answer.read_only = true;  // the Manager answers from reading the code
        AnswerInputs card;
        card.available_height = setup.height;
        card.background = quorl::theme_marker(1);
        CardActions raised;
        answer_card(ctx, card, answer, cards.answer, raised);
        route_card_actions(cards, std::move(raised), actions);
    };
    // The earlier callback is copied before the slot is overwritten. The new closure calls that
    // copy; reading slots.sheets inside it would make it call itself.
    auto earlier_sheets = slots.sheets;
    slots.sheets = [&work, &cards, earlier_sheets](quorl::Ctx& ctx, PageActions& actions) {
        TeamView team = team_view(work);
        // Over the cards, under the sheets: the avatars on their way.
        flights_layer(ctx, work.crew, team.busy, cards.station.flights, team.default_kind);
        if (earlier_sheets) earlier_sheets(ctx, actions);
        team.sheet_width = static_cast<float>(ctx.window_width) - 48;
        // A window 700 high gives 440; one of 500 is held at 240 and one of 900 at 480.
        team.body_height = std::clamp(static_cast<float>(ctx.window_height) - 260, 240.0f, 480.0f);
        CardActions raised;
        agents_sheet(ctx, team, cards.team, raised);
        route_card_actions(cards, std::move(raised), actions);
    };
}

}  // namespace tasks
