#pragma once
// Pointer events for programs that asked for them (mouse tracking modes),
// and the display hold of synchronized output.

#include <cstdint>
#include <optional>
#include <string>

#include "term/terminal.h"

namespace term {

// A mouse event: the low 8 bits are the kind, the high 8 bits the button
// (0 left, 1 middle, 2 right).
namespace mouse_event {
inline constexpr std::uint8_t move = 0;       // no button held
inline constexpr std::uint8_t drag = 1;       // a button held
inline constexpr std::uint8_t press = 2;
inline constexpr std::uint8_t release = 3;
inline constexpr std::uint8_t wheel_up = 5;
inline constexpr std::uint8_t wheel_down = 6;

inline constexpr std::uint16_t make(std::uint8_t kind, std::uint8_t button) {
    return static_cast<std::uint16_t>(kind | button << 8);
}
}  // namespace mouse_event

// Modifier bits as the report encodes them.
namespace mouse_modifier {
inline constexpr std::uint8_t alt = 8;
inline constexpr std::uint8_t ctrl = 16;
}  // namespace mouse_modifier

// The bytes to write to the pane's input for an event at a 0-based cell,
// or nothing when the program did not ask for such events or the position
// cannot be encoded.
std::optional<std::string> mouse_report(const Terminal& t, std::uint16_t event, int col, int row,
                                        std::uint8_t modifiers);

// Whether the pane should not be drawn yet: the program is redrawing under
// synchronized output, for at most a short while.
bool output_held(const Terminal& t, Clock::time_point now);
bool output_held(const Terminal& t);

}  // namespace term
