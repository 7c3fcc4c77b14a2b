#pragma once
// The way a key from the main window takes: the features' key handlers in
// priority order, the first that takes the key ending its way; the focused
// pane gets what none took.

#include <string>
#include <string_view>
#include <variant>

#include "plat/events.h"

namespace app {

struct App;

using Key = std::variant<plat::KeyCode, std::string>;

struct KeyHandler {
    std::string_view name;
    // True when it took the key.
    bool (*take)(App& app, const Key& key);
};

// Passes the key down the table.
void dispatch_key(App& app, const Key& key);

}  // namespace app
