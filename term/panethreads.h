#pragma once
// The threads that follow a pane's program: one turns its output into
// chunks for the UI thread, one reports its end, and a short one closes its
// pseudo-console off the UI thread. None is joined; each owns the handle it
// was given and closes it when done.

#include <cstddef>
#include <functional>
#include <string>

#include "plat/pty.h"

namespace term {

// The most output handed over in one chunk.
constexpr std::size_t kPaneReadSize = 8192;

// Receives one chunk (1 to kPaneReadSize bytes, in the order read); false
// when the receiving side has gone and the reader should stop.
using PaneOutputSink = std::function<bool(std::string bytes)>;

// Reads until the program's output ends, a read fails, or `send` says stop.
void start_pane_output_reader(plat::PaneOutput output, PaneOutputSink send);

// Waits for the program to end, then calls `exited` once.
void start_pane_exit_waiter(plat::PaneProgram process, std::function<void()> exited);

// Closes the console on a thread of its own (closing may wait for the
// program's processes to go).
void start_close_pane_console(plat::PaneConsole console);

}  // namespace term
