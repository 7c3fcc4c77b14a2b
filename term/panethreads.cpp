#include "term/panethreads.h"

#include <thread>
#include <vector>

#include "plat/threadname.h"

namespace term {

void start_pane_output_reader(plat::PaneOutput output, std::shared_ptr<PaneOutputBuffer> buffer,
                              PaneOutputWake wake) {
    std::thread([output = std::move(output), buffer = std::move(buffer), wake = std::move(wake)]() mutable {
        plat::name_this_thread("pane-read");
        std::vector<char> read(kPaneReadSize);
        for (;;) {
            const std::size_t n = output.read(read.data(), read.size());
            if (n == 0) break;
            const PaneOutputBuffer::Appended appended = buffer->append({read.data(), n});
            if (appended == PaneOutputBuffer::Appended::Closed) break;
            if (appended == PaneOutputBuffer::Appended::Woke && !wake()) break;
            if (!buffer->wait_for_room()) break;
        }
        output.close();
    }).detach();
}

void start_pane_exit_waiter(plat::PaneProgram process, std::function<void(int)> exited) {
    std::thread([process = std::move(process), exited = std::move(exited)]() mutable {
        plat::name_this_thread("pane-wait");
        const int code = process.wait();
        exited(code);
    }).detach();
}

void start_close_pane_console(plat::PaneConsole console) {
    std::thread([console = std::move(console)]() mutable { console.close(); }).detach();
}

}  // namespace term
