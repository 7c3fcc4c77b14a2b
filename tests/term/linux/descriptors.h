#pragma once
// The descriptors a thousand local callers need, on Linux: the soft limit
// raised where the hard one allows, and a count of those held.

#include <sys/resource.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <system_error>

namespace relay_load {

// Raises the soft limit of open descriptors to `wanted` where the hard limit
// allows; false when it stays below.
inline bool allow_descriptors(rlim_t wanted) {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return false;
    if (files.rlim_cur >= wanted) return true;
    files.rlim_cur = std::min(files.rlim_max, wanted);
    return ::setrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur >= wanted;
}

// Descriptors this process holds now: the callers' ends and the relay's.
inline std::size_t open_descriptors() {
    std::error_code error;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error))
        ++count;
    return count;
}

}  // namespace relay_load
