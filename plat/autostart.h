#pragma once
// Starting the program with the user's session, in Zen mode ("tessaloo zen"):
// the Run value "tessaloo zen" of the user's registry on Windows, an XDG
// autostart entry on Linux.

#include <string_view>

namespace plat {

bool autostart_enabled();
// Writes (true) or removes (false) the entry; failures are not reported.
void set_autostart(bool on);

// The settings row of the entry, in this system's words.
std::string_view autostart_title();
std::string_view autostart_hint();

}  // namespace plat
