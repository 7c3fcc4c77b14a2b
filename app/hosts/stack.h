#pragma once
// The project scan's host: the open project, its job threads and their way
// back through the wake queue, its toasts and logs; and the project page's
// card slots drawn from the App's records (the Stack card, the resources
// card and the "Processes" window), which hand the views what they show.

#include "space/scan/work.h"
#include "space/tasks/page.h"
#include "ui/quorl.h"

namespace app {

struct App;

scan::ScanHost scan_host(App& app);

// The resources card's slot: samples the monitor and draws its numbers.
void draw_resources_card(App& app, quorl::Ctx& ctx, const tasks::CardSetup& setup, tasks::PageActions& actions);
// Asks for a resource sample when one is due; returns the seconds until
// the frame should be drawn again for it, or a negative number while a
// sample is being taken (its arrival draws).
float sample_resources_later(App& app);
// Over the cards: the "Processes" window and the Stack card, each while open.
void draw_page_windows(App& app, quorl::Ctx& ctx, tasks::PageActions& actions);

}  // namespace app
