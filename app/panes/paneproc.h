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
std::expected<PaneProgramHandles, std::string> start_pane_program(const PaneLaunchInputs& inputs,
                                                                  const WakeHandle& wake);

}  // namespace app
