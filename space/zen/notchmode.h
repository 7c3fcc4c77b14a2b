#pragma once
// The notch standing in for the main window once it is closed into the
// notch, and Zen mode, where the window steps aside and the notch serves
// the agents. The capsules come from the host's terminals; what the user
// does on the notch comes back here.

#include <chrono>
#include <optional>

#include "plat/events.h"
#include "space/zen/host.h"

namespace zen {

struct ZenState;

// Brings the notch up (made on first use); false when no window can be made.
bool show_notch(ZenState& zen, const ZenHost& host);
void hide_notch(ZenState& zen);
// The notch's side changed in the settings: an open notch moves at once.
void move_notch(ZenState& zen, bool bottom, const ZenHost& host);

// Switches Zen mode: on, the main window steps aside and the notch shows the
// agents' terminals, glowing where an agent waits; off, the window comes back.
void toggle_zen_mode(ZenState& zen, const ZenHost& host);

// "Show tessaloo" in the compact panel: Zen mode ends, the notch goes and
// the whole window comes back where it stood.
void leave_compact_window(ZenState& zen, const ZenHost& host);

// A pointer event of the notch window; false when the notch is not up to take it.
bool apply_notch_pointer(ZenState& zen, const plat::ev::NotchPointer& pointer, const ZenHost& host);

// Updates the notch when it is up and due; the time it wants its next update.
std::optional<std::chrono::steady_clock::time_point> tick_notch(ZenState& zen, std::chrono::steady_clock::time_point now,
                                                                const ZenHost& host);

}  // namespace zen
