#include "plat/events.h"
#include "plat/dispatch.h"

#include <deque>
#include <optional>

namespace plat {

namespace {

// The per-UI-thread dispatch slot. The busy flag guards against re-entry on
// this one thread; it is not a lock.
struct Dispatch {
    AppHandler handler;  // empty when none is installed
    bool busy = false;
    bool quit = false;
    std::deque<WindowEvent> pending;
};

Dispatch& dispatch() {
    thread_local Dispatch state;
    return state;
}

// Offers one event; returns its answer, or nothing when it was queued.
std::optional<LoopControl> offer(WindowEvent& event) {
    Dispatch& d = dispatch();
    if (d.busy) {
        d.pending.push_back(std::move(event));
        return std::nullopt;
    }
    if (!d.handler) return LoopControl::wait();
    d.busy = true;
    LoopControl answer = d.handler(event);
    d.busy = false;
    if (answer.kind == LoopControl::Kind::Exit) d.quit = true;
    return answer;
}

}  // namespace

LoopControl handle_window_event(WindowEvent event) {
    std::optional<LoopControl> first = offer(event);
    if (!first) return LoopControl::wait();
    LoopControl result = *first;
    Dispatch& d = dispatch();
    while (!d.pending.empty()) {
        WindowEvent next = std::move(d.pending.front());
        d.pending.pop_front();
        if (std::optional<LoopControl> answer = offer(next)) result = *answer;
    }
    return result;
}

bool loop_quit_requested() { return dispatch().quit; }

std::uint32_t wait_timeout_ms(std::chrono::steady_clock::time_point deadline,
                              std::chrono::steady_clock::time_point now) {
    constexpr std::uint64_t longest = 4'294'967'294ULL;  // one less than "forever"
    if (deadline <= now) return 0;
    auto remaining = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now).count();
    std::uint64_t ms = static_cast<std::uint64_t>(remaining) / 1'000'000ULL;
    return static_cast<std::uint32_t>(ms > longest ? longest : ms);
}

// Used by each system's run_event_loop.
void install_app_handler(AppHandler handler) {
    Dispatch& d = dispatch();
    d.handler = nullptr;  // the old one (and what it owns) goes first
    d.handler = std::move(handler);
    d.quit = false;
}

void drop_app_handler() {
    Dispatch& d = dispatch();
    AppHandler old = std::move(d.handler);
    d.handler = nullptr;
    d.pending.clear();
}

}  // namespace plat
