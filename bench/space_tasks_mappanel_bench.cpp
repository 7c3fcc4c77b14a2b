// One built frame of the code map panel over a map of 600 cards: 11 lanes,
// 580 code cards laid out under them joined by their tree, and 9 feature
// cards with links to code, in a panel of 1600 x 1000 with the view fitted.
// The goal is under 2 ms a frame.
//
// Run: tools/bench --benchmark_filter=CodeMapPanel

#include <benchmark/benchmark.h>

#include <string>

#include "space/tasks/mappanel.h"
#include "ui/quorl.h"

namespace {

// Builds a synthetic map once, then times whole frames of the panel drawn from it. Cards are
// referred to by string key, so the tree, import and feature links hold only while they spell the
// keys exactly as the cards do. The map, panel state and context outlive the frames, so each frame
// starts from what the one before left.
tasks::BoardState large_map() {
    tasks::BoardState map;
    map.scanned = 1'700'000'000;
    for (std::uint8_t kind = 0; kind < tasks::kKindCount; ++kind) {
        tasks::BoardCard lane;
        lane.key = "l:0:" + std::to_string(kind);
        lane.title = "Lane";
        lane.sub = "Frontend · 53 files";
        lane.card = tasks::CardType::Lane;
        lane.kind = kind;
        lane.span = 4;
        lane.x = float(kind) * (4 * tasks::kColumnWidth + tasks::kLaneGap);
        map.cards.push_back(lane);
        map.counts.push_back({kind, 53});
    }
    for (int i = 0; i < 580; ++i) {
        tasks::BoardCard code;
        code.key = "c:src/file" + std::to_string(i) + ".ts";
        code.title = "File " + std::to_string(i);
        code.sub = code.key.substr(2);
        code.card = tasks::CardType::Code;
        code.kind = std::uint8_t(i % tasks::kKindCount);
        const int lane = i % tasks::kKindCount, place = i / tasks::kKindCount;
        // Repeats the stride of the lane cards, so code stays under its lane. With 11 kinds, i =
        // 60 gives lane 5, place 5: column 1 of row 2.
        code.x = float(lane) * (4 * tasks::kColumnWidth + tasks::kLaneGap) + float(place % 4) * tasks::kColumnWidth;
        code.y = float(1 + place / 4) * tasks::kRowHeight;
        map.cards.push_back(code);
        if (place >= 4) {
            // Four cards fill a row, so the card directly above is 4 * 11 = 44 indices back: card
            // 44 (row 2) hangs under card 0 (row 1).
            const int parent = i - 4 * tasks::kKindCount;
            map.tree.push_back({"c:src/file" + std::to_string(parent) + ".ts", code.key});
        }
        // Without the check the first card would import file-1, which has no card.
        if (i > 0) map.imports.push_back({code.key, "c:src/file" + std::to_string(i - 1) + ".ts"});
    }
    for (std::uint32_t f = 1; f <= 9; ++f) {
        map.features.push_back({f, "Feature " + std::to_string(f), "What it does", tasks::FeatureStage::Draft});
        tasks::BoardCard card;
        card.key = "f:" + std::to_string(f);
        card.title = "Feature " + std::to_string(f);
        card.card = tasks::CardType::Feature;
        card.number = f;
        card.x = tasks::kFeatureColumnX;
        card.y = float(f) * tasks::kFeatureSpacing;
        map.cards.push_back(card);
        // Targets run from file7 to file63, so at least 64 code cards must exist.
        map.links.push_back({card.key, "c:src/file" + std::to_string(f * 7) + ".ts"});
    }
    return map;
}

void BM_CodeMapPanel_600Cards(benchmark::State& state) {
    tasks::BoardState map = large_map();
    tasks::MapPanelState panel;
    tasks::PageActions actions;
    quorl::Ctx ctx;
    ctx.window_width = 1600;
    ctx.window_height = 1000;
    tasks::MapPanelInputs in;
    in.width = 1600;
    in.height = 1000;
    auto frame = [&] {
        quorl::begin_frame(ctx, 1.0f / 60);
        tasks::code_map_panel(ctx, map, in, panel, actions);
        quorl::end_frame(ctx);
        actions.clear();
    };
    // Untimed frames keep first-frame work out of the measurement.
    for (int i = 0; i < 5; ++i) frame();
    for (auto _ : state) frame();
    state.counters["cards"] = double(map.cards.size());
}

BENCHMARK(BM_CodeMapPanel_600Cards)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
