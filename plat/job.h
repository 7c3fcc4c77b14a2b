#pragma once
// A job: a group of processes that end together. Dropping the guard ends
// every process still in the job.

#include <cstdint>

namespace plat {

class JobGuard {
public:
    // Takes over a job: on Windows a job object handle, on Linux the id of a
    // process group. Zero is no job.
    explicit JobGuard(std::intptr_t job = 0) : job_(job) {}
    JobGuard(JobGuard&& other) noexcept : job_(other.release()) {}
    JobGuard& operator=(JobGuard&& other) noexcept {
        if (this != &other) {
            end_job();
            job_ = other.release();
        }
        return *this;
    }
    JobGuard(const JobGuard&) = delete;
    JobGuard& operator=(const JobGuard&) = delete;
    ~JobGuard() { end_job(); }

    std::intptr_t native() const { return job_; }
    std::intptr_t release() {
        std::intptr_t job = job_;
        job_ = 0;
        return job;
    }
    // Ends every process of the job and lets it go; safe to call twice.
    void end_job();

private:
    std::intptr_t job_ = 0;
};

}  // namespace plat
