#pragma once
// A small fixed team of band threads that a software renderer keeps for its
// whole life, so a frame does not pay for starting threads. `run_each`
// returns once every thread has done its share.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace render {

class BandWorkers {
public:
    explicit BandWorkers(std::size_t threads);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    std::size_t size() const { return threads_.size(); }

    // job(0) on the calling thread and job(i) on the i-th worker, each
    // thread the same share every time: work on the same rows frame after
    // frame finds them in that thread's cache.
    void run_each(const std::function<void(std::size_t)>& job);

private:
    void work(std::size_t index);

    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::size_t running_ = 0;  // shares not yet finished
    const std::function<void(std::size_t)>* each_ = nullptr;  // of `run_each`
    std::uint64_t round_ = 0;  // counts `run_each` calls
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace render
