// The text engine's per-frame cost on the built-in fonts: a focused
// multi-line field of a few thousand bytes taking one typed character per
// frame (rows wrapped before the keys and again after the edit), caret moves
// by cluster over mixed text, and a long single-line field scrolled to its end.
#include <benchmark/benchmark.h>

#include <string>

#include "ui/quorl.h"
#include "ui/textedit.h"

namespace {

std::string sample_text(std::size_t bytes) {
    const std::string line = "The quick brown fox jumps over the lazy dog, caf\xC3\xA9 na\xC3\xAFve \xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD.\n";
    std::string s;
    while (s.size() < bytes) s += line;
    return s;
}

void typing_into_a_multi_line_field(benchmark::State& state) {
    quorl::Ctx ctx;
    quorl::FontEditMetrics metrics(ctx, quorl::kFontRegular, 13);
    const std::string start = sample_text(std::size_t(state.range(0)));
    std::string text = start;
    quorl::TextEditState s;
    s.cursor = s.anchor = text.size() / 2;
    quorl::EditOptions o;
    o.multiline = true;
    o.area = {0, 0, 420, 300};
    o.row_height = 18;
    quorl::EditInput in;
    in.typed = "x";
    double now = 0;
    for (auto _ : state) {
        in.now = now += 0.1;
        quorl::EditResult r = quorl::edit_step(s, text, o, in, metrics, nullptr);
        benchmark::DoNotOptimize(r.rows.data());
        if (text.size() > start.size() + 4096) {
            text = start;
            s = {};
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(typing_into_a_multi_line_field)->Arg(1 << 10)->Arg(1 << 13);

void stepping_by_cluster(benchmark::State& state) {
    const std::string text = sample_text(1 << 14);
    for (auto _ : state) {
        std::size_t stops = 0;
        for (std::size_t p = 0; p < text.size(); p = quorl::grapheme_right(text, p)) ++stops;
        for (std::size_t p = text.size(); p > 0; p = quorl::grapheme_left(text, p)) ++stops;
        benchmark::DoNotOptimize(stops);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 2 * (1 << 14));
}
BENCHMARK(stepping_by_cluster);

void end_of_a_long_single_line(benchmark::State& state) {
    quorl::Ctx ctx;
    quorl::FontEditMetrics metrics(ctx, quorl::kFontRegular, 13);
    std::string text(2000, 'a');
    quorl::TextEditState s;
    quorl::EditOptions o;
    o.area = {0, 0, 300, 20};
    quorl::EditInput in;
    in.key_presses[quorl::kKeyEnd] = 1;
    for (auto _ : state) {
        s.cursor = s.anchor = 0;
        quorl::edit_step(s, text, o, in, metrics, nullptr);
        benchmark::DoNotOptimize(s.scroll_x);
    }
}
BENCHMARK(end_of_a_long_single_line);

} // namespace

BENCHMARK_MAIN();
