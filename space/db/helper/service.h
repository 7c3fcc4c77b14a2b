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

// Returns the program's exit code.
int serve(const ReadInput& read, const WriteOutput& write);

}  // namespace dbhelper
