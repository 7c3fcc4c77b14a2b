/*
 * Keeps threads asleep between rounds; run_each gives one job to all of them and the calling
 * thread, then blocks until every one is done.
 */
#include "render/workers.h"

#include "plat/threadname.h"

namespace render {

BandWorkers::BandWorkers(std::size_t threads) {
    threads_.reserve(threads);
    // Index 0 is left for run_each's caller: three threads make indices 0 to 3.
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this, i] { work(i + 1); });
}

BandWorkers::~BandWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void BandWorkers::run_each(const std::function<void(std::size_t)>& job) {
    {
        std::lock_guard lock(mutex_);
        // Borrowed, not copied: the wait below keeps the caller's job alive while threads use it.
        each_ = &job;
        ++round_;
        running_ = threads_.size();
    }
    wake_.notify_all();
    job(0);
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return running_ == 0; });
    each_ = nullptr;
}

void BandWorkers::work(std::size_t index) {
    plat::name_this_thread("render-band");
    std::unique_lock lock(mutex_);
    std::uint64_t seen_round = 0;
    for (;;) {
        // Comparing rounds stops a thread from repeating a job or missing an early notify.
        wake_.wait(lock, [&] { return stopping_ || round_ != seen_round; });
        if (stopping_) return;
        seen_round = round_;
        const std::function<void(std::size_t)>& job = *each_;
        lock.unlock();
        job(index);
        lock.lock();
        if (--running_ == 0) finished_.notify_one();
    }
}

}  // namespace render
