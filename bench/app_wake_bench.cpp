// Handing results to the UI thread: the cost of one App event through the
// channel and wake-up, with bursts of different sizes drained at once, and
// with several threads sending while the UI side drains.

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "app/events.h"

namespace {

void BM_SendThenDrainBurst(benchmark::State& state) {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    std::int64_t posts = 0;
    app::AppChannel channel = app::make_app_channel(flag, [&] { ++posts; });
    const std::int64_t burst = state.range(0);
    const std::string chunk(64, 'x');
    for (auto _ : state) {
        for (std::int64_t i = 0; i < burst; ++i) app::wake_app(channel.wake, app::PaneOutput{1, chunk});
        flag->store(false);
        while (auto event = channel.events.try_receive()) benchmark::DoNotOptimize(event);
    }
    state.SetItemsProcessed(state.iterations() * burst);
    state.counters["posts_per_burst"] = static_cast<double>(posts) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SendThenDrainBurst)->Arg(1)->Arg(64)->Arg(8192);

void BM_FourSendersOneDrain(benchmark::State& state) {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    app::AppChannel channel = app::make_app_channel(flag, [] {});
    constexpr int senders = 4;
    constexpr int per_sender = 20000;
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int t = 0; t < senders; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < per_sender; ++i) app::wake_app(channel.wake, app::PaneExited{1});
            });
        int taken = 0;
        while (taken < senders * per_sender) {
            flag->store(false);
            while (channel.events.try_receive()) ++taken;
        }
        for (std::thread& t : threads) t.join();
    }
    state.SetItemsProcessed(state.iterations() * senders * per_sender);
}
BENCHMARK(BM_FourSendersOneDrain)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
