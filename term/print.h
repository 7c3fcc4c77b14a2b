#pragma once
// Printing characters at the cursor: automatic wrapping, insert mode, the
// pen's attributes, and grapheme clusters (combining marks, emoji joined by
// zero-width joiners, skin-tone modifiers, flag pairs) that join the cell
// printed just before.

#include <cstdint>
#include <string_view>

#include "term/terminal.h"

namespace term {

// Prints one Unicode scalar value received from the pane.
void print_char(Terminal& t, std::uint32_t code);
// Prints a run of printable ASCII, as print_char of each byte.
void print_ascii(Terminal& t, std::string_view run);
// Writes one code (a character or a cluster code) of width 1 or 2 at the cursor.
void put_char(Terminal& t, std::uint32_t code, int width);

}  // namespace term
