#pragma once
// Pane output recording: while TESSALOO_RECORD names a folder, each pane's raw
// output (and a marker at each resize of its grid) is appended to
// "pane-<id>.out" in that folder. For reproducing what a program printed.

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

// Appends the bytes to the pane's recording; every failure (variable unset,
// folder missing, file not writable) is ignored.
void record_pane_output(std::uint64_t pane, std::string_view bytes);

// The application program command written at a resize: ESC "_tessaloo-resize;"
// columns ";" rows ESC "\".
std::string resize_marker(std::uint32_t columns, std::uint32_t rows);

}  // namespace app
