#pragma once
// Applying a chunk of a pane's output to its Terminal. Chunks may be cut
// anywhere; the parser's state travels in the Terminal. Answers to the
// program collect in `reply`, which the owner writes to the pane's input
// after each call.

#include <cstdint>
#include <string_view>

#include "term/terminal.h"

namespace term {

void vt_parse(Terminal& t, std::string_view bytes);

// A C0 control byte (BEL, BS, HT, LF, VT, FF, CR, SO, SI); the others are
// ignored.
void execute_control(Terminal& t, std::uint8_t byte);

// ESC c: a fresh terminal of the same size that keeps the scrollback and the
// shell's folder.
void full_reset(Terminal& t);

}  // namespace term
