// A frame of the main window that the views skip: the overlay compares the
// fingerprint of its input with the last one and builds nothing. The input
// holds a Manager chat of 1,000 messages and a log of 5,000 lines, so the
// skip costs what hashing the input costs. Beside it, the same input hashed
// with every text of the chat and the log (instead of their revision
// numbers), which the skip must not cost.
//
// Run: tools/bench --benchmark_filter=Fingerprint

#include <benchmark/benchmark.h>

#include <string>

#include "space/views/fingerprint.h"
#include "space/views/overlay.h"
#include "core/siphash.h"
#include "ui/quorl.h"

namespace {

views::FrameInput big_input() {
    views::FrameInput in;
    in.client_width = 1600;
    in.client_height = 1000;
    in.scale = 1;
    in.colours.ui_background = 0x1b1b1f;
    in.flags.tabs = {{"tessaloo", 0, true}, {"site", 1, false}};
    for (std::uint64_t i = 0; i < 1000; ++i)
        in.manager_chat.push_back({"Message " + std::to_string(i) + ": " + std::string(200 + i % 300, 'm'), i + 1});
    for (std::uint64_t i = 0; i < 5000; ++i)
        in.log_lines.push_back({"2026-12-31T01:00:00 INFO server: GET /api/items/" + std::to_string(i * 37) + " 200 " +
                                    std::string(i % 90, 'x'),
                                i + 1});
    return in;
}

void BM_Fingerprint_SkippedFrame(benchmark::State& state) {
    const views::FrameInput input = big_input();
    quorl::Ctx ctx;
    views::Overlay overlay;
    auto now = views::Clock::now();
    // Built until it rests; from then on every frame is skipped.
    for (int i = 0; i < 600 && (overlay.dirty || overlay.next_frame_at); ++i) {
        now += std::chrono::milliseconds(16);
        views::overlay_frame(overlay, ctx, input, now);
        if (overlay.next_frame_at && !overlay.dirty) break;
    }
    const std::uint64_t built = overlay.frames_built;
    for (auto _ : state) benchmark::DoNotOptimize(views::overlay_frame(overlay, ctx, input, now));
    if (overlay.frames_built != built) state.SkipWithError("a frame was built: the skip was not measured");
    state.counters["records"] = static_cast<double>(input.manager_chat.size() + input.log_lines.size());
}

// The peer: the same records hashed by their whole texts.
void BM_Fingerprint_WholeTexts(benchmark::State& state) {
    const views::FrameInput input = big_input();
    for (auto _ : state) {
        core::SipHasher h;
        h.write_u64(views::fingerprint(input));
        for (const auto* list : {&input.manager_chat, &input.log_lines}) {
            h.write_u64(list->size());
            for (const views::TextRecord& r : *list) h.write_text(r.text);
        }
        benchmark::DoNotOptimize(h.finish());
    }
}

}  // namespace

BENCHMARK(BM_Fingerprint_SkippedFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fingerprint_WholeTexts)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
