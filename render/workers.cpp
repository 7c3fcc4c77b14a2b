#include "render/workers.h"

namespace render {

BandWorkers::BandWorkers(std::size_t threads) {
    threads_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

BandWorkers::~BandWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void BandWorkers::run(std::vector<std::function<void()>> jobs, const std::function<void()>& own) {
    {
        std::lock_guard lock(mutex_);
        jobs_ = std::move(jobs);
        next_ = 0;
        running_ = jobs_.size();
    }
    wake_.notify_all();
    own();
    std::unique_lock lock(mutex_);
    while (next_ < jobs_.size()) {
        std::function<void()>& job = jobs_[next_++];
        lock.unlock();
        job();
        lock.lock();
        --running_;
    }
    finished_.wait(lock, [this] { return running_ == 0; });
    jobs_.clear();
}

void BandWorkers::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || next_ < jobs_.size(); });
        if (stopping_) return;
        std::function<void()>& job = jobs_[next_++];
        lock.unlock();
        job();
        lock.lock();
        if (--running_ == 0) finished_.notify_one();
    }
}

}  // namespace render
