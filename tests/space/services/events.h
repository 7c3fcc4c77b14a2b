#pragma once
// Collects what a run's threads send, from any thread, and lets a test wait
// for an event (a generous limit only turns a hang into a failure).

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "space/services/notify.h"

struct EventLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<services::ServiceEvent> events;

    services::ServiceNotifier notifier(std::string project = "/project") {
        return {std::move(project), [this](services::ServiceEvent event) {
                    {
                        std::lock_guard lock(mutex);
                        events.push_back(std::move(event));
                    }
                    changed.notify_all();
                    return true;
                }};
    }
    // Waits until `done` holds for the events; false when it never does.
    bool wait_for(const std::function<bool(const std::vector<services::ServiceEvent>&)>& done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return done(events); });
    }
    bool wait_for_end() {
        return wait_for([](const auto& events) {
            for (const auto& event : events)
                if (std::holds_alternative<services::OutputEnded>(event.event)) return true;
            return false;
        });
    }
    std::vector<services::ServiceEvent> snapshot() {
        std::lock_guard lock(mutex);
        return events;
    }
};

inline std::vector<std::string> line_texts(const std::vector<services::ServiceEvent>& events) {
    std::vector<std::string> texts;
    for (const auto& event : events)
        if (auto* line = std::get_if<services::OutputLine>(&event.event)) texts.push_back(line->text);
    return texts;
}
