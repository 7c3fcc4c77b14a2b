// Parses and writes documents shaped like the program's own tasks.json, and
// three generated documents of the shapes that make readers work differently,
// with our JSON library and, on the same input, with RapidJSON's DOM and
// Writer and simdjson's DOM parser. Each parse also reports the heap its tree
// holds and the peak heap while parsing, counted by the allocation hooks below.
//
// Run: tools/bench --benchmark_filter=Json

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "core/json.h"

// ---- heap counting ------------------------------------------------------------
// Every allocation of the process (ours, RapidJSON's, simdjson's) goes through
// these, which, while `counting` is on, keep the bytes in use and the highest
// figure since a reset. Timed loops run with counting off.

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

std::atomic<bool> counting{false};
std::atomic<std::int64_t> heap_in_use{0};
std::atomic<std::int64_t> heap_peak{0};

void count_in(void* p) {
    if (!p || !counting.load(std::memory_order_relaxed)) return;
    std::int64_t now = heap_in_use.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p))) +
                       static_cast<std::int64_t>(malloc_usable_size(p));
    std::int64_t peak = heap_peak.load(std::memory_order_relaxed);
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
    }
}

void count_out(void* p) {
    if (p && counting.load(std::memory_order_relaxed)) heap_in_use.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)));
}

}  // namespace

