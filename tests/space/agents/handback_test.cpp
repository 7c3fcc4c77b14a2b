#include "space/agents/handback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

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
