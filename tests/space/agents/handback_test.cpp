#include "space/agents/handback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

using agents::ActionQueue;
using agents::JobFlags;
using agents::JobKind;

TEST(ActionQueue, applies_in_recording_order_and_defers_actions_recorded_while_applying) {
    ActionQueue<int> queue;
    queue.record(1);
    queue.record(2);
    queue.record(3);
    std::vector<int> applied;
    queue.apply_all([&](int action) {
        applied.push_back(action);
        if (action == 2) queue.record(20);  // recorded during the drain
    });
    EXPECT_EQ(applied, (std::vector<int>{1, 2, 3}));
    ASSERT_FALSE(queue.empty());
    applied.clear();
    queue.apply_all([&](int action) { applied.push_back(action); });
    EXPECT_EQ(applied, (std::vector<int>{20}));
    EXPECT_TRUE(queue.empty());
}

TEST(JobFlags, a_second_start_is_refused_until_the_result_and_a_new_project_clears_all) {
    JobFlags flags;
    EXPECT_TRUE(flags.try_start(JobKind::CodeMap));
    EXPECT_FALSE(flags.try_start(JobKind::CodeMap));
    EXPECT_TRUE(flags.try_start(JobKind::GitRefresh));
    flags.finish(JobKind::CodeMap);
    EXPECT_TRUE(flags.try_start(JobKind::CodeMap));
    flags.clear_all();
    EXPECT_FALSE(flags.running(JobKind::CodeMap));
    EXPECT_FALSE(flags.running(JobKind::GitRefresh));
}

TEST(JobFlags, a_result_for_a_project_that_is_no_longer_open_changes_nothing) {
    JobFlags flags;
    std::optional<std::string> open = "/work/a";
    ASSERT_TRUE(flags.try_start(JobKind::CodeMap));
    // The user opens another project; its own scan starts.
    open = "/work/b";
    flags.clear_all();
    ASSERT_TRUE(flags.try_start(JobKind::CodeMap));
    const auto arrive = [&](const std::string& project) {
        if (agents::result_is_current(open, project)) flags.finish(JobKind::CodeMap);
    };
    arrive("/work/a");
    EXPECT_TRUE(flags.running(JobKind::CodeMap)) << "the stale result must not clear b's flag";
    arrive("/work/b");
    EXPECT_FALSE(flags.running(JobKind::CodeMap));
    EXPECT_FALSE(agents::result_is_current(std::nullopt, "/work/b"));
}

TEST(AgentEventSink, serialises_callers_and_keeps_each_event_whole) {
    std::vector<std::pair<std::uint64_t, std::string>> seen;
    std::atomic<int> inside{0};
    bool overlapped = false;
    auto sink = std::make_shared<agents::AgentEventSink>(
        [&](std::uint64_t key, std::uint64_t, agents::AgentEvent event) {
            if (inside.fetch_add(1) != 0) overlapped = true;
            seen.emplace_back(key, event.text);
            std::this_thread::yield();
            inside.fetch_sub(1);
        });
    std::vector<std::thread> readers;
    for (std::uint64_t key = 1; key <= 4; ++key)
        readers.emplace_back([sink, key] {
            for (int i = 0; i < 200; ++i) (*sink)(key, 1, {agents::AgentEvent::Kind::Line, "line"});
        });
    for (auto& reader : readers) reader.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(seen.size(), 800u);
}

TEST(JobThread, runs_its_body_on_another_thread) {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<std::thread::id> ran_on;
    agents::start_job_thread([&] {
        std::lock_guard lock(mutex);
        ran_on = std::this_thread::get_id();
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(10), [&] { return ran_on.has_value(); }))
        << "the job thread did not run within 10 s";
    EXPECT_NE(*ran_on, std::this_thread::get_id());
}

TEST(MapNodeAsk, logs_the_question_and_warns_that_nothing_was_sent) {
    const agents::MapNodeAskAnswer answer = agents::ask_agent_about_map_node("Ada", "Login form", "héllo", 2);
    EXPECT_EQ(answer.log_line, "Asked agent Ada about Login form: 5 chars, 2 attachments");
    EXPECT_EQ(answer.notice_title, "No coding agent to ask");
    EXPECT_EQ(answer.notice_text, "Coding agents can't be set up yet, so the prompt was not sent.");
}