extern "C" {
void* malloc(std::size_t n) {
    void* p = __libc_malloc(n);
    count_in(p);
    return p;
}
void* calloc(std::size_t count, std::size_t n) {
    void* p = __libc_calloc(count, n);
    count_in(p);
    return p;
}
void* realloc(void* old, std::size_t n) {
    count_out(old);
    void* p = __libc_realloc(old, n);
    count_in(p ? p : (n ? old : nullptr));
    return p;
}
void free(void* p) {
    count_out(p);
    __libc_free(p);
}
void* memalign(std::size_t alignment, std::size_t n) {
    void* p = __libc_memalign(alignment, n);
    count_in(p);
    return p;
}
void* aligned_alloc(std::size_t alignment, std::size_t n) { return memalign(alignment, n); }
int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
    void* p = memalign(alignment, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}

namespace {

// Runs `parse` once outside the timed loop and reports, in MB, the heap the
// result holds (`tree_MB`) and the most the heap grew while parsing (`peak_MB`).
template <class Parse>
void report_memory(benchmark::State& state, Parse parse) {
    heap_in_use.store(0);
    heap_peak.store(0);
    counting.store(true);
    auto result = parse();
    counting.store(false);
    std::int64_t after = heap_in_use.load();
    std::int64_t peak = heap_peak.load();
    std::int64_t before = 0;
    benchmark::DoNotOptimize(result);
    constexpr double kMB = 1024.0 * 1024.0;
    state.counters["tree_MB"] = static_cast<double>(after - before) / kMB;
    state.counters["peak_MB"] = static_cast<double>(peak - before) / kMB;
}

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

// Decimal text of a random double with `digits` significant digits, as
// coordinate files print them.
std::string long_float(std::mt19937& random, double low, double high, int digits) {
    std::uniform_real_distribution<double> pick(low, high);
    char buffer[40];
    int n = std::snprintf(buffer, sizeof buffer, "%.*g", digits, pick(random));
    return std::string(buffer, static_cast<std::size_t>(n));
}

// A GeoJSON-like feature collection: polygons whose rings are arrays of
// [longitude, latitude] pairs of 15 to 17 significant digits.
std::string make_geo_document(std::size_t target_bytes) {
    std::mt19937 random(7);
    std::string out = "{\"type\":\"FeatureCollection\",\"features\":[\n";
    for (int feature = 0; out.size() < target_bytes; ++feature) {
        if (feature) out += ",\n";
        out += "{\"type\":\"Feature\",\"properties\":{\"name\":\"region " + std::to_string(feature) +
               "\"},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[";
        for (int ring = 0, rings = 1 + static_cast<int>(random() % 2); ring < rings; ++ring) {
            out += ring ? ",[" : "[";
            for (int point = 0, points = 20 + static_cast<int>(random() % 200); point < points; ++point) {
                if (point) out += ",";
                int digits = 15 + static_cast<int>(random() % 3);
                out += "[" + long_float(random, -180, 180, digits) + "," + long_float(random, -90, 90, digits) + "]";
            }
            out += "]";
        }
        out += "]}}";
    }
    out += "\n]}";
    return out;
}

// A catalogue of many small objects: integer ids and counts, short strings,
// a short array of tags, now and then a nested object.
std::string make_catalogue_document(std::size_t target_bytes) {
    std::mt19937 random(11);
    const char* words[] = {"red", "blue", "steel", "oak", "large", "small", "kit", "pack", "set", "pro"};
    auto word = [&] { return std::string(words[random() % 10]); };
    std::string out = "{\"items\":[";
    for (int id = 1; out.size() < target_bytes; ++id) {
        if (id > 1) out += ",";
        out += "{\"id\":" + std::to_string(id) + ",\"sku\":\"" + word() + "-" + std::to_string(random() % 1000) +
               "\",\"name\":\"" + word() + " " + word() + "\",\"price\":" + std::to_string(random() % 10000) +
               ",\"stock\":" + std::to_string(random() % 50) + ",\"tags\":[\"" + word() + "\",\"" + word() + "\"]";
        if (random() % 4 == 0) out += ",\"size\":{\"w\":" + std::to_string(random() % 100) + ",\"h\":" + std::to_string(random() % 100) + "}";
        out += ",\"active\":" + std::string(random() % 2 ? "true" : "false") + "}";
    }
    out += "]}";
    return out;
}

// A social feed: posts with long texts of many scripts, escapes, and nested
// user and entity objects.
std::string make_feed_document(std::size_t target_bytes) {
    std::mt19937 random(13);
    const char* pieces[] = {"hello", "world", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "caf\xC3\xA9",
                            "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\\n", "\\\"quote\\\"",
                            "\\u00e9t\\u00e9", "\xF0\x9F\x98\x80", "\\ud83d\\ude80", "https:\\/\\/example.org\\/p",
                            "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87", "#tag", "@user"};
    auto text = [&](int words) {
        std::string t;
        for (int i = 0; i < words; ++i) t += std::string(i ? " " : "") + pieces[random() % 14];
        return t;
    };
    std::string out = "{\"statuses\":[";
    for (int id = 1; out.size() < target_bytes; ++id) {
        if (id > 1) out += ",";
        out += "{\"id\":" + std::to_string(500'000'000'000'000'000 + id) + ",\"text\":\"" + text(20 + static_cast<int>(random() % 30)) +
               "\",\"user\":{\"id\":" + std::to_string(random()) + ",\"name\":\"" + text(2) + "\",\"screen_name\":\"u" +
               std::to_string(random() % 10000) + "\",\"description\":\"" + text(10 + static_cast<int>(random() % 20)) +
               "\",\"followers_count\":" + std::to_string(random() % 100000) + ",\"verified\":false}," +
               "\"entities\":{\"hashtags\":[{\"text\":\"" + text(1) + "\",\"indices\":[" + std::to_string(random() % 100) + "," +
               std::to_string(random() % 100 + 100) + "]}],\"urls\":[]},\"retweet_count\":" + std::to_string(random() % 500) +
               ",\"favorited\":false,\"lang\":\"en\",\"in_reply_to\":null}";
    }
    out += "],\"search_metadata\":{\"count\":100,\"max_id\":\"" + std::to_string(random()) + "\"}}";
    return out;
}

// The documents by their benchmark argument: 1, 20 and 100 are tasks files of
// that many megabytes; 2001, 2002 and 2003 the three generated shapes.
enum Shape { kGeo = 2001, kCatalogue = 2002, kFeed = 2003 };

const std::string& document(std::int64_t which) {
    static std::string one = make_tasks_document(1u << 20);
    static std::string twenty = make_tasks_document(20u << 20);
    static std::string geo = make_geo_document(2u << 20);
    static std::string catalogue = make_catalogue_document(1'700'000);
    static std::string feed = make_feed_document(600'000);
    switch (which) {
    case 1: return one;
    case 20: return twenty;
    case kGeo: return geo;
    case kCatalogue: return catalogue;
    case kFeed: return feed;
    default: {
        static std::string hundred = make_tasks_document(100u << 20);
        return hundred;
    }
    }
}

void label(benchmark::State& state, std::int64_t which) {
    switch (which) {
    case kGeo: state.SetLabel("geo"); break;
    case kCatalogue: state.SetLabel("catalogue"); break;
    case kFeed: state.SetLabel("feed"); break;
    default: state.SetLabel("tasks " + std::to_string(which) + " MB");
    }
}

void report(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

std::unique_ptr<rapidjson::Document> rapidjson_parse(const std::string& text) {
    auto doc = std::make_unique<rapidjson::Document>();
    doc->Parse(text.data(), text.size());
    return doc;
}

void BM_JsonParse_Ours(benchmark::State& state) {
    const std::string& text = document(state.range(0));
    label(state, state.range(0));
    for (auto _ : state) {
        auto value = core::json_parse(text);
        if (!value) state.SkipWithError("document did not parse");
        benchmark::DoNotOptimize(value);
    }
    report(state, text.size());
    report_memory(state, [&] { return core::json_parse(text); });
}

void BM_JsonParse_RapidJson(benchmark::State& state) {
    const std::string& text = document(state.range(0));
    label(state, state.range(0));
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        if (doc.HasParseError()) state.SkipWithError("document did not parse");
        benchmark::DoNotOptimize(doc);
    }
    report(state, text.size());
    report_memory(state, [&] { return rapidjson_parse(text); });
}

// simdjson needs padding after the text; the copy is made once, outside the
// loop, and its parser is reused as its documentation advises.
void BM_JsonParse_Simdjson(benchmark::State& state) {
    const std::string& text = document(state.range(0));
    label(state, state.range(0));
    simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root)) state.SkipWithError("document did not parse");
        benchmark::DoNotOptimize(root);
    }
    report(state, text.size());
    report_memory(state, [&] {
        auto fresh = std::make_unique<simdjson::dom::parser>();
        simdjson::dom::element root;
        if (fresh->parse(padded).get(root)) state.SkipWithError("document did not parse");
        return fresh;
    });
}

// Dropping a parsed tree of the 100 MB tasks document.
void BM_JsonFree_Ours(benchmark::State& state) {
    const std::string& text = document(100);
    for (auto _ : state) {
        state.PauseTiming();
        auto value = core::json_parse(text);
        state.ResumeTiming();
        value.reset();
    }
}

void BM_JsonFree_RapidJson(benchmark::State& state) {
    const std::string& text = document(100);
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = rapidjson_parse(text);
        state.ResumeTiming();
        doc.reset();
    }
}

void BM_JsonWriteCompact_Ours(benchmark::State& state) {
    const std::string& text = document(state.range(0));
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
    const std::string& text = document(state.range(0));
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
    const std::string& text = document(state.range(0));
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

BENCHMARK(BM_JsonParse_Ours)->Arg(1)->Arg(20)->Arg(kGeo)->Arg(kCatalogue)->Arg(kFeed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParse_RapidJson)->Arg(1)->Arg(20)->Arg(kGeo)->Arg(kCatalogue)->Arg(kFeed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParse_Simdjson)->Arg(1)->Arg(20)->Arg(kGeo)->Arg(kCatalogue)->Arg(kFeed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParse_Ours)->Arg(100)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParse_RapidJson)->Arg(100)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonFree_Ours)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonFree_RapidJson)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonWriteCompact_Ours)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonWriteCompact_RapidJson)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonWriteIndented_Ours)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
