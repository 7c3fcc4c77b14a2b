#pragma once
// Whether a host on the internet can be reached: its name resolved and a TCP
// connection made, nothing sent. Blocks; callers run it off the UI thread.

#include <chrono>
#include <cstdint>
#include <string>

namespace plat {

// Resolves `host` and tries each of its addresses in turn, each for at most
// `timeout`; the first connection made is closed at once and the answer is
// true. False when the name does not resolve or no address connects.
bool can_connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout);

}  // namespace plat
