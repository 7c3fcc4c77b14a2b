#pragma once
// The thread that reads the resource samples, each once it falls due. One
// thread kept for them costs the machine less than one started for every
// sample, and the window is not woken to ask for a sample, only by its
// arrival.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "space/services/monitor.h"

namespace services {

class SampleWorker {
public:
    SampleWorker() = default;
    SampleWorker(const SampleWorker&) = delete;
    SampleWorker& operator=(const SampleWorker&) = delete;
    ~SampleWorker();

    // Runs `job` on the worker's thread once `at` has come, in place of a
    // job still waiting; false when the thread could not be started.
    bool run_at(MonitorClock::time_point at, std::function<void()> job);

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::pair<MonitorClock::time_point, std::function<void()>>> waiting_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace services
