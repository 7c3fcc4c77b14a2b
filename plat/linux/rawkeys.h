#pragma once
// Characters of key presses read straight from the X server, for keys that
// lie outside the key map: typing tools and input helpers bind a spare key
// code to the character for the length of one press and take it back at
// once. The windowing library knows no such key code and, by the time it
// looks, the binding is gone. A reader on a connection of its own looks the
// key up the moment the press arrives.

#include <cstdint>
#include <optional>
#include <string>

namespace plat::rawkeys {

// Starts reading the key presses of the X window `xid`; once per process.
// Does nothing when no X display can be opened.
void start(unsigned long xid);
void stop();

// The character of the press at X time `time` with key code `keycode`,
// waiting briefly for the reader to see it; none when it had none.
std::optional<std::string> text_of(unsigned long time, unsigned keycode);

// The text of a key symbol: Latin-1 and Unicode symbols, and the euro sign.
std::string keysym_text(unsigned long keysym);

}  // namespace plat::rawkeys
