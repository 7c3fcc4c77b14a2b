#pragma once
// Fast answers to the width questions printing asks for every character.
// The widths themselves come from core::char_width and core::cell_width; this
// only remembers them: a lookup for the first two planes of Unicode, filled
// once from core::char_width, and per-thread memos of cluster widths and
// joins.

#include <cstdint>

namespace term {

// core::char_width of `code`.
std::uint8_t char_width_fast(std::uint32_t code);

// core::cell_width of a cell's code (a character or a cluster code).
std::uint8_t cell_width_fast(std::uint32_t code);

// core::extend_cluster(code, next), remembered per thread. Cluster codes
// never change meaning (the table only grows), so a remembered answer stays
// right.
std::uint32_t extend_cluster_fast(std::uint32_t code, std::uint32_t next);

}  // namespace term
