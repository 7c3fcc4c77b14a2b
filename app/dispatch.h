#pragma once
// What the views, keys and menus ask of the App, as one type, and the one
// place that applies it. The views cannot see app/, so what they ask is
// their own structs (space/views/actions.h) or, for a feature whose view
// they draw, that feature's own request type; each is an alternative here
// as it is, and the host's own requests stand beside them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "core/rect.h"
#include "space/checks/benchrun.h"
#include "space/db/requests.h"
#include "space/deps/requests.h"
#include "space/eco/action.h"
#include "space/git/cloneform.h"
#include "space/git/newproject.h"
#include "space/git/setupactions.h"
#include "space/git/actions.h"
#include "space/git/wizard.h"
#include "space/linux/messages.h"
#include "space/pg/actions.h"
#include "space/redis/requests.h"
#include "space/scan/requests.h"
#include "space/services/work.h"
#include "space/views/actions.h"
#include "space/tasks/pageaction.h"
#include "space/views/popupinput.h"
#include "space/zen/requests.h"

namespace app {

struct App;

// The host's own requests: those no view raises.
// Focuses the pane at that index; an index past the end does nothing.
struct FocusPane {
    std::size_t pane = 0;
};
// The shown view out of its maximised pane.
struct LeaveMaximized {
    bool keep = false;  // set: nothing changes
};
// The main window goes aside for the notch.
struct StepAside {};
// Opens the saved-spaces popup under the anchor with `query` typed in.
struct OpenSavedSpacesPopup {
    core::Rect anchor;
    std::string query;
};
// Opens a folder as the project.
struct OpenProjectFolder {
    std::string folder;
};
// Reads the project's role files again.
struct ReloadRoles {};
// Nothing changes; the window is drawn again.
struct Repaint {};

// The views' requests first, each as its own alternative, then the task
// page's (one alternative: they are applied by the tasks' own handler), then
// the host's, then the features' (one alternative a feature's request type,
// applied by that feature's handler).
template <class ViewRequests, class... HostRequests>
struct WithHostRequests;
template <class... ViewRequests, class... HostRequests>
struct WithHostRequests<std::variant<ViewRequests...>, HostRequests...> {
    using type = std::variant<ViewRequests..., HostRequests...>;
};

using Action = WithHostRequests<views::OverlayAction, tasks::PageAction, FocusPane, LeaveMaximized, StepAside,
                                views::ApplyPopupChoice, views::ClickPopupSearch, OpenSavedSpacesPopup, zen::ShowWindow, zen::ShowCompactPanel, OpenProjectFolder, ReloadRoles,
                                Repaint, services::ServiceAction, pg::PgAction, git::SetupAction, git::CloneAction, git::NewProjectAction,
                                git::WizardRequests,
                                git::RunPanelAction, scan::StackRequest, db::DbRequest, deps::Request, eco::EcoAction, checks::BenchEvent,
                                pack::PackMessage, redis::BrowserRequest>::type;

// What a view or a page card raised, as the App's request: the same
// struct, not a translation.
Action widen(views::OverlayAction action);
Action widen(tasks::PageRaised raised);

// Applies one request on the UI thread, then asks for a frame. A request
// naming a pane or space that is gone does nothing else; what goes wrong is
// shown to the user.
void dispatch(App& app, const Action& action);

// Takes the views' requests of the frame just built out and applies them in
// order, then what they raised in other features' types (app.ui.actions).
void dispatch_view_actions(App& app);

// Takes the task page's requests of the frame just built out and applies
// them in order, then what its cards raised.
void dispatch_page_actions(App& app);

// Takes the App's queued requests out whole (those raised meanwhile wait
// for the next frame) and applies them in order.
void dispatch_queued(App& app);

}  // namespace app
