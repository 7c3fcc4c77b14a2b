#pragma once
// The App's side of the views: the frame input filled from the App state
// once a frame.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/panes/cards.h"

#include "space/views/frame_input.h"

namespace app {

struct App;

// The project's tab: ids of spaces start at 1, so 0 is free for it.
inline constexpr std::uint64_t project_tab = 0;

views::FrameInput frame_input(const App& app);

// The status row under the project's terminals: "Indexing" while the
// project's files, languages, scan or code map are read, and the summary
// of its languages ("Reading files…" until they are measured); none where
// the row does not show.
std::optional<views::StatusModel> status_model(const App& app);

// When a card's "Working" badge next goes off (its agent quiet long enough);
// none while no board card shows one that will.
std::optional<std::chrono::steady_clock::time_point> next_card_activity_change(const App& app,
                                                                              std::chrono::steady_clock::time_point now);

// For each card, the band the views draw its header in; none where the
// card paints its own header (no views, the band covered or off the
// content area, the task page over the cards, a closing pane).
std::vector<std::optional<core::Rect>> views_header_bands(const App& app, const std::vector<PaneCard>& cards);

// Only web addresses (http and https, in any letter case) are opened.
bool is_web_link(std::string_view link);

}  // namespace app
