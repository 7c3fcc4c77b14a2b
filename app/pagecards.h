#pragma once
// The project page's card slots that the App fills from its records: the
// resources card with the monitor's numbers, and over the cards the
// "Processes" window and the Stack card, each while open. Each hands its
// view what it shows and turns the view's answer into the page's requests.

#include "space/tasks/page.h"
#include "ui/quorl.h"

namespace app {

struct App;

// The resources card's slot: samples the monitor and draws its numbers.
void draw_resources_card(App& app, quorl::Ctx& ctx, const tasks::CardSetup& setup, tasks::PageActions& actions);
// Over the cards: the "Processes" window and the Stack card, each while open.
void draw_page_windows(App& app, quorl::Ctx& ctx, tasks::PageActions& actions);

}  // namespace app
