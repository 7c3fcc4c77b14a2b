#pragma once
// Gives the calling thread a name that debuggers and process viewers show.

#include <string_view>

namespace plat {

// Linux keeps the first 15 bytes of a name; a name the system refuses is
// left unset (the thread runs on unnamed).
void name_this_thread(std::string_view name);

}  // namespace plat
