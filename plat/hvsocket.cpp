#include "plat/hvsocket.h"

#include <algorithm>

namespace plat {

namespace {

// The longest connect limit the system takes, in milliseconds.
constexpr std::int64_t kLongestConnectMs = 300'000;

}  // namespace

std::uint32_t hyperv_connect_timeout_ms(std::chrono::nanoseconds timeout) {
    const std::int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(ms, 1, kLongestConnectMs));
}

}  // namespace plat
