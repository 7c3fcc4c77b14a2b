// The resource monitor on made-up snapshots and a made-up clock: the shares
// it computes, the gaps it refuses, the tree it walks and the window it draws.

#include "space/services/monitor.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "ui/fonts_builtin.h"

namespace {

using services::MonitorClock;
using services::ProcessRecord;
using services::Snapshot;
using std::chrono::milliseconds;
using std::chrono::seconds;

// 100-nanosecond units.
constexpr std::uint64_t kSecond = 10'000'000;

// The defaults suit tests that look at one thing. The creation time stays 1 from snapshot to
// snapshot, so records with the same id count as one process unless a test gives another time.
ProcessRecord record(std::uint32_t id, std::uint64_t cpu, std::uint64_t memory = 0, std::string name = "p.exe",
                     std::uint64_t created = 1) {
    ProcessRecord r;
    r.name = std::move(name);
    r.id = id;
    r.cpu_time = cpu;
    r.memory = memory;
    r.creation_time = created;
    return r;
}

// Hands out the queued snapshots in order, one per sample.
struct FakeSnapshots {
    std::deque<Snapshot> queue;
    int taken = 0;
    // The first function captures this, so the FakeSnapshots must outlive the probe. The memory is
    // copied into the second. The default is 8 GB, written with ull because 8 << 30 does not fit
    // an int.
    services::ResourceProbe probe(std::uint64_t machine_memory = 8ull << 30) {
        return {[this] {
                    ++taken;
                    // Copied out before the pop, which destroys the element. front() on an empty
                    // queue is undefined, so a test must queue at least as many snapshots as it
                    // makes the monitor take.
                    Snapshot s = queue.front();
                    queue.pop_front();
                    return s;
                },
                [machine_memory] { return machine_memory; }};
    }
};

// The last value is the program's own id, 10, so record 10 stands for the program itself in every
// test that uses this helper.
Snapshot snapshot(std::uint64_t system_time, std::vector<ProcessRecord> records) {
    return {std::move(records), system_time, 10};
}

// Points into monitor.rows, so the result is good until the next sample changes the rows. Null
// means that no row has the id.
const services::ProcessRow* row_of(const services::ResourceMonitor& monitor, std::uint32_t id) {
    for (const auto& row : monitor.rows)
        if (row.id == id) return &row;
    return nullptr;
}

}  // namespace

TEST(ResourceMonitor, a_three_second_gap_gives_shares_and_a_six_second_one_does_not) {
    // Four processors: 4 s of machine time per second.
    FakeSnapshots fake;
    // Times are totals since the start and not amounts per sample, so shares come from
    // differences. Between the first two, process 10 uses 3 s and process 11 half a second, out of
    // 12 s of machine time.
    fake.queue = {
        snapshot(100 * kSecond, {record(10, 1 * kSecond), record(11, 2 * kSecond)}),
        snapshot(112 * kSecond, {record(10, 4 * kSecond), record(11, 2 * kSecond + kSecond / 2)}),  // 3 s later
        snapshot(136 * kSecond, {record(10, 5 * kSecond), record(11, 3 * kSecond)}),                // 6 s later
        snapshot(140 * kSecond, {record(10, 6 * kSecond), record(11, 3 * kSecond)}),                // 1 s later
    };
    const auto probe = fake.probe();
    services::ResourceMonitor monitor;
    const auto t0 = MonitorClock::time_point{} + seconds(1000);

    // The return value is the wait until the next sample in seconds. The first sample has nothing
    // to be compared with, so the rows are there but their shares are not known.
    EXPECT_FLOAT_EQ(services::sample_resources(monitor, t0, probe), 1.0f);
    EXPECT_FALSE(monitor.cpu_known);
    ASSERT_NE(row_of(monitor, 10), nullptr);
    EXPECT_FALSE(row_of(monitor, 10)->cpu_known);

    services::sample_resources(monitor, t0 + seconds(3), probe);
    ASSERT_TRUE(monitor.cpu_known);
    // 3.5 s of the tree's time over 12 s of the machine's.
    EXPECT_NEAR(monitor.cpu_share, 100.0 * 3.5 / 12, 1e-4);
    ASSERT_TRUE(row_of(monitor, 10)->cpu_known);
    EXPECT_NEAR(row_of(monitor, 10)->cpu_share, 25.0, 1e-4);
    EXPECT_NEAR(row_of(monitor, 11)->cpu_share, 100.0 * 0.5 / 12, 1e-4);
    const float share_before_gap = monitor.cpu_share;

    // Over these six seconds the machine counts 24 s and process 10 one second, so a share could
    // be worked out. The gap alone makes it unknown.
    services::sample_resources(monitor, t0 + seconds(9), probe);
    EXPECT_FALSE(monitor.cpu_known);
    EXPECT_FALSE(row_of(monitor, 10)->cpu_known);
    EXPECT_FLOAT_EQ(monitor.cpu_share, share_before_gap);  // kept, but not valid

    // The sample after the gap still serves as the base for this one: process 10 goes from 5 s to
    // 6 s while the machine goes from 136 s to 140 s, which is 1 of 4, or 25 percent.
    services::sample_resources(monitor, t0 + seconds(10), probe);
    EXPECT_TRUE(monitor.cpu_known);
    EXPECT_NEAR(row_of(monitor, 10)->cpu_share, 25.0, 1e-4);
    EXPECT_EQ(fake.taken, 4);
}

