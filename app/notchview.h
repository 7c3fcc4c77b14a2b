#pragma once
// The notch as the App uses it: standing in for the main window once it is
// closed into the notch, and in Zen mode. The capsules come from the panes;
// what the user does on the notch comes back here.

#include <chrono>
#include <optional>

#include "plat/events.h"

namespace app {

struct App;

// Brings the notch up (made on first use); false when no window can be made.
bool open_app_notch(App& app);
void hide_app_notch(App& app);
// The notch's side changed in the settings: an open notch moves at once.
void move_app_notch(App& app, bool bottom);

// Switches Zen mode: on, the main window steps aside and the notch shows the
// agents' panes, glowing where an agent waits; off, the window comes back.
void toggle_zen_mode(App& app);

// "Show tessaloo" in the compact panel: Zen mode ends, the notch goes and
// the whole window comes back where it stood.
void leave_compact_window(App& app);

// A pointer event of the notch window.
void apply_notch_pointer(App& app, const plat::ev::NotchPointer& pointer);

// Updates the notch when it is up and due; the time it wants its next update.
std::optional<std::chrono::steady_clock::time_point> tick_notch(App& app, std::chrono::steady_clock::time_point now);

}  // namespace app
