#pragma once
// The bytes a terminal program expects for a key the main window reports:
// the common xterm forms (the cursor, editing and function keys carry their
// modifiers as a parameter, ESC [ 1 ; 5 D for Ctrl+Left), plus Shift+Enter
// as ESC CR so that a coding agent's prompt can take a line break.

#include <string>
#include <variant>

#include "plat/events.h"

namespace term {

struct KeyModifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

// `app_cursor_keys`: the program asked for application cursor keys (the
// arrows then send ESC O and the letter). Empty when nothing is to be sent.
std::string encode_key(const std::variant<plat::KeyCode, std::string>& key, KeyModifiers mods,
                       bool app_cursor_keys);

}  // namespace term
