// Parses and writes documents shaped like the program's own tasks.json with
// our JSON library and, on the same input, with RapidJSON's DOM and Writer.
//
// Run: tools/bench --benchmark_filter=Json

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <random>
#include <string>

#include "core/json.h"

namespace {

// A tasks.json of about `target_bytes`: nested objects, strings with escapes
// and non-ASCII text, integers and decimals, arrays of tags and history.
std::string make_tasks_document(std::size_t target_bytes) {
    std::mt19937 random(42);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* words[] = {"fix", "login", "page", "cache", "retry", "parser", "caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC",
                           "build", "flaky", "test", "\\\"quoted\\\"", "path\\\\to", "line\\nbreak", "tab\\tbed"};
    const char* statuses[] = {"backlog", "planned", "running", "review", "done"};
    std::string out = "{\n  \"version\": 3,\n  \"tasks\": [\n";
    for (int id = 1; out.size() < target_bytes; ++id) {
        if (id > 1) out += ",\n";
        std::string title;
        for (int w = 0, n = 3 + pick(6); w < n; ++w) title += std::string(w ? " " : "") + words[pick(15)];
        out += "    {\n      \"id\": " + std::to_string(id) + ",\n      \"title\": \"" + title +
               "\",\n      \"status\": \"" + statuses[pick(5)] + "\",\n      \"priority\": " +
               std::to_string(pick(5)) + ",\n      \"estimate\": " + std::to_string(pick(100)) + "." +
               std::to_string(pick(100)) + ",\n      \"created\": " + std::to_string(1'700'000'000 + id * 37) +
               ",\n      \"agent\": {\"name\": \"worker-" + std::to_string(pick(8)) +
               "\", \"branch\": \"task/" + std::to_string(id) + "\", \"busy\": " + (pick(2) ? "true" : "false") +
               ", \"cost\": -0.5e-3},\n      \"tags\": [";
        for (int t = 0, n = pick(4); t < n; ++t) out += std::string(t ? ", " : "") + "\"" + words[pick(15)] + "\"";
        out += "],\n      \"history\": [";
        for (int h = 0, n = 1 + pick(3); h < n; ++h)
            out += std::string(h ? ", " : "") + "{\"at\": " + std::to_string(1'700'000'000 + h) +
                   ", \"to\": \"" + statuses[pick(5)] + "\", \"note\": null}";
        out += "]\n    }";
    }
    out += "\n  ]\n}";
    return out;
}

const std::string& document(std::size_t megabytes) {
    static std::string one = make_tasks_document(1u << 20);
    static std::string twenty = make_tasks_document(20u << 20);
    return megabytes == 1 ? one : twenty;
}

void report(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_JsonParse_Ours(benchmark::State& state) {
    const std::string& text = document(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto value = core::json_parse(text);
        if (!value) state.SkipWithError("document did not parse");
        benchmark::DoNotOptimize(value);
    }
    report(state, text.size());
}

void BM_JsonParse_RapidJson(benchmark::State& state) {
    const std::string& text = document(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        if (doc.HasParseError()) state.SkipWithError("document did not parse");
        benchmark::DoNotOptimize(doc);
    }
    report(state, text.size());
}

void BM_JsonWriteCompact_Ours(benchmark::State& state) {
    const std::string& text = document(static_cast<std::size_t>(state.range(0)));
    core::Json value = *core::json_parse(text);
    std::size_t written = 0;
    for (auto _ : state) {
        std::string out = core::json_to_compact_text(value);
        written = out.size();
        benchmark::DoNotOptimize(out);
    }
    report(state, written);
}

void BM_JsonWriteCompact_RapidJson(benchmark::State& state) {
    const std::string& text = document(static_cast<std::size_t>(state.range(0)));
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    std::size_t written = 0;
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        written = buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    report(state, written);
}

void BM_JsonWriteIndented_Ours(benchmark::State& state) {
    const std::string& text = document(static_cast<std::size_t>(state.range(0)));
    core::Json value = *core::json_parse(text);
    std::size_t written = 0;
    for (auto _ : state) {
        std::string out = core::json_to_text(value);
        written = out.size();
        benchmark::DoNotOptimize(out);
    }
    report(state, written);
}

}  // namespace

BENCHMARK(BM_JsonParse_Ours)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParse_RapidJson)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonWriteCompact_Ours)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonWriteCompact_RapidJson)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonWriteIndented_Ours)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
