#include "plat/linux/started.h"

#include <atomic>

namespace plat::started {

namespace {
std::atomic<std::uint64_t> started{0};
}

void count_child() { started.fetch_add(1, std::memory_order_release); }

std::uint64_t children() { return started.load(std::memory_order_acquire); }

}  // namespace plat::started