TEST(ResourceMonitor, one_snapshot_per_interval_however_often_it_is_asked) {
    FakeSnapshots fake;
    fake.queue = {snapshot(1 * kSecond, {record(10, 0)}), snapshot(2 * kSecond, {record(10, 0)})};
    const auto probe = fake.probe();
    services::ResourceMonitor monitor;
    const auto t0 = MonitorClock::time_point{} + seconds(50);
    services::sample_resources(monitor, t0, probe);
    // 0.4 s of the one-second interval have passed, so 0.6 s are left and no snapshot is taken.
    EXPECT_NEAR(services::sample_resources(monitor, t0 + milliseconds(400), probe), 0.6f, 1e-4);
    // One millisecond is left, but the answer is held at a lower limit, so a caller that sleeps
    // for it does not wake at once over and over.
    EXPECT_FLOAT_EQ(services::sample_resources(monitor, t0 + milliseconds(999), probe), services::kShortestWait);
    EXPECT_EQ(fake.taken, 1);
    // Exactly one second counts as due, so the limit belongs to the next interval.
    services::sample_resources(monitor, t0 + milliseconds(1000), probe);
    EXPECT_EQ(fake.taken, 2);
}

TEST(ResourceMonitor, a_process_new_since_the_last_sample_counts_with_all_its_time) {
    FakeSnapshots fake;
    fake.queue = {
        snapshot(100 * kSecond, {record(10, 0)}),
        // 20: a service started since; 30: an id seen before, but a new process.
        snapshot(110 * kSecond, {record(10, 0), record(20, 2 * kSecond), record(30, kSecond, 0, "x", 99)}),
    };
    // Added after the list is built, and before the first sample takes this snapshot off the
    // queue. It has the same id as the later 30 but another creation time, 5 against 99.
    fake.queue[0].records.push_back(record(30, 7 * kSecond, 0, "x", 5));
    const auto probe = fake.probe();
    services::ResourceMonitor monitor;
    const auto t0 = MonitorClock::time_point{} + seconds(1);
    services::sample_resources(monitor, t0, probe);
    services::sample_resources(monitor, t0 + seconds(1), probe);
    // Process 20 has no earlier record, so all its 2 s count against the 10 s of machine time: 20
    // percent.
    EXPECT_NEAR(row_of(monitor, 20)->cpu_share, 20.0, 1e-4);
    // Matched by id alone, the time would go from 7 s back to 1 s. The other creation time makes
    // it a new process, and its whole second of ten counts.
    EXPECT_NEAR(row_of(monitor, 30)->cpu_share, 10.0, 1e-4);
    EXPECT_NEAR(monitor.cpu_share, 30.0, 1e-4);
}

