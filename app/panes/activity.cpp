#include "app/panes/activity.h"

#include <algorithm>

namespace app {

namespace {

std::optional<core::Rect> intersection(const core::Rect& a, const core::Rect& b) {
    const std::int64_t left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const std::int64_t right = std::min(std::int64_t{a.x} + a.w, std::int64_t{b.x} + b.w);
    const std::int64_t bottom = std::min(std::int64_t{a.y} + a.h, std::int64_t{b.y} + b.h);
    if (left >= right || top >= bottom) return std::nullopt;
    return core::Rect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
}

}  // namespace

bool shows_working_agent(const PaneActivity& pane, Clock::time_point now) {
    if (pane.has_session) return pane.working && !pane.attention;
    return pane.activity != activity_settled && now - pane.last_output < working_output_window;
}

std::optional<core::Rect> active_tile_rect(std::span<const PaneTileArea> tiles, std::span<const PaneActivity> panes,
                                     core::Rect clip, Clock::time_point now) {
    for (const PaneTileArea& tile : tiles) {
        if (tile.pane >= panes.size() || !shows_working_agent(panes[tile.pane], now)) continue;
        if (auto shown = intersection(tile.rect, clip)) return shown;
    }
    return std::nullopt;
}

Clock::time_point next_activity_deadline(std::span<const PaneActivity> panes, Clock::time_point reference,
                                         Clock::time_point current_best) {
    Clock::time_point best = current_best;
    for (const PaneActivity& pane : panes) {
        if (pane.activity == activity_settled || pane.has_session) continue;
        const Clock::time_point deadline = pane.last_output + working_output_window + activity_deadline_margin;
        if (deadline > reference - stale_deadline) best = std::min(best, deadline);
    }
    return best;
}

}  // namespace app
