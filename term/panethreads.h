#pragma once
// The threads that follow a pane's program: one moves its output into the
// pane's output buffer for the UI thread, one reports its end, and a short
// one closes its pseudo-console off the UI thread. None is joined; each owns
// the handle it was given and closes it when done.

#include <cstddef>
#include <functional>
#include <memory>

#include "plat/pty.h"
#include "term/outbuf.h"

namespace term {

// The most bytes asked of the pseudo-console in one read.
constexpr std::size_t kPaneReadSize = 8192;

// Wakes the UI thread because the pane's buffer has just begun to hold
// bytes; false when the receiving side has gone and the reader should stop.
using PaneOutputWake = std::function<bool()>;

// Reads until the program's output ends, a read fails, the buffer is closed
// or `wake` says stop; waits whenever the buffer is full.
void start_pane_output_reader(plat::PaneOutput output, std::shared_ptr<PaneOutputBuffer> buffer,
                              PaneOutputWake wake);

// Waits for the program to end, then calls `exited` once with its exit code.
void start_pane_exit_waiter(plat::PaneProgram process, std::function<void(int)> exited);

// Closes the console on a thread of its own (closing may wait for the
// program's processes to go).
void start_close_pane_console(plat::PaneConsole console);

}  // namespace term