TEST(ResourceMonitor, the_total_share_stops_at_the_whole_machine_and_time_never_runs_back) {
    FakeSnapshots fake;
    fake.queue = {
        snapshot(100 * kSecond, {record(10, 50 * kSecond), record(11, 0)}),
        snapshot(101 * kSecond, {record(10, 40 * kSecond), record(11, 3 * kSecond)}),
        snapshot(101 * kSecond, {record(10, 41 * kSecond), record(11, 4 * kSecond)}),  // the machine's time stood still
    };
    const auto probe = fake.probe();
    services::ResourceMonitor monitor;
    const auto t0 = MonitorClock::time_point{} + seconds(1);
    services::sample_resources(monitor, t0, probe);
    // The machine moves on by 1 s. Process 10 goes back from 50 s to 40 s and counts as zero,
    // where an unsigned difference would wrap to a huge value. Process 11 uses 3 s, so the total
    // of 300 percent is held at 100.
    services::sample_resources(monitor, t0 + seconds(1), probe);
    EXPECT_FLOAT_EQ(row_of(monitor, 10)->cpu_share, 0.0f);
    EXPECT_FLOAT_EQ(monitor.cpu_share, 100.0f);
    // No machine time has passed, so there is nothing to divide by. The rows lose their shares
    // while the total keeps its last known value.
    services::sample_resources(monitor, t0 + seconds(2), probe);
    EXPECT_TRUE(monitor.cpu_known);  // the total stays as it was
    EXPECT_FLOAT_EQ(monitor.cpu_share, 100.0f);
    EXPECT_FALSE(row_of(monitor, 10)->cpu_known);
}

TEST(ResourceMonitor, rows_go_by_memory_then_id_and_lose_only_a_final_exe) {
    FakeSnapshots fake;
    // Two records share 900 bytes, so the id decides and 12 comes before 31. The names try the
    // ending: upper case is cut as well, ".bak" after it protects it, "exe" has no dot to match,
    // and ".exe" is left with nothing.
    fake.queue = {snapshot(kSecond, {record(10, 0, 500, "tessaloo.exe"), record(31, 0, 900, "node.EXE"),
                                     record(12, 0, 900, "setup.exe.bak"), record(40, 0, 20, "exe"),
                                     record(41, 0, 20, ".exe")})};
    services::ResourceMonitor monitor;
    services::sample_resources(monitor, MonitorClock::time_point{}, fake.probe());
    std::vector<std::pair<std::string, std::uint32_t>> order;
    for (const auto& row : monitor.rows) order.emplace_back(row.name, row.id);
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {"setup.exe.bak", 12}, {"node", 31}, {"tessaloo", 10}, {"exe", 40}, {"", 41}};
    EXPECT_EQ(order, expected);
    // 500 + 900 + 900 + 20 + 20, the sum over all rows.
    EXPECT_EQ(monitor.memory_in_use, 2340u);
    EXPECT_EQ(monitor.process_count, 5u);
    EXPECT_EQ(monitor.machine_memory, 8ull << 30);
    EXPECT_FALSE(monitor.slow_mode);
}

