#include "term/panethreads.h"

#include <thread>
#include <vector>

namespace term {

void start_pane_output_reader(plat::PaneOutput output, PaneOutputSink send) {
    std::thread([output = std::move(output), send = std::move(send)]() mutable {
        std::vector<char> buffer(kPaneReadSize);
        for (;;) {
            std::size_t n = output.read(buffer.data(), buffer.size());
            if (n == 0) break;
            if (!send(std::string(buffer.data(), n))) break;
        }
        output.close();
    }).detach();
}

void start_pane_exit_waiter(plat::PaneProgram process, std::function<void()> exited) {
    std::thread([process = std::move(process), exited = std::move(exited)]() mutable {
        process.wait();
        exited();
    }).detach();
}

void start_close_pane_console(plat::PaneConsole console) {
    std::thread([console = std::move(console)]() mutable { console.close(); }).detach();
}

}  // namespace term
