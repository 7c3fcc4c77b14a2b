/*
 * Drives eco's actions through a fake host that records toasts and copied text and runs readers on
 * real threads. Each test opens the state on a temporary project, then hands actions to
 * handle_eco_action and looks at the host, the state and the files. Readers are followed by a
 * count of running threads.
 */
#include "space/eco/work.h"

#include <gtest/gtest.h>

#include <thread>

#include "eco_fixture.h"

namespace {

using namespace std::chrono_literals;
using eco_test::TempDir;

struct TestHost {
    TempDir dir;
    std::vector<core::Toast> toasts;
    std::vector<std::string> copied;
    std::vector<std::thread> threads;
    std::atomic<int> running = 0;
    std::atomic<int> updates = 0;
    eco::EcoHost host;

    TestHost() {
        host.toast = [this](core::Toast t) { toasts.push_back(std::move(t)); };
        host.copy = [this](const std::string& text) { copied.push_back(text); };
        host.start_thread = [this](std::function<void()> body) {
            // Raised before the thread exists, so wait_running cannot miss a reader that was
            // started but has not yet run.
            ++running;
            threads.emplace_back([this, body = std::move(body)] {
                body();
                --running;
            });
            return true;
        };
        host.send = [this](eco::Event) {
            ++updates;
            return true;
        };
        host.now = [] { return std::uint64_t{1'000'000}; };
        host.program = "/opt/tessaloo";
    }
    // The joins wait for each reader to end, so a test that switches eco on must switch it off
    // before this runs.
    ~TestHost() {
        for (auto& t : threads) t.join();
    }
    // Gives up after five seconds and reports whether the count was reached.
    bool wait_running(int count) {
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (running.load() != count && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
        return running.load() == count;
    }
};

}  // namespace

TEST(EcoWork, a_second_switch_on_ends_the_first_reader_and_off_ends_all) {
    TestHost t;
    eco::EcoState state;
    eco::open_eco(state, t.dir.text(), t.host);
    eco::handle_eco_action(state, eco::Switch{true}, t.host);
    ASSERT_TRUE(t.wait_running(1));
    // Starts another reader with no switch-off between: the count returns to 1 only because the
    // older one ends.
    eco::start_eco_reader(state, t.host);
    EXPECT_TRUE(t.wait_running(1)) << "the older reader ended when the newer started";
    const auto off = std::chrono::steady_clock::now();
    eco::handle_eco_action(state, eco::Switch{false}, t.host);
    ASSERT_TRUE(t.wait_running(0));
    EXPECT_LT(std::chrono::steady_clock::now() - off, 250ms);
    EXPECT_TRUE(t.toasts.empty());
    EXPECT_NE(t.dir.read(".tessaloo/eco.json").find("\"on\": false"), std::string::npos) << t.dir.read(".tessaloo/eco.json");
}

TEST(EcoWork, write_shows_what_happened_and_clears_the_preview) {
    TestHost t;
    eco::EcoState state;
    eco::open_eco(state, t.dir.text(), t.host);
    // Valid JSON but not an object, so the plan is refused, and the write must leave the file as
    // it is.
    t.dir.write(".mcp.json", "[]");
    eco::handle_eco_action(state, eco::Preview{eco::Measure::code_map, eco::AgentKind::claude}, t.host);
    eco::handle_eco_action(state, eco::Write{}, t.host);
    ASSERT_EQ(t.toasts.size(), 1u);
    EXPECT_EQ(t.toasts[0].title, "Not written");
    EXPECT_EQ(t.toasts[0].detail, t.dir.at(".mcp.json") + " is not a JSON object; fix it first");
    EXPECT_EQ(t.dir.read(".mcp.json"), "[]");
    // A refused write uses up the pending change too, so pressing Write again does not repeat it.
    EXPECT_FALSE(state.pending);

    eco::handle_eco_action(state, eco::Preview{eco::Measure::quiet_runner, eco::AgentKind::claude}, t.host);
    eco::handle_eco_action(state, eco::Write{}, t.host);
    ASSERT_EQ(t.toasts.size(), 2u);
    EXPECT_EQ(t.toasts[1], (core::Toast{"Written", t.dir.at("CLAUDE.md"), core::ToastLevel::Success}));
    EXPECT_TRUE(state.status.quiet_in_claude_md) << "the status is read again after a write";
    eco::handle_eco_action(state, eco::Write{}, t.host);
    EXPECT_EQ(t.toasts.size(), 2u) << "nothing pending, nothing written";

    eco::handle_eco_action(state, eco::Copy{"/compact"}, t.host);
    EXPECT_EQ(t.copied, std::vector<std::string>{"/compact"});
    EXPECT_EQ(t.toasts.back().title, "Copied");
}
