#pragma once
// The alert's window: raised when a terminal's agent finishes while the
// main window is away, shown bottom-right with its close button, and gone
// when the user dismisses it, opens it, or the terminal goes.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "plat/events.h"
#include "plat/popup.h"
#include "space/zen/alert.h"
#include "space/zen/host.h"

namespace zen {

struct ZenState;

struct Alert {
    std::optional<plat::AlertWindow> window;
    std::optional<plat::WindowHandle> close_button;
    std::optional<std::uint64_t> terminal;  // the one it is about; none when no alert is up
    AlertKind kind = AlertKind::Done;
    std::unique_ptr<AlertFaces> faces;
    bool dirty = false;
    bool close_hovered = false;  // the close button is drawn brighter
    // It goes by itself at this instant unless the user answers it first.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    // The card's icon square on the screen while the Zen pill's orb stands
    // in it (Zen mode, or the pill shown).
    std::optional<core::Rect> orb_square;
};

// How long an alert stays up when nobody answers it.
inline constexpr std::chrono::seconds alert_lifetime{8};

void raise_alert(ZenState& zen, std::uint64_t terminal, AlertKind kind, const ZenHost& host);
// The coding agents besides `shown` that wait for the user: those that
// reported waiting through the Zen pipe, and agent panes that rang the bell.
// A plain terminal is never counted.
std::size_t other_agents_waiting(const std::map<std::uint64_t, bool>& agent_busy,
                                 const std::vector<TerminalFacts>& terminals, std::uint64_t shown);
// Hides the alert; a Zen pill it held in its icon square goes back to its corner.
void dismiss_alert(ZenState& zen, const ZenHost& host);
// Paints and places the alert when it changed.
void update_alert(ZenState& zen, const ZenHost& host);
// A click on the card (open) or on its close button.
void apply_alert_click(ZenState& zen, const plat::ev::AlertClick& click, const ZenHost& host);
void apply_alert_close_hover(ZenState& zen, bool hovered);
// Ends the alert once its time is up; when it is due next.
std::optional<std::chrono::steady_clock::time_point> tick_alert(ZenState& zen, std::chrono::steady_clock::time_point now,
                                                                const ZenHost& host);

}  // namespace zen
