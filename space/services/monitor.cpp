/*
 * Measures the CPU time and memory of the program's process tree and lists the processes in a
 * window. While the window is open, processes_window calls sample_resources; when a sample is due,
 * the probe walks the tree into a Snapshot and take_sample turns it into rows and totals. CPU
 * shares come from the difference between two snapshots, so the monitor keeps the last one in
 * previous and a first sample shows memory only. A caller that gets its snapshot elsewhere can use
 * sample_due, take_sample and seconds_to_next_sample directly, passing the time at which it asked.
 */
#include "space/services/monitor.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/text.h"
#include "plat/paths.h"
#include "space/views/labeltext.h"
#include "ui/widgets/data.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/table.h"

namespace services {

namespace {

// An id alone does not name a process, since the system hands out ids again after a process ends;
// the start time tells the two apart.
struct RunKey {
    std::uint32_t id;
    std::uint64_t creation_time;
    bool operator==(const RunKey&) const = default;
};

struct RunKeyHash {
    std::size_t operator()(const RunKey& key) const {
        return std::hash<std::uint64_t>()(key.creation_time * 1000003u ^ key.id);
    }
};

using CpuTimes = std::unordered_map<RunKey, std::uint64_t, RunKeyHash>;

CpuTimes cpu_times_of(const Snapshot& snapshot) {
    CpuTimes times;
    times.reserve(snapshot.records.size());
    for (const ProcessRecord& record : snapshot.records) times[{record.id, record.creation_time}] = record.cpu_time;
    return times;
}

// The CPU time a record used since the previous snapshot: all of it when the
// process was not there (the same id and start), never below 0.
std::uint64_t cpu_delta(const ProcessRecord& record, const CpuTimes& before) {
    // A process at 500 units before and 800 now used 300. A counter that went back gives 0 instead
    // of wrapping round to a huge unsigned number.
    const auto found = before.find({record.id, record.creation_time});
    if (found == before.end()) return record.cpu_time;
    return record.cpu_time > found->second ? record.cpu_time - found->second : 0;
}

std::chrono::seconds interval_of(const ResourceMonitor& monitor) {
    return monitor.slow_mode ? kSlowSampleInterval : kSampleInterval;
}

}  // namespace

ProcessSystem this_system() {
    const std::uint32_t own = plat::own_process_id();
    return {[own] { return plat::list_process_family(own); }, plat::process_usage, plat::system_cpu_time, own};
}

Snapshot process_tree_usage(const ProcessSystem& system) {
    Snapshot snapshot;
    snapshot.system_time = system.system_time();
    snapshot.own_id = system.own_id;
    const std::vector<plat::ProcessEntry> all = system.list();

    std::unordered_map<std::uint32_t, std::vector<std::size_t>> children;  // in the system's order
    std::unordered_map<std::uint32_t, std::size_t> by_id;
    for (std::size_t i = 0; i < all.size(); ++i) {
        by_id.emplace(all[i].id, i);
        if (all[i].parent_id != all[i].id) children[all[i].parent_id].push_back(i);
    }
    std::vector<std::uint32_t> tree{system.own_id};
    std::unordered_set<std::uint32_t> in_tree{system.own_id};
    // Breadth first over a list that grows while it is read, hence the index: push_back may move
    // the elements. With 10 as the program, 20 and 30 its children and 40 a child of 20, the order
    // is 10, 20, 30, 40. The in_tree set ends the walk even if reused ids form a loop.
    for (std::size_t at = 0; at < tree.size(); ++at) {
        const auto found = children.find(tree[at]);
        if (found == children.end()) continue;
        for (std::size_t child : found->second)
            if (in_tree.insert(all[child].id).second) tree.push_back(all[child].id);
    }

    // The program is first in the tree, so its start is known before another process is compared
    // with it. If its own usage cannot be read, no process is left out for its age.
    std::optional<std::uint64_t> own_start;
    for (std::uint32_t id : tree) {
        const auto usage = system.usage(id);
        if (!usage) continue;
        if (id == system.own_id)
            own_start = usage->creation_time;
        else if (own_start && usage->creation_time < *own_start)
            continue;  // an older process that took the id of one that ended
        ProcessRecord record;
        record.id = id;
        if (const auto entry = by_id.find(id); entry != by_id.end()) {
            record.name = all[entry->second].name;
            record.parent_id = all[entry->second].parent_id;
        }
        record.creation_time = usage->creation_time;
        record.cpu_time = usage->cpu_time;
        record.memory = usage->memory;
        snapshot.records.push_back(std::move(record));
    }
    return snapshot;
}

ResourceProbe system_resource_probe() {
    return {[] { return process_tree_usage(); }, plat::physical_memory};
}

std::string row_name(std::string_view executable) {
    constexpr std::string_view kSuffix = ".exe";
    // The length is checked first because the subtraction would wrap round for a name shorter than
    // the suffix.
    if (executable.size() >= kSuffix.size() &&
        core::ascii_iequals(executable.substr(executable.size() - kSuffix.size()), kSuffix))
        executable.remove_suffix(kSuffix.size());
    return std::string(executable);
}

std::string process_count_text(std::uint64_t count) {
    if (count == 1) return "1 process";
    return std::to_string(count) + " processes";
}

bool sample_due(const ResourceMonitor& monitor, MonitorClock::time_point now) {
    return !monitor.last_sample_time || now - *monitor.last_sample_time >= interval_of(monitor);
}

void take_sample(ResourceMonitor& monitor, MonitorClock::time_point asked, Snapshot snapshot,
                 std::uint64_t machine_memory) {
    if (monitor.last_sample_time && asked < *monitor.last_sample_time) return;  // a newer one is in
    // Samples at the slow interval of ten seconds are past this five-second limit, so in slow mode
    // the shares stay unknown.
    if (monitor.last_sample_time && asked - *monitor.last_sample_time > kLongestGap) {
        // A share over so long a gap says little about now.
        monitor.previous.reset();
        monitor.cpu_known = false;
    }
    monitor.last_sample_time = asked;

    // The machine's time must have moved forward, or the subtraction would wrap round or the
    // division would be by zero. If it went from 1000 to 9000 and a process used 2000 in between,
    // its share is 100 * 2000 / 8000, or 25 per cent.
    const bool comparable = monitor.previous && snapshot.system_time > monitor.previous->system_time;
    const double elapsed = comparable ? static_cast<double>(snapshot.system_time - monitor.previous->system_time) : 0;
    const CpuTimes before = monitor.previous ? cpu_times_of(*monitor.previous) : CpuTimes{};

    std::vector<ProcessRow> rows;
    rows.reserve(snapshot.records.size());
    std::uint64_t used = 0;
    std::uint64_t memory = 0;
    for (const ProcessRecord& record : snapshot.records) {
        const std::uint64_t delta = cpu_delta(record, before);
        used += delta;
        memory += record.memory;
        ProcessRow row;
        row.name = row_name(record.name);
        row.memory = record.memory;
        row.id = record.id;
        if (comparable) {
            row.cpu_known = true;
            row.cpu_share = static_cast<float>(100.0 * static_cast<double>(delta) / elapsed);
        }
        rows.push_back(std::move(row));
    }
    if (comparable) {
        // The processes are read one after another and not at the instant of the machine's time,
        // so the sum can come out slightly over 100 and is capped.
        monitor.cpu_share = static_cast<float>(std::min(100.0, 100.0 * static_cast<double>(used) / elapsed));
        monitor.cpu_known = true;
    }
    // The id settles equal memory, so that such rows do not swap places from one sample to the
    // next.
    std::sort(rows.begin(), rows.end(), [](const ProcessRow& a, const ProcessRow& b) {
        if (a.memory != b.memory) return a.memory > b.memory;
        return a.id < b.id;
    });
    monitor.rows = std::move(rows);
    monitor.memory_in_use = memory;
    monitor.process_count = snapshot.records.size();

    if (monitor.machine_memory == 0) monitor.machine_memory = machine_memory;
    const bool own_seen = std::any_of(snapshot.records.begin(), snapshot.records.end(),
                                      [&](const ProcessRecord& r) { return r.id == snapshot.own_id; });
    // Worked out anew with each sample, so the monitor leaves slow mode by itself once the system
    // answers again.
    monitor.slow_mode = monitor.machine_memory == 0 || snapshot.system_time == 0 || !own_seen;
    // Moved last, because the lines above still read the snapshot.
    monitor.previous = std::move(snapshot);
}

float seconds_to_next_sample(const ResourceMonitor& monitor, MonitorClock::time_point now) {
    using Seconds = std::chrono::duration<double>;
    if (!monitor.last_sample_time) return kShortestWait;
    const auto next = *monitor.last_sample_time + interval_of(monitor);
    // An overdue sample gives a negative difference, which the shortest wait replaces, so the
    // frame loop is not asked to spin.
    return std::max(kShortestWait, static_cast<float>(Seconds(next - now).count()));
}

float sample_resources(ResourceMonitor& monitor, MonitorClock::time_point now, const ResourceProbe& probe) {
    if (sample_due(monitor, now)) {
        Snapshot snapshot = probe.snapshot();
        // The machine's memory is asked for again only while it is unknown.
        const std::uint64_t machine_memory = monitor.machine_memory == 0 ? probe.machine_memory() : monitor.machine_memory;
        take_sample(monitor, now, std::move(snapshot), machine_memory);
    }
    return seconds_to_next_sample(monitor, now);
}

void processes_window(quorl::Ctx& ctx, ResourceMonitor& monitor, MonitorClock::time_point now,
                      const ResourceProbe& probe) {
    if (!monitor.window_open) return;
    const float next = std::max(0.0f, sample_resources(monitor, now, probe));
    // A negative delay means that no repaint is asked for yet; an earlier one that another view
    // wants is kept.
    if (ctx.repaint_delay < 0 || ctx.repaint_delay > next) ctx.repaint_delay = next;

    const std::string line = "tessaloo and everything it started: " + process_count_text(monitor.process_count) +
                             ". CPU is each one's share of the whole machine.";
    quorl::SheetOptions options;
    options.width = 560;
    options.description = line;
    if (!quorl::sheet(ctx, "Processes", monitor.window_open, options)) return;
    const quorl::TableColumn columns[] = {
        {"Process", 0, 0, 0, false},
        {"CPU", 72, 2, 0, false},
        {"Memory", 96, 2, 0, false},
        {"ID", 72, 2, 0, false},
    };
    quorl::TableOptions table;
    table.compact = true;
    table.striped = true;
    table.height = 360;
    table.height_kind = 2;
    quorl::table_begin(ctx, "processes-table", columns, table);
    for (const ProcessRow& row : monitor.rows) {
        quorl::table_row(ctx, false);
        quorl::table_text(ctx, row.name);
        quorl::table_text(ctx, views::cpu_share_text(row.cpu_known ? std::optional<float>(row.cpu_share) : std::nullopt));
        quorl::table_text(ctx, views::memory_text(row.memory));
        quorl::table_text(ctx, std::to_string(row.id));
    }
    quorl::end_table(ctx);
    quorl::end_sheet(ctx);
}

}  // namespace services
