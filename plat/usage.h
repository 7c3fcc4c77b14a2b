#pragma once
// How much of the machine processes use: one process's start, CPU time and
// private memory; the whole machine's CPU time and physical memory. Times
// are in 100-nanosecond units, instants counted from 1601 as the system's
// file times are.

#include <cstdint>
#include <optional>

namespace plat {

struct ProcessUsage {
    std::uint64_t creation_time = 0;  // when the process started
    std::uint64_t cpu_time = 0;       // kernel plus user time it has used
    std::uint64_t memory = 0;         // bytes of memory of its own (0 when unknown)
    bool operator==(const ProcessUsage&) const = default;
};

// Nothing when the process cannot be looked into (it has ended, or it is
// someone else's and the system keeps it closed).
std::optional<ProcessUsage> process_usage(std::uint32_t id);

// Kernel time (idle included) plus user time of all processors together;
// 0 when the system does not say.
std::uint64_t system_cpu_time();

// The machine's physical memory in bytes; 0 when the system does not say.
std::uint64_t physical_memory();

}  // namespace plat
