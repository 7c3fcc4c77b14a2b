#pragma once
// The table of features: each row is what one feature takes from the host
// loop, in priority order. A key or pointer event goes down the rows until
// one takes it; an App event goes to the row of its feature's alternative;
// each idle step ticks every row and sleeps until the earliest deadline any
// of them gives. The window's popups, UI layer and panes take keys and the
// pointer as rows of their own, the panes last, taking whatever reaches them.

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "app/events.h"
#include "plat/events.h"

namespace app {

struct App;

using Key = std::variant<plat::KeyCode, std::string>;
using Deadline = std::optional<std::chrono::steady_clock::time_point>;

// A handler left empty takes nothing of that kind.
struct Feature {
    std::string_view name;
    // True when it took the key.
    bool (*key)(App& app, const Key& key) = nullptr;
    // True when it took the window event (a pointer move, button, wheel, or
    // an event of the feature's own windows).
    bool (*pointer)(App& app, const plat::WindowEvent& event) = nullptr;
    // True when the event was the feature's and it applied it.
    bool (*event)(App& app, AppEvent& event) = nullptr;
    // Does the feature's timed work; when it next wants to run, if ever.
    Deadline (*tick)(App& app, std::chrono::steady_clock::time_point now) = nullptr;
};

// The program's features, highest priority first.
std::span<const Feature> feature_table();

// Each passes its input down `table` to the first row that takes it; true
// when one did.
bool feature_key(std::span<const Feature> table, App& app, const Key& key);
bool feature_pointer(std::span<const Feature> table, App& app, const plat::WindowEvent& event);
bool feature_event(std::span<const Feature> table, App& app, AppEvent& event);
// Ticks every row in order; the earliest of their deadlines.
Deadline feature_ticks(std::span<const Feature> table, App& app, std::chrono::steady_clock::time_point now);

// Passes a key from the main window down the feature table; the focused
// pane gets what none took.
void dispatch_key(App& app, const Key& key);

// The earlier of two deadlines; none only when both are none.
Deadline earliest(Deadline a, Deadline b);

}  // namespace app
