/*
 * Ties a pane's program to the threads that serve it. Starting passes the output handle and the
 * process to a reader and a waiter, which send events carrying the pane's id; closing lets go of
 * the handles the pane record keeps.
 */
#include "app/panes/paneproc.h"

#include "term/panethreads.h"

namespace app {

void close_pane_program(PaneProgramHandles& handles) {
    handles.input.close();
    handles.output = term::PaneOutputHold{};
    term::start_close_pane_console(std::move(handles.console));
}

std::expected<PaneProgramHandles, std::string> start_pane_program(const PaneLaunchInputs& inputs,
                                                                  const WakeHandle& wake) {
    auto launch = pane_launch(inputs);
    // A launch error is passed on as it is, without the prefix.
    if (!launch) return std::unexpected(launch.error());
    auto opened = plat::open_pseudo_console(*launch);
    if (!opened) return std::unexpected("could not start " + launch->program + ": " + opened.error());

    std::uint64_t pane = inputs.terminal_id;
    // Shared by the reader thread and the returned hold, so it lives until both let go.
    auto buffer = std::make_shared<term::PaneOutputBuffer>();
    term::start_pane_output_reader(std::move(opened->output), buffer,
                                   [wake, pane] { return !wake_app(wake, PaneOutput{pane, {}}); });
    term::start_pane_exit_waiter(std::move(opened->process), [wake, pane](int code) { wake_app(wake, PaneExited{pane, code}); });
    return PaneProgramHandles{std::move(opened->console), std::move(opened->input), launch->program,
                              term::PaneOutputHold(std::move(buffer))};
}

}  // namespace app
