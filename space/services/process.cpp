#include "space/services/process.h"

#include "plat/ports.h"

namespace services {

ServiceProcess::ServiceProcess(plat::Child child, plat::JobGuard job)
    : child_(std::move(child)), job_(std::move(job)) {}

ServiceProcess::~ServiceProcess() { job_.end_job(); }

bool ServiceProcess::has_job() const {
    std::lock_guard lock(mutex_);
    return job_.native() != 0;
}

void ServiceProcess::stop() {
    std::lock_guard lock(mutex_);
    // Ending the job ends the process too. The process itself is never
    // killed once the job has ended: on Linux it is the keeper, which is
    // still ending whatever of the tree left the job's group.
    if (job_.native() != 0) {
        job_.end_job();
        job_ended_ = true;
    } else if (!reaped_ && !job_ended_) {
        child_.terminate();
    }
}

bool ServiceProcess::has_ended() const {
    std::lock_guard lock(mutex_);
    return reaped_ || child_.has_ended();
}

void ServiceProcess::wait_ended() const {
    {
        std::lock_guard lock(mutex_);
        if (reaped_) return;
    }
    // Unlocked, as in wait_for_exit. A failed wait (the reader took the
    // exit code meanwhile) also means it has ended.
    (void)child_.wait_ended();
}

std::vector<std::uint16_t> ServiceProcess::listening_ports() const {
    std::uint32_t root = 0;
    {
        std::lock_guard lock(mutex_);
        if (reaped_ || job_ended_ || child_.has_ended()) return {};
        root = plat::process_id(child_);
    }
    // The tables are read unlocked, so that stop() never waits for them.
    if (root == 0) return {};
    return plat::listening_ports(plat::process_tree(root));
}

plat::PortHolder ServiceProcess::port_holder(std::uint16_t port) const {
    std::uint32_t root = 0;
    {
        std::lock_guard lock(mutex_);
        if (reaped_ || job_ended_ || child_.has_ended()) return plat::PortHolder::another;
        root = plat::process_id(child_);
    }
    if (root == 0) return plat::PortHolder::unknown;
    return plat::port_holder(port, plat::process_tree(root));
}

std::int32_t ServiceProcess::wait_for_exit() {
    // The wait runs unlocked so that stop() never waits for it; the exit
    // code is taken under the lock, after which stop() leaves the id alone.
    if (!child_.wait_ended()) return -1;
    std::lock_guard lock(mutex_);
    auto code = child_.wait();
    reaped_ = true;
    return code ? *code : -1;
}

}  // namespace services
