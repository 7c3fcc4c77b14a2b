#pragma once
// The resource monitor: how much of the machine the program uses together
// with everything it started (terminals, agents, services, databases and
// their children). About once a second it measures the program's own process
// tree: each process's share of the whole machine's CPU time since the
// previous sample and its private memory. The "Processes" window lists them.
// Nothing is measured while no view that shows the numbers is drawn.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plat/processes.h"
#include "plat/usage.h"
#include "ui/quorl.h"

namespace services {

using MonitorClock = std::chrono::steady_clock;

// One process of a snapshot. Times are in 100-nanosecond units.
struct ProcessRecord {
    std::string name;                 // the executable's file name
    std::uint64_t creation_time = 0;  // since 1601
    std::uint64_t cpu_time = 0;       // kernel plus user time used
    std::uint64_t memory = 0;         // private bytes
    std::uint32_t id = 0;
    std::uint32_t parent_id = 0;
};

struct Snapshot {
    std::vector<ProcessRecord> records;  // the program's own process first
    std::uint64_t system_time = 0;       // the machine's CPU time, all processors, idle included
    std::uint32_t own_id = 0;
};

// One line of the "Processes" window.
struct ProcessRow {
    std::string name;        // the executable's name without a final ".exe"
    bool cpu_known = false;  // false on a first sample or after a long gap
    float cpu_share = 0;     // per cent of the whole machine
    std::uint64_t memory = 0;
    std::uint32_t id = 0;
    bool operator==(const ProcessRow&) const = default;
};


struct ResourceMonitor {
    std::vector<ProcessRow> rows;  // largest memory first, then smallest id
    std::optional<Snapshot> previous;
    bool cpu_known = false;  // whether cpu_share below holds
    float cpu_share = 0;     // the whole tree's share of the machine, per cent, 0 to 100
    std::optional<MonitorClock::time_point> last_sample_time;
    std::uint64_t memory_in_use = 0;   // bytes, the rows together
    std::uint64_t machine_memory = 0;  // bytes; read once, 0 when unknown
    std::uint64_t process_count = 0;
    bool window_open = false;  // the "Processes" window is shown
    // Sample every 10 seconds instead of every second: the system answers
    // too little for the numbers to mean anything (or not at all).
    bool slow_mode = false;
    bool sample_pending = false;  // a sample is asked for, to be read off the UI thread
    // The views' frame that last drew the resources card (its number before
    // the frame ended): while no later frame was built, the card is still
    // on the screen and its samples go on, without a frame of their own.
    std::optional<std::uint64_t> card_frame;
};

// Samples are this far apart; a gap longer than kLongestGap gives no share.
inline constexpr std::chrono::seconds kSampleInterval{1};
inline constexpr std::chrono::seconds kSlowSampleInterval{10};
inline constexpr std::chrono::seconds kLongestGap{5};
inline constexpr float kShortestWait = 0.05f;

// What process_tree_usage asks of the system.
struct ProcessSystem {
    std::function<std::vector<plat::ProcessEntry>()> list;
    std::function<std::optional<plat::ProcessUsage>(std::uint32_t)> usage;
    std::function<std::uint64_t()> system_time;
    std::uint32_t own_id = 0;
};
ProcessSystem this_system();

// The program's own process and every process that descends from it, in
// the order the tree is walked (the program first). A process that cannot
// be looked into is left out, and so is one older than the program: its id
// was reused by a process that the program never started.
Snapshot process_tree_usage(const ProcessSystem& system = this_system());

// Where sample_resources takes its numbers from.
struct ResourceProbe {
    std::function<Snapshot()> snapshot;
    std::function<std::uint64_t()> machine_memory;
};
ResourceProbe system_resource_probe();

// Takes a sample when one is due (a second since the last, ten in slow mode)
// and returns the seconds until the next is due, at least kShortestWait.
float sample_resources(ResourceMonitor& monitor, MonitorClock::time_point now,
                       const ResourceProbe& probe = system_resource_probe());

// Whether a sample is due: none taken yet, or the interval has passed.
bool sample_due(const ResourceMonitor& monitor, MonitorClock::time_point now);
// Takes in a snapshot asked for at `asked` (the machine's memory, read once,
// with the first). A snapshot asked for before the last sample is dropped.
void take_sample(ResourceMonitor& monitor, MonitorClock::time_point asked, Snapshot snapshot,
                 std::uint64_t machine_memory);
// Seconds until the next sample is due, at least kShortestWait.
float seconds_to_next_sample(const ResourceMonitor& monitor, MonitorClock::time_point now);

// The name a row shows: "node.EXE" is "node"; "setup.exe.bak" stays whole.
std::string row_name(std::string_view executable);

// "1 process", "3 processes".
std::string process_count_text(std::uint64_t count);

// The "Processes" window, while monitor.window_open is set: samples, asks
// the frame loop to draw again when the next sample is due, and lists the
// rows. Closing it clears window_open.
void processes_window(quorl::Ctx& ctx, ResourceMonitor& monitor, MonitorClock::time_point now,
                      const ResourceProbe& probe = system_resource_probe());

}  // namespace services
