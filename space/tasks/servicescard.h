#pragma once
// The services list in the project page's processes column: its header
// with the run summary, the service rows, and their windows; what the rows
// ask becomes the page's actions.

#include <string_view>

#include "space/services/work.h"
#include "space/tasks/page.h"
#include "space/tasks/pageaction.h"
#include "space/views/servicerows.h"

namespace tasks {

// Narrower than this (unscaled), the summary drops its total.
inline constexpr float kNarrowServices = 340;

PageAction page_action_of(views::ServiceRowAction action);

// The card's body: the header and one row per service.
void services_card(quorl::Ctx& ctx, const CardSetup& setup, services::ServicesStore& store,
                   views::ServiceRowsState& state, PageActions& actions);
// The logs window, the edit dialog and the question while they are open.
void service_windows(quorl::Ctx& ctx, services::ServicesWork& work, std::string_view project,
                     views::ServiceRowsState& state, PageActions& actions);

}  // namespace tasks
