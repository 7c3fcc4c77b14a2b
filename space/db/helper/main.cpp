// tessaloo-db: the database workspace's helper. Requests arrive as frames
// on standard input, answers leave as frames on standard output; it ends
// when its input ends.

#include <cstdio>
#include <cstdlib>

#include "plat/launch.h"
#include "plat/sockets.h"
#include "space/db/helper/service.h"

int main() {
    plat::start_sockets();
    const dbhelper::ServeEnd end = dbhelper::serve(
        [](char* buffer, std::size_t size) -> std::size_t {
            auto got = plat::read_std_input(buffer, size);
            return got ? *got : 0;
        },
        [](std::string_view bytes) { return plat::write_std(plat::StdStream::Output, bytes).has_value(); });
    // A thread still in a system call must not meet the program's own
    // clean-up (its libraries' globals going away under it).
    if (end.threads_left) {
        std::fflush(nullptr);
        std::_Exit(end.code);
    }
    return end.code;
}
