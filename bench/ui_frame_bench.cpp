// Builds, lays out and paints a frame of 2,000 text rows in a scroll area
// with quorl, and a comparable frame with Dear ImGui (a child region of
// 2,000 text items, NewFrame to Render), on the same 1280 x 800 window.
//
// Run: tools/bench --benchmark_filter=Frame

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "ui/quorl.h"

namespace {

constexpr int kRows = 2000;

std::vector<std::string> row_labels() {
    std::vector<std::string> labels;
    labels.reserve(kRows);
    for (int i = 0; i < kRows; ++i) labels.push_back("Row " + std::to_string(i) + " of the task list: build and test");
    return labels;
}

void quorl_frame(quorl::Ctx& ctx, const std::vector<std::string>& labels) {
    using namespace quorl;
    begin_frame(ctx, 1.0f / 60);
    Style page;
    page.width = fill();
    page.height = fill();
    page.padding = 8;
    column(ctx, page);
    Style list;
    list.label = "rows";
    list.scroll_y = true;
    list.width = fill();
    list.height = fill();
    list.gap = 2;
    column(ctx, list);
    for (const std::string& label : labels) text(ctx, label, kFontRegular, 13, theme_marker(kText), false);
    end_container(ctx);
    end_container(ctx);
    end_frame(ctx);
}

void BM_QuorlFrame(benchmark::State& state) {
    quorl::Ctx ctx;
    ctx.window_width = 1280;
    ctx.window_height = 800;
    std::vector<std::string> labels = row_labels();
    quorl_frame(ctx, labels); // warms the glyph atlas
    for (auto _ : state) {
        quorl_frame(ctx, labels);
        benchmark::DoNotOptimize(ctx.draw.vertices.data());
    }
    state.counters["vertices"] = double(ctx.draw.vertices.size());
    state.counters["batches"] = double(ctx.draw.batches.size());
}
BENCHMARK(BM_QuorlFrame)->Unit(benchmark::kMicrosecond);

void BM_ImGuiFrame(benchmark::State& state) {
    IMGUI_CHECKVERSION();
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280, 800);
    io.DeltaTime = 1.0f / 60;
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(1)));
    std::vector<std::string> labels = row_labels();
    auto frame = [&] {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::BeginChild("rows");
        for (const std::string& label : labels) ImGui::TextUnformatted(label.c_str(), label.c_str() + label.size());
        ImGui::EndChild();
        ImGui::End();
        ImGui::Render();
    };
    frame();
    for (auto _ : state) {
        frame();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    ImDrawData* data = ImGui::GetDrawData();
    state.counters["vertices"] = double(data->TotalVtxCount);
    ImGui::DestroyContext(context);
}
BENCHMARK(BM_ImGuiFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
