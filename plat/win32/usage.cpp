#include "plat/usage.h"

#include <windows.h>
#include <psapi.h>

namespace plat {

namespace {

std::uint64_t joined(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The extended memory counters (96 bytes on 64-bit Windows), whose private
// working set older headers do not declare.
struct MemoryCounters2 {
    DWORD cb;
    DWORD PageFaultCount;
    SIZE_T PeakWorkingSetSize;
    SIZE_T WorkingSetSize;
    SIZE_T QuotaPeakPagedPoolUsage;
    SIZE_T QuotaPagedPoolUsage;
    SIZE_T QuotaPeakNonPagedPoolUsage;
    SIZE_T QuotaNonPagedPoolUsage;
    SIZE_T PagefileUsage;
    SIZE_T PeakPagefileUsage;
    SIZE_T PrivateUsage;
    SIZE_T PrivateWorkingSetSize;
    ULONG64 SharedCommitUsage;
};
static_assert(sizeof(MemoryCounters2) == 96, "the system knows the record by its size");

// The private working set where the system reports it, else the working
// set, else the committed size: some systems (wine among them) report a
// private working set of 0 for a process that plainly uses memory.
std::uint64_t memory_of(HANDLE process) {
    MemoryCounters2 extended{};
    extended.cb = sizeof extended;
    if (K32GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&extended), sizeof extended)) {
        if (extended.PrivateWorkingSetSize > 0) return extended.PrivateWorkingSetSize;
        if (extended.WorkingSetSize > 0) return extended.WorkingSetSize;
        return extended.PrivateUsage;
    }
    PROCESS_MEMORY_COUNTERS basic{};
    basic.cb = sizeof basic;
    if (K32GetProcessMemoryInfo(process, &basic, sizeof basic)) return basic.WorkingSetSize;
    return 0;
}

}  // namespace

std::optional<ProcessUsage> process_usage(std::uint32_t id) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, id);
    if (!process) process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!process) return std::nullopt;
    FILETIME creation{}, ended{}, kernel{}, user{};
    std::optional<ProcessUsage> usage;
    if (GetProcessTimes(process, &creation, &ended, &kernel, &user))
        usage = ProcessUsage{joined(creation), joined(kernel) + joined(user), memory_of(process)};
    CloseHandle(process);
    return usage;
}

std::uint64_t system_cpu_time() {
    FILETIME idle{}, kernel{}, user{};
    if (!GetSystemTimes(&idle, &kernel, &user)) return 0;
    return joined(kernel) + joined(user);
}

std::uint64_t physical_memory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return 0;
    return status.ullTotalPhys;
}

}  // namespace plat
