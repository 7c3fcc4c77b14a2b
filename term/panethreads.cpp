#include "term/panethreads.h"

#include <vector>

#include "plat/detached.h"
#include "plat/threadname.h"

namespace term {

void start_pane_output_reader(plat::PaneOutput output, std::shared_ptr<PaneOutputBuffer> buffer,
                              PaneOutputWake wake) {
    plat::start_detached([output = std::move(output), buffer = std::move(buffer), wake = std::move(wake)]() mutable {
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
    });
}

void start_pane_exit_waiter(plat::PaneProgram process, std::function<void(int)> exited) {
    plat::start_detached([process = std::move(process), exited = std::move(exited)]() mutable {
        plat::name_this_thread("pane-wait");
        const int code = process.wait();
        exited(code);
    });
}

void start_close_pane_console(plat::PaneConsole console) {
    plat::start_detached([console = std::move(console)]() mutable { console.close(); });
}

}  // namespace term
