#pragma once
// The project page's card slots that the App fills from its records: the
// resources card with the monitor's numbers, and over the cards the
// "Processes" window and the Stack card, each while open, and the App
// Manager's card. Each hands its view what it shows and turns the view's
// answer into the page's requests.

#include <cstdint>
#include <optional>
#include <string>

#include "space/services/monitor.h"
#include "space/tasks/handler.h"
#include "space/views/resources.h"
#include "space/tasks/page.h"
#include "space/tasks/taskpage.h"
#include "ui/quorl.h"

namespace app {

struct App;

// What the resources card shows of the monitor.
views::ResourcesInputs resources_inputs(const services::ResourceMonitor& monitor);
// The card's texts in one: a sample that leaves them as they were needs no frame.
std::string resources_card_text(const services::ResourceMonitor& monitor);
// Whether the last frame built drew the resources card (it is on the screen).
bool resources_card_shown(const App& app);
// The resources card's slot: draws the monitor's numbers.
void draw_resources_card(App& app, quorl::Ctx& ctx, const tasks::CardSetup& setup, tasks::PageActions& actions);
// Over the cards: the "Processes" window, the Stack card and the Database
// card, each while open.
void draw_page_windows(App& app, quorl::Ctx& ctx, tasks::PageActions& actions);
// The App Manager's card in the processes column, drawn from the open
// project's services and scan; reads the project's dependencies when due.
// What it and its rows ask for are the services' own requests.
tasks::CardContent app_manager_card(App& app);
// Changes whenever the card would draw something else.
std::uint64_t app_manager_revision(const App& app);
// The database page filling the project page while it is open; empty otherwise.
tasks::CardContent database_page_card(App& app);
// The key store browser filling the project page while it is open; empty
// otherwise. Its close is the browser's own request.
tasks::CardContent redis_page_card(App& app);
// Changes whenever the browser would draw something else, what its own
// frames changed in the record included.
std::uint64_t redis_page_revision(const App& app);
// The API bench's cards while it is open; none otherwise.
std::optional<tasks::BenchCards> bench_page_cards(App& app);
// Changes whenever the bench would draw something else.
std::uint64_t bench_page_revision(const App& app);

}  // namespace app
