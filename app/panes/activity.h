#pragma once
// Which pane tiles show a working coding agent, and when the next working
// indicator goes off, so the idle step knows when to wake.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace app {

using Clock = std::chrono::steady_clock;

// The activity code of a pane in which no agent activity is expected.
inline constexpr std::uint8_t activity_settled = 2;
// Output this recent means an agent without a session is working.
inline constexpr auto working_output_window = std::chrono::seconds(2);
// The indicator is checked again this long after it should have gone off.
inline constexpr auto activity_deadline_margin = std::chrono::milliseconds(20);
// Deadlines further in the past than this are stale and skipped.
inline constexpr auto stale_deadline = std::chrono::milliseconds(500);

// What these operations read of a pane.
struct PaneActivity {
    // The agent the command last typed in the pane started, counted down to
    // settled as the terminal title changes.
    std::uint8_t activity = activity_settled;
    bool has_session = false;  // the agent's hooks reported a session
    Clock::time_point last_output{};
    bool working = false;    // prompt submitted, not yet stopped
    bool attention = false;  // stopped or notified, the user has not looked
};

// Whether the pane's agent is working at `now`: without a session, recent
// output while its activity is not settled; with one, the working mark
// without the attention mark.
bool shows_working_agent(const PaneActivity& pane, Clock::time_point now);

// The earliest of `current_best` and the moments the working indicators of
// panes without a session go off, skipping those long past `reference`.
Clock::time_point next_activity_deadline(std::span<const PaneActivity> panes, Clock::time_point reference,
                                         Clock::time_point current_best);

}  // namespace app
