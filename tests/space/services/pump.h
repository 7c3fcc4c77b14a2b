#pragma once
// The UI thread's end of a service run's events, for tests: the threads
// send into a queue, and the test applies what arrives to its store until
// what it waits for holds.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "space/services/notify.h"
#include "space/services/store.h"

struct ServiceEvents {
    struct Queue {
        std::mutex mutex;
        std::condition_variable arrived;
        std::deque<services::ServiceEvent> events;
    };
    static constexpr std::chrono::milliseconds kTick{20};
    std::shared_ptr<Queue> queue = std::make_shared<Queue>();

    services::ServiceNotifier notifier(const std::string& project) const {
        return {project, [queue = queue](services::ServiceEvent event) {
                    {
                        std::lock_guard lock(queue->mutex);
                        queue->events.push_back(std::move(event));
                    }
                    queue->arrived.notify_all();
                    return true;
                }};
    }

    // Applies events as they come until `done` holds; false when it did not
    // within `limit` (a guard against a hang, not a pause). `done` is asked
    // again at every event and every tick, for what no event reports (a
    // process that has gone).
    bool apply_until(services::ServicesStore& store, const std::function<bool()>& done,
                     std::chrono::seconds limit = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            std::unique_lock lock(queue->mutex);
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (!queue->arrived.wait_for(lock, kTick, [&] { return !queue->events.empty(); })) continue;
            services::ServiceEvent event = std::move(queue->events.front());
            queue->events.pop_front();
            lock.unlock();
            services::apply_service_event(store, event.id, event.run, event.event);
        }
        return true;
    }
};
