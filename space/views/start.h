#pragma once
// The start page, shown in the space area while no project is open: the
// ways to begin, the recently opened workspaces with a filter, and a status
// line while a project is being set up or a repository cloned. It opens
// nothing itself: its requests become events, and the events that are not
// its own become actions for the application.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "space/views/actions.h"
#include "space/views/space_models.h"
#include "ui/ctx.h"

namespace views {

struct HitRegion;

namespace start_event {
struct Load {};                                  // 0
struct OpenLayout {};                            // 1
struct OpenRecent { std::string path; };         // 2
struct RemoveRecent { std::string path; };       // 3
struct NewProject {};                            // 5
struct Clone {};                                 // 6
struct CancelClone {};                           // 9
}  // namespace start_event
using StartEvent = std::variant<start_event::Load, start_event::OpenLayout, start_event::OpenRecent,
                                start_event::RemoveRecent, start_event::NewProject, start_event::Clone,
                                start_event::CancelClone>;

inline constexpr std::size_t shown_recent = 6;

void start_page(quorl::Ctx& ctx, const StartPageModel& model, StartPageState& state, float scale,
                std::vector<OverlayAction>& actions, std::vector<HitRegion>& hits);

// Takes the page's own events off the list (New and Clone open their forms
// through the model's slot) and leaves the rest, in order,
// for the application.
void handle_start_events(std::vector<StartEvent>& events, const StartPageModel& model);
// The application's action for an event the page left on the list.
std::optional<OverlayAction> start_action(const StartEvent& event);

// ---- rules ----

struct StartStatus {
    std::string label;
    bool known = false;
    float fraction = 0;
};
std::optional<StartStatus> start_status(const StartPageState& state);
// "Opening shop…": the status while a project's files are read (after a
// clone's or a set-up's, which come first).
std::string opening_text(std::string_view name);
// The first six entries whose name or path holds the trimmed, lower-cased
// filter (indices into the list).
std::vector<std::size_t> matching_recent(const std::vector<RecentWorkspace>& recent, std::string_view filter);
// "4 more: filter to find them", or empty when every entry shows or a filter is typed.
std::string more_line(std::size_t total, std::size_t shown, std::string_view filter);
float start_column_width(float area_width);
std::size_t max_path_chars(float column_width);
// At most `limit` characters: a longer text keeps its start and end around "…".
std::string shorten_middle(std::string_view text, std::size_t limit);

}  // namespace views
