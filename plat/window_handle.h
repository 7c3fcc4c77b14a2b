#pragma once
// An opaque reference to one of the program's windows. Zero is no window.

#include <cstdint>

namespace plat {

struct WindowHandle {
    std::uint64_t value = 0;

    explicit operator bool() const { return value != 0; }
    bool operator==(const WindowHandle&) const = default;
};

}  // namespace plat
