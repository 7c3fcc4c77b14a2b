#pragma once
// The App's side of the views: the frame input filled from the App state
// once a frame, and what each action the views raised does once the frame
// is built.

#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

#include "app/panes/cards.h"

#include "space/views/actions.h"
#include "space/views/frame_input.h"

namespace app {

struct App;

views::FrameInput frame_input(const App& app);

// When a card's "Working" badge next goes off (its agent quiet long enough);
// none while no board card shows one that will.
std::optional<std::chrono::steady_clock::time_point> next_card_activity_change(const App& app,
                                                                              std::chrono::steady_clock::time_point now);

// For each card, the band the views draw its header in; none where the
// card paints its own header (no views, the band covered or off the
// content area, the task page over the cards, a closing pane).
std::vector<std::optional<core::Rect>> views_header_bands(const App& app, const std::vector<PaneCard>& cards);

// Applies one action; every action ends with a repaint.
void apply_overlay_action(App& app, const views::OverlayAction& action);
// Takes the overlay's actions out and applies them in order.
void apply_overlay_actions(App& app);

// Only web addresses (http and https, in any letter case) are opened.
bool is_web_link(std::string_view link);

}  // namespace app
