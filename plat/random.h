#pragma once
// Random bytes from the system's cryptographic source, for secrets such as
// the tokens handed to programs the workspace starts.

#include <cstdint>
#include <span>

namespace plat {

// Fills all of `out`; false when the system gave no random bytes.
bool fill_random(std::span<std::uint8_t> out);

}  // namespace plat
