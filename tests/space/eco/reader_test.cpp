/*
 * Runs the reader loop on a thread of its own and checks when it sends an update and when it
 * stops, then checks the measures and ledger sums such a status is built from. The loop reports
 * through the send callback into a locked queue, where the test thread waits for it. It ends when
 * the shared generation number moves past its own or when send returns false.
 */
#include "space/eco/reader.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "eco_fixture.h"

namespace {

using namespace std::chrono_literals;
using eco_test::TempDir;

// Collects the loop's updates; tests wait for the one they check.
struct Inbox {
    // Guards the queue, which the reader thread fills and the test thread empties.
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<eco::EcoUpdate> updates;
    int total = 0;

    // Runs on the reader's thread; returning true lets the loop go on.
    bool send(eco::EcoUpdate update) {
        std::lock_guard lock(mutex);
        updates.push_back(std::move(update));
        ++total;
        arrived.notify_all();
        return true;
    }
    // Hands out the oldest update, or nullopt at the limit. The condition is tested before
    // sleeping, so an update that came earlier is not missed and a limit of 0ms just looks at the
    // queue.
    std::optional<eco::EcoUpdate> wait(std::chrono::milliseconds limit = 5s) {
        std::unique_lock lock(mutex);
        if (!arrived.wait_for(lock, limit, [&] { return !updates.empty(); })) return std::nullopt;
        auto update = std::move(updates.front());
        updates.pop_front();
        return update;
    }
};

struct Running {
    TempDir dir;
    Inbox inbox;
    std::shared_ptr<std::atomic<std::uint64_t>> generation = std::make_shared<std::atomic<std::uint64_t>>(1);
    // Counts the loop's clock reads, which shows the test that the loop is still going round when
    // it sends nothing.
    std::atomic<int> polls = 0;
    std::thread thread;

    // The thread owns a copy of setup, but the callbacks point back to this object, so it must
    // stay in place until the thread is joined.
    void start(std::chrono::milliseconds interval = 20ms) {
        eco::ReaderSetup setup;
        setup.project = dir.at("project");
        setup.homes = {dir.at("claude"), dir.at("codex")};
        setup.generation = generation;
        setup.own_generation = 1;
        setup.send = [this](eco::EcoUpdate u) { return inbox.send(std::move(u)); };
        setup.clock = [this] {
            ++polls;
            return std::uint64_t{2'000'000'000};
        };
        setup.interval = interval;
        setup.tick = 10ms;
        thread = std::thread([setup] { eco::eco_reader_loop(setup); });
    }
    // The generation has to move first, or the join would wait for a loop that has no reason to
    // end. A test may have joined already, hence the joinable check.
    ~Running() {
        generation->fetch_add(1);
        if (thread.joinable()) thread.join();
    }
};

}  // namespace

TEST(EcoReaderLoop, no_sessions_gives_exactly_one_update_until_something_changes) {
    Running r;
    r.dir.write("project/README.md", "x");
    r.start();
    auto first = r.inbox.wait();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->sessions.empty());
    const int seen = r.polls.load();
    while (r.polls.load() < seen + 3) std::this_thread::yield();
    EXPECT_FALSE(r.inbox.wait(0ms)) << "later polls with nothing new send nothing";

    r.dir.write("project/CLAUDE.md", "## Tests and builds (tessaloo's quiet runner)\n");
    auto marked = r.inbox.wait();
    ASSERT_TRUE(marked);
    EXPECT_TRUE(marked->status.quiet_in_claude_md);
    EXPECT_EQ(marked->status.instruction_files.size(), 1u);
}

TEST(EcoReaderLoop, a_stale_generation_ends_the_loop_quickly) {
    Running r;
    // With 60s between polls, ending within 200ms is possible only if the loop looks at the
    // generation while it waits.
    r.start(60s);
    ASSERT_TRUE(r.inbox.wait());
    const auto asked = std::chrono::steady_clock::now();
    r.generation->fetch_add(1);
    r.thread.join();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 200ms);
}

TEST(EcoReaderLoop, a_failed_send_ends_the_loop) {
    TempDir dir;
    eco::ReaderSetup setup;
    setup.project = dir.text();
    setup.generation = std::make_shared<std::atomic<std::uint64_t>>(0);
    int sends = 0;
    setup.send = [&](eco::EcoUpdate) {
        ++sends;
        return false;
    };
    setup.interval = 1ms;
    // Runs on the test's own thread, so a loop that ignored the false would hang here.
    eco::eco_reader_loop(setup);
    EXPECT_EQ(sends, 1);
}

TEST(EcoMeasures, mcp_servers_and_the_ledger) {
    TempDir dir;
    // An array in place of the object gives no server names, even with the right name inside.
    dir.write(".mcp.json", R"({"mcpServers":[{"tessaloo":{}}]})");
    EXPECT_TRUE(eco::check_measures(dir.text(), 0, {}).project_mcp_servers.empty());
    dir.write(".mcp.json", R"({"mcpServers":{"db":{},"tessaloo":{}}})");
    const auto status = eco::check_measures(dir.text(), 0, {});
    EXPECT_EQ(status.project_mcp_servers, (std::vector<std::string>{"db", "tessaloo"}));
    EXPECT_TRUE(status.map_in_mcp_json);

    const std::uint64_t now = 10'000'000;
    // The cutoff is seven days back, so the eight-day-old line is left out. The second saves 1200
    // - 200 = 1000 despite its \r\n. The third sent more than the full text: it adds 0, not -10,
    // but still counts as a run. The map line has no "sent" and saves all 50; the broken and empty
    // lines are skipped.
    const std::string ledger = "{\"t\":" + std::to_string(now - 8 * 86400) + ",\"kind\":\"run\",\"full\":99,\"sent\":0}\n" +
                               "{\"t\":" + std::to_string(now - 60) + ",\"kind\":\"run\",\"full\":1200,\"sent\":200}\r\n" +
                               "{\"t\":" + std::to_string(now - 60) + ",\"kind\":\"run\",\"full\":10,\"sent\":20}\n" +
                               "{\"t\":" + std::to_string(now - 60) + ",\"kind\":\"map\",\"full\":50}\n" + "broken\n\n";
    const auto sums = eco::read_eco_ledger(ledger, now - 604'800);
    EXPECT_EQ(sums.run_saved, 1000u);
    EXPECT_EQ(sums.run_count, 2u);
    EXPECT_EQ(sums.map_saved, 50u);
    EXPECT_EQ(sums.map_count, 1u);
}

TEST(EcoMeasures, instruction_files_count_their_tokens) {
    TempDir dir;
    dir.write("project/CLAUDE.md", "0123456789");
    dir.write("project/AGENTS.md", "");
    dir.write("home/CLAUDE.md", "abcd");
    const auto status = eco::check_measures(dir.at("project"), 0, {dir.at("home"), std::nullopt});
    // Ten characters at four to a token round up to 3. The empty AGENTS.md is not listed, and the
    // home folder's file is marked "your".
    EXPECT_EQ(status.instruction_files,
              (std::vector<eco::InstructionFile>{{"CLAUDE.md", 3}, {"your CLAUDE.md", 1}}));
}
