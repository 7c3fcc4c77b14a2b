#pragma once
// Runs agent sessions against stand-in tools in tests: an event queue fed by
// the session's sink, and a pump that applies its events on the test thread
// (as the UI thread would) until a condition holds or a deadline passes.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <tuple>

#include "space/agents/session.h"
#include "space/agents/stream.h"

struct AgentEvents {
    // Shared with the sink: reader threads of a closed session may still
    // deliver after the test has moved on.
    struct Queue {
        std::mutex mutex;
        std::condition_variable arrived;
        std::deque<std::tuple<std::uint64_t, std::uint64_t, agents::AgentEvent>> events;
    };
    std::shared_ptr<Queue> shared = std::make_shared<Queue>();
    std::vector<agents::AgentEvent::Kind> applied;  // kinds of the events of the current generation, in order

    agents::SharedSink sink() {
        return std::make_shared<agents::AgentEventSink>(
            [queue = shared](std::uint64_t key, std::uint64_t generation, agents::AgentEvent event) {
                std::lock_guard lock(queue->mutex);
                queue->events.emplace_back(key, generation, std::move(event));
                queue->arrived.notify_all();
            });
    }

    // Applies events to `session` until `done()` holds; false when `limit` passes first.
    bool pump(agents::AgentSession& session, const std::function<bool()>& done,
              std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            std::unique_lock lock(shared->mutex);
            if (!shared->arrived.wait_until(lock, deadline, [&] { return !shared->events.empty(); })) return done();
            auto [key, generation, event] = std::move(shared->events.front());
            shared->events.pop_front();
            lock.unlock();
            if (key != session.key) continue;
            if (generation == session.generation) applied.push_back(event.kind);
            agents::apply_agent_event(session, generation, event);
        }
        return true;
    }
};
