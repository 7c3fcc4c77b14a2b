#include "ui/bgsave.h"

#include <atomic>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "core/file.h"

namespace quorl {
namespace {

// Process-wide: the generation counter, the lock every save holds while it
// checks and writes, the latest generation per path, and the count of
// saves not yet finished.
std::atomic<std::uint64_t> save_generation{0};
std::mutex save_lock;

struct Latest {
    std::mutex mutex;
    std::unordered_map<std::string, std::uint64_t> by_path;
    std::condition_variable finished;
    std::uint64_t pending = 0;
};

Latest& latest() {
    static Latest l;
    return l;
}

void finish_one() {
    Latest& l = latest();
    std::lock_guard lock(l.mutex);
    if (--l.pending == 0) l.finished.notify_all();
}

} // namespace

std::uint64_t request_save(std::string path, std::string data) {
    Latest& l = latest();
    SaveJob job{std::move(path), std::move(data), 0};
    {
        std::lock_guard lock(l.mutex);
        job.generation = ++save_generation;
        l.by_path[job.path] = job.generation;
        ++l.pending;
    }
    std::uint64_t generation = job.generation;
    // Shared so that the job is still here when no thread could take it.
    auto shared = std::make_shared<SaveJob>(std::move(job));
    const auto run = [](const std::shared_ptr<SaveJob>& j) {
        run_save_job(std::move(*j));
        finish_one();
    };
    try {
        std::thread(run, shared).detach();
    } catch (const std::system_error&) {
        run(shared);
    }
    return generation;
}

void run_save_job(SaveJob job) {
    {
        std::lock_guard write_lock(save_lock);
        Latest& l = latest();
        bool newest = false;
        {
            std::lock_guard lock(l.mutex);
            auto it = l.by_path.find(job.path);
            newest = it != l.by_path.end() && it->second == job.generation;
        }
        if (newest) {
            (void)core::write_file_atomic(job.path, job.data); // the old file stays on failure
            std::lock_guard lock(l.mutex);
            auto it = l.by_path.find(job.path);
            if (it != l.by_path.end() && it->second == job.generation) l.by_path.erase(it);
        }
    }
}

void wait_for_saves() {
    Latest& l = latest();
    std::unique_lock lock(l.mutex);
    l.finished.wait(lock, [&] { return l.pending == 0; });
}

} // namespace quorl
