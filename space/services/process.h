#pragma once
// A launched service process, shared by its owner, which may end it at any
// time, and its last output reader, which waits for it to end.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "plat/job.h"
#include "plat/launch.h"
#include "plat/ports.h"

namespace services {

class ServiceProcess {
public:
    ServiceProcess(plat::Child child, plat::JobGuard job);
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;
    ~ServiceProcess();  // ends the job, so nothing of the tree outlives both owners

    // Whether the process runs in a job that ends its whole tree.
    bool has_job() const;
    // Ends the job (the whole tree) and the process itself; returns at once.
    // Safe from any thread, and after the process has ended.
    void stop();
    // Blocks until the process ends; its exit code, -1 when it could not be
    // read. For one caller: the output reader that finished last.
    std::int32_t wait_for_exit();
    // Whether the process has ended; never blocks, takes no exit code.
    bool has_ended() const;
    // Blocks until the process has ended, without taking its exit code, so
    // any number of threads may wait beside the output reader.
    void wait_ended() const;
    // The TCP ports the process and everything it started listen on; empty
    // once it has ended.
    std::vector<std::uint16_t> listening_ports() const;
    // Whether the listeners on `port` are the tree's own, another process's
    // (all the more so once the process has ended), or cannot be told.
    plat::PortHolder port_holder(std::uint16_t port) const;

private:
    mutable std::mutex mutex_;
    plat::Child child_;
    plat::JobGuard job_;
    bool reaped_ = false;  // the exit code was taken: the process id may name another process now
    bool job_ended_ = false;
};

using ServiceProcessHandle = std::shared_ptr<ServiceProcess>;

}  // namespace services
