#pragma once
// The project page's Stack card and resources card, built from the App: the
// scan, the user's platform choices, the runtime probe and the resource
// monitor; the platform choice saved in project.json, the probe and a tool's
// install command run on job threads, their reports applied here.

#include "app/events.h"
#include "space/tasks/page.h"
#include "ui/quorl.h"

namespace app {

struct App;

// The resources card's slot: samples the monitor and draws its numbers.
void draw_resources_card(App& app, quorl::Ctx& ctx, const tasks::CardSetup& setup, tasks::PageActions& actions);
// Asks for a resource sample when one is due; returns the seconds until
// the frame should be drawn again for it, or a negative number while a
// sample is being taken (its arrival draws).
float sample_resources_later(App& app);
// Over the cards: the "Processes" window and the Stack card, each while open.
void draw_page_windows(App& app, quorl::Ctx& ctx, tasks::PageActions& actions);

void save_platform_choice(App& app, const scan::PlatformChoice& choice);
void run_tool_command(App& app, const scan::ToolRequirement& need);
// Probes the tools the open project's apps ask for, off the UI thread.
void probe_project_runtimes(App& app);
// The Stack card opened: the user's choices are read from project.json,
// and the project is scanned when no scan has been read yet.
void stack_card_opened(App& app);

// False for an event of another kind.
bool apply_stack_event(App& app, AppEvent& event);

}  // namespace app
