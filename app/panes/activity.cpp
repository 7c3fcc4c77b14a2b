/*
 * Answers from pane records and a given time alone, without reading the clock, so both functions
 * give the same result for the same input.
 */
#include "app/panes/activity.h"

#include <algorithm>

namespace app {

bool shows_working_agent(const PaneActivity& pane, Clock::time_point now) {
    if (pane.has_session) return pane.working && !pane.attention;
    return pane.activity != activity_settled && now - pane.last_output < working_output_window;
}

Clock::time_point next_activity_deadline(std::span<const PaneActivity> panes, Clock::time_point reference,
                                         Clock::time_point current_best) {
    Clock::time_point best = current_best;
    for (const PaneActivity& pane : panes) {
        if (pane.activity == activity_settled || pane.has_session) continue;
        // Output at 10 s gives a deadline at 12.02 s, just after the indicator went off.
        const Clock::time_point deadline = pane.last_output + working_output_window + activity_deadline_margin;
        if (deadline > reference - stale_deadline) best = std::min(best, deadline);
    }
    return best;
}

}  // namespace app
