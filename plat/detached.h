#pragma once
// Threads that nobody waits for: started, then left to end on their own.

#include <functional>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <utility>

namespace plat {

// Runs `work` on a thread of its own that ends when `work` returns. Throws
// std::system_error when the system starts no thread, as std::thread does.
// On Windows this is a thread of the system's own: the thread library's
// detached threads, started and ended many at a time, can begin with their
// work lost.
void start_detached_work(std::move_only_function<void()> work);

// As std::thread(function, arguments...).detach(): the arguments are moved
// into the thread and the function is called with them there.
template <class Function, class... Arguments>
void start_detached(Function&& function, Arguments&&... arguments) {
    start_detached_work([function = std::decay_t<Function>(std::forward<Function>(function)),
                         arguments = std::tuple<std::decay_t<Arguments>...>(std::forward<Arguments>(arguments)...)]() mutable {
        std::apply([&function](auto&... held) { std::invoke(std::move(function), std::move(held)...); }, arguments);
    });
}

}  // namespace plat
