/*
 * Runs a move-only callable on its own thread, which nothing joins.
 */
#include "plat/detached.h"

#include <thread>

namespace plat {

void start_detached_work(std::move_only_function<void()> work) { std::thread(std::move(work)).detach(); }

}  // namespace plat
