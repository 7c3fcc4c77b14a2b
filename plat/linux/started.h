#pragma once
// A count of the children this program has started: the process family is
// read again in whole when it may have changed (see processes.cpp).

#include <cstdint>

namespace plat::started {

// Called once a child is started (or its start was tried), after the
// system's call has returned.
void count_child();
std::uint64_t children();

}  // namespace plat::started
