// The rounds of a SCRAM login's key (PBKDF2-HMAC-SHA-256), in rounds per
// second: the login refuses counts above ScramClient::max_iterations so
// that they end well inside its deadline, and the margin is read here.
//
// Run: tools/bench --benchmark_filter=ScramRounds
#include <benchmark/benchmark.h>

#include "space/db/helper/auth.h"

namespace {

void ScramRounds(benchmark::State& state) {
    const auto rounds = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(dbhelper::pbkdf2_sha256("a password", "0123456789abcdef", rounds));
    state.counters["rounds_per_second"] =
        benchmark::Counter(static_cast<double>(rounds) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ScramRounds)->Arg(4096)->Arg(static_cast<int>(dbhelper::ScramClient::max_iterations))->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
