#pragma once
// Starting a pane's program and the two threads that follow it: its output
// and its end reach the UI thread as App events.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "app/panes/panelaunch.h"
#include "app/events.h"
#include "plat/pty.h"
#include "term/outbuf.h"

namespace app {

// What the pane record keeps of its program: the console, the input and
// the buffer its output waits in. The output handle and the process belong
// to the pane's threads.
struct PaneProgramHandles {
    plat::PaneConsole console;
    plat::PaneInput input;
    std::string program;  // as started, for messages
    term::PaneOutputHold output;
};

// Starts the program of `inputs` in an 80 x 24 pseudo-console, then the
// output reader (one PaneOutput event, without bytes, each time the output
// buffer begins to hold bytes) and the exit waiter (one PaneExited).
// The error reads "could not start PROGRAM: REASON"; no thread is started then.
// Lets go of a pane's program: its input is closed, its output reader is
// released (a reader waiting for room in a full buffer would hold the
// console's close up), and the console is closed on a thread of its own,
// since closing it can wait for the program's processes to end.
void close_pane_program(PaneProgramHandles& handles);

std::expected<PaneProgramHandles, std::string> start_pane_program(const PaneLaunchInputs& inputs,
                                                                  const WakeHandle& wake);

}  // namespace app
