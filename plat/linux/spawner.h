#pragma once
// The one thread that forks the children which get a parent-death signal.
// Linux sends that signal when the thread that forked the child ends, not
// when the program does, so a child forked by a short-lived worker would die
// with the worker. Forked here, on a thread that lives as long as the
// program, such children die with the program.

#include <functional>

namespace plat::spawner {

// Runs `fork_child` on the spawner thread (started on the first call) and
// returns once it has returned. It must not wait for anything the caller
// holds. A copy of the program made by fork gets a spawner of its own.
void run(const std::function<void()>& fork_child);

}  // namespace plat::spawner
