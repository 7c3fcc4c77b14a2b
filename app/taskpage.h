#pragma once
// The open project's task page in the main window: drawn over the panes by
// the overlay while it is shown (Ctrl+Shift+K switches between it and the
// terminals), its cards filled with what exists of them, and the Page
// actions of its frames carried out once the overlay's frame is done.

#include <optional>
#include <string>
#include <variant>

#include "app/wake.h"
#include "plat/events.h"
#include "space/tasks/handler.h"
#include "space/views/frame_input.h"

namespace app {

struct App;

bool task_page_shown(const App& app);
// The project's terminals fill the page, under its "Terminals" bar.
bool terminals_page_shown(const App& app);
void toggle_task_page(App& app);
// Ctrl+Shift+K switches the page; true when the key was that.
bool task_page_key(App& app, const std::variant<plat::KeyCode, std::string>& key);

// The page's drawing for this frame, or none while it is not shown.
std::optional<views::PageDraw> task_page_draw(App& app);

tasks::PageHost page_host(App& app);
// Carries out the actions the last frame raised, in order.
void apply_page_actions(App& app);
// True when the event was the page's; it is applied then.
bool apply_page_event(App& app, AppEvent& event);

}  // namespace app