TEST(ResourceMonitor, slow_mode_when_the_numbers_cannot_be_trusted) {
    // Each case takes away one thing the shares rest on and leaves the others in order, so slow
    // mode must be set off by that one alone.
    struct Case {
        const char* what;
        Snapshot snap;
        std::uint64_t machine_memory;
    };
    const Case cases[] = {
        {"own process not opened", snapshot(kSecond, {record(11, 0)}), 1 << 30},
        {"no record at all", snapshot(kSecond, {}), 1 << 30},
        {"no system time", snapshot(0, {record(10, 0)}), 1 << 30},
        {"no machine memory", snapshot(kSecond, {record(10, 0)}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSnapshots fake;
        // Two copies, because the second sample, ten seconds on, needs a snapshot of its own.
        fake.queue = {c.snap, c.snap};
        const auto probe = fake.probe(c.machine_memory);
        services::ResourceMonitor monitor;
        const auto t0 = MonitorClock::time_point{} + seconds(5);
        EXPECT_FLOAT_EQ(services::sample_resources(monitor, t0, probe), 10.0f);
        EXPECT_TRUE(monitor.slow_mode);
        // Nine seconds would be long overdue at the normal pace of one second, yet no snapshot may
        // be taken.
        services::sample_resources(monitor, t0 + seconds(9), probe);
        EXPECT_EQ(fake.taken, 1) << "the next sample waits ten seconds";
        services::sample_resources(monitor, t0 + seconds(10), probe);
        EXPECT_EQ(fake.taken, 2);
    }
}

namespace {

// A made-up machine for process_tree_usage: processes by id, with a start
// and times; listed in the order given.
struct FakeMachine {
    struct Process {
        std::uint32_t id, parent;
        std::string name;
        // Empty for a process that is listed but cannot be opened, so its times and memory cannot
        // be read.
        std::optional<plat::ProcessUsage> usage;
    };
    std::vector<Process> processes;
    std::uint32_t own = 100;

    // The functions capture this, so the machine must outlive the system made from it.
    services::ProcessSystem system() const {
        services::ProcessSystem s;
        s.own_id = own;
        s.system_time = [] { return 777 * kSecond; };
        s.list = [this] {
            std::vector<plat::ProcessEntry> out;
            for (const Process& p : processes) out.push_back({p.id, p.name, p.parent});
            return out;
        };
        // Gives the same empty answer for an id that is not listed as for a process that cannot be
        // opened.
        s.usage = [this](std::uint32_t id) -> std::optional<plat::ProcessUsage> {
            for (const Process& p : processes)
                if (p.id == id) return p.usage;
            return std::nullopt;
        };
        return s;
    }
};

plat::ProcessUsage started(std::uint64_t at, std::uint64_t cpu = 0, std::uint64_t memory = 0) {
    return {at, cpu, memory};
}

// Keeps the order of the records, so comparing the result checks the order as well as the members.
std::vector<std::uint32_t> ids(const Snapshot& s) {
    std::vector<std::uint32_t> out;
    for (const auto& r : s.records) out.push_back(r.id);
    return out;
}

}  // namespace

TEST(ProcessTree, the_tree_holds_the_program_and_what_descends_from_it_only) {
    FakeMachine machine;
    // The grandchild is listed before its parent, so a single pass down the list would miss it.
    // The start times grow from parent to child, as a true descendant cannot be older than what
    // started it.
    machine.processes = {
        {1, 0, "init", started(10)},
        {300, 200, "grandchild", started(5000)},
        {100, 1, "tessaloo.exe", started(1000)},
        {200, 100, "shell", started(2000)},
        {201, 100, "agent", started(2100)},
        {400, 1, "stranger", started(3000)},
        {500, 500, "own-parent", started(3000)},  // its own parent: no loop
        {600, 300, "cannot-open", std::nullopt},
        {601, 600, "child-of-unopened", started(6000)},
    };
    const Snapshot s = services::process_tree_usage(machine.system());
    // The program comes first, then its children, then theirs. 600 cannot be opened and so has no
    // record, but the walk goes on through it and still finds its child 601.
    EXPECT_EQ(ids(s), (std::vector<std::uint32_t>{100, 200, 201, 300, 601}));
    EXPECT_EQ(s.own_id, 100u);
    EXPECT_EQ(s.system_time, 777 * kSecond);
    EXPECT_EQ(s.records[0].name, "tessaloo.exe");
    EXPECT_EQ(s.records[3].parent_id, 200u);
}

TEST(ProcessTree, a_reused_id_of_an_older_process_is_not_summed) {
    // 200 ended and its id went to a process older than the program, which
    // the system still names as the child of ours.
    FakeMachine machine;
    // The program starts at 1000 s and its supposed child 200 at 10 s, which no real child could
    // do. 201 starts a second after the program and stays in.
    machine.processes = {
        {100, 1, "tessaloo.exe", started(1000 * kSecond, kSecond, 100)},
        {200, 100, "older", started(10 * kSecond, 50 * kSecond, 1 << 30)},
        {201, 100, "ours", started(1001 * kSecond, 2 * kSecond, 200)},
    };
    EXPECT_EQ(ids(services::process_tree_usage(machine.system())), (std::vector<std::uint32_t>{100, 201}));

    services::ResourceMonitor monitor;
    // Joins the tree walk to the monitor, to show that the left-out process does not reach the
    // totals either: memory is 100 + 200, without the gigabyte of 200.
    services::ResourceProbe probe{[&] { return services::process_tree_usage(machine.system()); }, [] { return 1ull; }};
    services::sample_resources(monitor, MonitorClock::time_point{}, probe);
    EXPECT_EQ(monitor.memory_in_use, 300u);
    EXPECT_EQ(monitor.process_count, 2u);
    EXPECT_EQ(row_of(monitor, 200), nullptr);
}

namespace {

struct Window {
    quorl::Ctx ctx;
    Window() {
        ctx.window_width = 1000;
        ctx.window_height = 800;
        auto bytes = [](std::span<const std::uint8_t> s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
        const std::int32_t regular = quorl::add_font(ctx, bytes(quorl::builtin_fonts::inter_regular_ttf()));
        const std::int32_t medium = quorl::add_font(ctx, bytes(quorl::builtin_fonts::inter_medium_ttf()));
        // Roles 0 and 3 take the regular face and 1 and 2 the medium one, so each of the four has
        // a font before the first frame.
        quorl::set_font_role(ctx, 0, regular);
        quorl::set_font_role(ctx, 1, medium);
        quorl::set_font_role(ctx, 2, medium);
        quorl::set_font_role(ctx, 3, regular);
    }
    // Compares whole text nodes, so a look for "11" finds the cell with that id and not a longer
    // text that contains it.
    bool shows(std::string_view text) const {
        for (const quorl::Node& n : ctx.nodes)
            if ((n.flags & quorl::kTextNode) && std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) == text)
                return true;
        return false;
    }
};

}  // namespace

TEST(ProcessesWindow, lists_the_tree_and_asks_to_be_drawn_again_when_the_next_sample_is_due) {
    FakeSnapshots fake;
    // Two snapshots, for the two samples the test allows. Both memory sizes are whole megabytes,
    // so the texts come out as 64 MB and 3 MB without rounding.
    fake.queue = {snapshot(100 * kSecond, {record(10, 0, 64ull << 20, "tessaloo.exe"), record(11, 0, 3 << 20, "node.exe")}),
                  snapshot(102 * kSecond, {record(10, kSecond / 2, 64ull << 20, "tessaloo.exe"),
                                           record(11, kSecond / 5, 3 << 20, "node.exe")})};
    const auto probe = fake.probe();
    services::ResourceMonitor monitor;
    Window w;
    const auto t0 = MonitorClock::time_point{} + seconds(7);

    // Frames are opened and closed by hand here, because each call gets its own time and the
    // repaint delay is read before the frame ends.
    quorl::begin_frame(w.ctx, 1.0f / 60);
    services::processes_window(w.ctx, monitor, t0, probe);
    quorl::end_frame(w.ctx);
    EXPECT_FALSE(w.shows("Processes")) << "a closed window draws nothing";
    EXPECT_EQ(fake.taken, 0) << "and samples nothing";

    monitor.window_open = true;
    quorl::begin_frame(w.ctx, 1.0f / 60);
    services::processes_window(w.ctx, monitor, t0, probe);
    // The window asks for the next frame in one second, the same wait that the sampling gives, so
    // the list renews itself with no input from the user.
    EXPECT_FLOAT_EQ(w.ctx.repaint_delay, 1.0f);
    quorl::end_frame(w.ctx);
    EXPECT_TRUE(w.shows("Processes"));
    EXPECT_TRUE(w.shows("tessaloo and everything it started: 2 processes. CPU is each one's share of the whole machine."));
    EXPECT_TRUE(w.shows("node"));
    EXPECT_TRUE(w.shows("64 MB"));
    EXPECT_TRUE(w.shows("3 MB"));
    EXPECT_TRUE(w.shows("\xE2\x80\xA6")) << "no share before a second sample";

    quorl::begin_frame(w.ctx, 1.0f / 60);
    // Two seconds of machine time lie between the snapshots. Half a second of them is 25 percent,
    // and a fifth of a second is 10 percent.
    services::processes_window(w.ctx, monitor, t0 + seconds(1), probe);
    quorl::end_frame(w.ctx);
    EXPECT_TRUE(w.shows("25%"));  // half a second of two
    EXPECT_TRUE(w.shows("10%"));
    EXPECT_TRUE(w.shows("11"));

    // Pressed before the frame begins, so that this frame's draw already sees the key.
    quorl::key_press(w.ctx, quorl::kKeyEscape, 0);
    quorl::begin_frame(w.ctx, 1.0f / 60);
    // Keeps the time of the last sample, so none is due. Both queued snapshots are used up, and a
    // later time would make the monitor ask for a third.
    services::processes_window(w.ctx, monitor, t0 + seconds(1), probe);
    quorl::end_frame(w.ctx);
    EXPECT_FALSE(monitor.window_open) << "Escape closes the window";
}

TEST(ProcessesWindow, one_process_is_counted_in_the_singular) {
    EXPECT_EQ(services::process_count_text(1), "1 process");
    EXPECT_EQ(services::process_count_text(0), "0 processes");
    EXPECT_EQ(services::process_count_text(12), "12 processes");
}

TEST(ResourceMonitor, a_snapshot_taken_in_later_is_kept_unless_a_newer_sample_came_first) {
    const auto t0 = MonitorClock::time_point{} + seconds(1000);
    services::ResourceMonitor monitor;
    EXPECT_TRUE(services::sample_due(monitor, t0));
    // Hands over a snapshot already taken, with the time it was asked for, in place of letting the
    // monitor call a probe. sample_due and take_sample thus allow the slow reading to happen
    // elsewhere.
    services::take_sample(monitor, t0, snapshot(100 * kSecond, {record(10, 1 * kSecond, 4096)}), 8ull << 30);
    EXPECT_EQ(monitor.process_count, 1u);
    EXPECT_EQ(monitor.memory_in_use, 4096u);
    EXPECT_EQ(monitor.machine_memory, 8ull << 30);
    EXPECT_FALSE(services::sample_due(monitor, t0 + milliseconds(500)));
    // A quarter of the one-second interval has gone, so three quarters are left.
    EXPECT_FLOAT_EQ(services::seconds_to_next_sample(monitor, t0 + milliseconds(250)), 0.75f);
    EXPECT_TRUE(services::sample_due(monitor, t0 + seconds(1)));

    // Asked for 2 s in, then one asked for 1 s in arrives late: it is dropped.
    services::take_sample(monitor, t0 + seconds(2),
                          snapshot(108 * kSecond, {record(10, 3 * kSecond, 4096), record(11, 0, 100)}), 0);
    // Its time lies before that of the sample kept last, so it changes nothing. Had it been taken
    // in, the process count would have dropped to 1 and the next share would start from an older
    // base.
    services::take_sample(monitor, t0 + seconds(1), snapshot(104 * kSecond, {record(10, 2 * kSecond)}), 0);
    EXPECT_EQ(monitor.process_count, 2u);
    EXPECT_TRUE(monitor.cpu_known);
    EXPECT_FLOAT_EQ(monitor.cpu_share, 25.0f);  // 2 s of 8 s of machine time
    EXPECT_EQ(monitor.machine_memory, 8ull << 30);  // read once, with the first
    EXPECT_EQ(*monitor.last_sample_time, t0 + seconds(2));
}
