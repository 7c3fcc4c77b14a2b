#pragma once
// The helper's main loop: request frames in, answer frames out. Each Open
// starts a thread of its own for that connection, which runs its requests
// in order; a CancelQuery reaches the running one over a second server
// connection. When the input ends, every connection ends and so does this.

#include <cstddef>
#include <functional>
#include <string_view>

namespace dbhelper {

using ReadInput = std::function<std::size_t(char* buffer, std::size_t size)>;  // 0: the input ended
using WriteOutput = std::function<bool(std::string_view bytes)>;

struct ServeEnd {
    int code = 0;  // the program's exit code
    // A thread still waits on the system (a name lookup, a connect): the
    // program ends without waiting for it.
    bool threads_left = false;
};

// Returns once the input has ended, within about half a second whatever the
// connections wait on.
ServeEnd serve(const ReadInput& read, const WriteOutput& write);

}  // namespace dbhelper
