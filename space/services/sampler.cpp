/*
 * Keeps one slot for a waiting job and one thread, started by the first run_at, that sleeps until
 * the job is due or something changes. The mutex guards the slot and the stop flag.
 */
#include "space/services/sampler.h"

#include <system_error>

#include "plat/threadname.h"

namespace services {

// A job still waiting is dropped, but one already running is finished first, as the join waits for
// it.
SampleWorker::~SampleWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool SampleWorker::run_at(MonitorClock::time_point at, std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        waiting_.emplace(at, std::move(job));
    }
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { loop(); });
        } catch (const std::system_error&) {
            std::lock_guard lock(mutex_);
            waiting_.reset();
            return false;
        }
    }
    changed_.notify_all();
    return true;
}

void SampleWorker::loop() {
    plat::name_this_thread("sample");
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!waiting_) {
            changed_.wait(lock);
            continue;
        }
        // A newer job may take the place of the one waited for, or come sooner.
        const MonitorClock::time_point due = waiting_->first;
        if (MonitorClock::now() < due) {
            changed_.wait_until(lock, due);
            continue;
        }
        std::function<void()> job = std::move(waiting_->second);
        waiting_.reset();
        // The job runs unlocked, so run_at can hand over the next one meanwhile.
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace services
