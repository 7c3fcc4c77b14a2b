#pragma once
// The name of the thread a piece of work runs on, as a profile shows it.

#include <pthread.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

// `start` is given work to run on its thread and says whether it started
// it; the name that thread carries, once the work has run, or "" when
// nothing started.
inline std::string name_of_thread_started_by(const std::function<bool(std::function<void()>)>& start) {
    std::mutex mutex;
    std::condition_variable done;
    std::string name;
    const bool started = start([&] {
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        std::lock_guard lock(mutex);
        name = buffer;
        done.notify_all();
    });
    if (!started) return "";
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return !name.empty(); });
    return name;
}
