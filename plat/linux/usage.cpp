#include "plat/usage.h"

#include <sys/sysinfo.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string_view>

#include "plat/linux/procfs.h"

namespace plat {

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t kEpochFrom1601 = 11644473600ull;
constexpr std::uint64_t kHundredNsPerSecond = 10'000'000ull;

std::uint64_t number(std::string_view text) {
    std::uint64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::uint64_t clock_ticks_per_second() {
    static const std::uint64_t ticks = [] {
        const long value = ::sysconf(_SC_CLK_TCK);
        return value > 0 ? static_cast<std::uint64_t>(value) : 100u;
    }();
    return ticks;
}

std::uint64_t ticks_to_hundred_ns(std::uint64_t ticks) {
    const std::uint64_t per_second = clock_ticks_per_second();
    return ticks / per_second * kHundredNsPerSecond + ticks % per_second * kHundredNsPerSecond / per_second;
}

// The line of /proc/stat that begins with `key` and a space, without them.
std::optional<std::string_view> stat_line(std::string_view stat, std::string_view key) {
    std::size_t at = 0;
    while (at < stat.size()) {
        const auto end = stat.find('\n', at);
        std::string_view line = stat.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ' ')
            return line.substr(key.size() + 1);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string> machine_stat() { return procfs::read_path("/proc/stat"); }

// When the machine started, in seconds since 1970; read once.
std::uint64_t boot_time() {
    static const std::uint64_t seconds = [] {
        auto stat = machine_stat();
        if (!stat) return std::uint64_t{0};
        auto line = stat_line(*stat, "btime");
        return line ? number(*line) : 0;
    }();
    return seconds;
}

// The anonymous resident memory of the process (RssAnon of its status):
// what it holds of its own, without mapped files. /proc/<id>/statm gives it
// as its resident pages less the shared ones (file and shared memory), and
// is far cheaper to read than the status.
std::uint64_t private_memory(std::uint32_t id) {
    auto statm = procfs::read_record(id, "statm");
    if (!statm) return 0;
    std::uint64_t pages[3] = {};  // size, resident, shared
    std::string_view rest = *statm;
    for (std::uint64_t& field : pages) {
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        const auto end = rest.find_first_of(" \n");
        field = number(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }
    static const std::uint64_t page_size = [] {
        const long size = ::sysconf(_SC_PAGESIZE);
        return size > 0 ? static_cast<std::uint64_t>(size) : 4096u;
    }();
    return pages[1] > pages[2] ? (pages[1] - pages[2]) * page_size : 0;
}

// The process's CPU time to the nanosecond, from its CPU-time clock. The
// record's counts step in clock ticks (10 ms), so a process nearly at rest
// would read now 0 and now a whole tick between two samples; the clock does
// not. Nothing when the kernel keeps no such clock for it.
std::optional<std::uint64_t> precise_cpu_time(std::uint32_t id) {
    clockid_t clock{};
    if (::clock_getcpuclockid(static_cast<pid_t>(id), &clock) != 0) return std::nullopt;
    timespec spent{};
    if (::clock_gettime(clock, &spent) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(spent.tv_sec) * kHundredNsPerSecond + static_cast<std::uint64_t>(spent.tv_nsec) / 100;
}

}  // namespace

std::optional<ProcessUsage> process_usage(std::uint32_t id) {
    auto stat = procfs::read_record(id, "stat");
    if (!stat) return std::nullopt;
    const auto fields = procfs::stat_fields(*stat);
    // utime, stime and starttime are fields 14, 15 and 22 of proc(5).
    if (fields.size() < 20) return std::nullopt;
    ProcessUsage usage;
    usage.cpu_time = precise_cpu_time(id).value_or(ticks_to_hundred_ns(number(fields[11]) + number(fields[12])));
    usage.creation_time = (boot_time() + kEpochFrom1601) * kHundredNsPerSecond + ticks_to_hundred_ns(number(fields[19]));
    usage.memory = private_memory(id);
    return usage;
}

// The machine's CPU time, idle included, is the time gone by on each of its
// processors. Read from the clock it costs no file: the kernel's record of
// it (/proc/stat) also writes out every interrupt counter, most of what a
// sample would spend.
std::uint64_t system_cpu_time() {
    timespec now{};
    if (::clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
    const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (processors <= 0) return 0;
    const std::uint64_t elapsed = static_cast<std::uint64_t>(now.tv_sec) * kHundredNsPerSecond + static_cast<std::uint64_t>(now.tv_nsec) / 100;
    return elapsed * static_cast<std::uint64_t>(processors);
}

std::uint64_t physical_memory() {
    struct sysinfo info {};
    if (::sysinfo(&info) != 0) return 0;
    return static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
}

}  // namespace plat
