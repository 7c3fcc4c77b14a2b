// One frame of the database page's Data tab: a table of 40 columns whose
// estimate is 1,000,000 rows, its first page loaded. The frame must build in
// well under a millisecond, and what it allocates must not grow with the
// estimate: the counter "allocations" is the same for 2,000,000,000 rows.
//
// Then the frame that first draws the rows of the first page of a table of
// 200,000 rows once they arrive.
//
// Run: tools/bench --benchmark_filter=DataTab
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "render/builtin.h"
#include "space/db/pageframe.h"
#include "space/db/wire.h"
#include "ui/ctx.h"
#include "ui/quorl.h"

namespace {

std::atomic<std::size_t> allocations{0};

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr std::size_t kColumns = 40;

// A helper that takes every request and answers none by itself.
class Quiet final : public db::HelperLink {
public:
    explicit Quiet(std::vector<std::uint32_t>* ids) : ids_(ids) {}
    bool send(std::string payload) override {
        if (auto decoded = db::decode_request(payload)) ids_->push_back(decoded->id);
        return true;
    }

private:
    std::vector<std::uint32_t>* ids_;
};

db::TableInfo wide_table(std::int64_t estimate) {
    db::TableInfo table;
    table.schema = "public";
    table.name = "events";
    table.row_estimate = estimate;
    for (std::size_t c = 0; c < kColumns; ++c) {
        db::ColumnInfo column;
        column.name = "column_" + std::to_string(c);
        column.type = c % 3 == 0 ? "integer" : "text";
        if (c == 0) column.key_position = 1;
        table.columns.push_back(column);
    }
    return table;
}

void load_fonts(quorl::Ctx& ctx) {
    auto bytes = [](std::span<const std::uint8_t> s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    const std::int32_t font = quorl::add_font(ctx, bytes(render::builtin::jetbrainsmono_regular_ttf()));
    for (std::uint32_t role = 0; role < 5; ++role) quorl::set_font_role(ctx, role, font);
}

// A Data tab on the wide table over a helper that answers nothing by
// itself: `answer` gives every page asked so far its rows.
struct DataTabBench {
    std::vector<std::uint32_t> ids;
    std::uint32_t start_number = 0;
    db::DbHelperClient client{[this](std::uint32_t number) -> std::expected<db::HelperProcess, std::string> {
                                  start_number = number;
                                  return std::make_unique<Quiet>(&ids);
                              },
                              [] {}};
    std::uint32_t connection = 0;
    db::SchemaSnapshot schema;
    db::DbPage page;
    quorl::Ctx ctx;

    explicit DataTabBench(std::int64_t estimate) {
        connection = client.open_connection("postgres://localhost/bench");
        client.receive(db::HelperSaid{start_number, db::Answer{ids.back(), db::OpenedBody{1, "15"}}});
        schema.tables = {wide_table(estimate)};
        page.picked = db::TablePick{"public", "events"};
        db::load_picked_table(page, schema);
        ctx.window_width = 1400;
        ctx.window_height = 900;
        ctx.ui_scale = 1;
        load_fonts(ctx);
    }

    void frame() {
        quorl::begin_frame(ctx, 1.0f / 60);
        db::TabFrame tab{page,    client,  connection, {db::LinkState::Connected, {}, {}}, &schema, false,
                         std::nullopt, nullptr, std::nullopt, {}, {}};
        db::data_tab(ctx, tab);
        quorl::end_frame(ctx);
    }

    // `long_values`: each text value is wider than its column, so the frame
    // cuts it with "…" (and keeps its whole text for the tooltip).
    void answer(bool long_values = false) {
        std::vector<std::uint32_t> asked = ids;
        for (std::uint32_t id : asked) {
            db::RowsBody body;
            for (std::size_t c = 0; c < kColumns; ++c) body.columns.push_back({"column_" + std::to_string(c), "text"});
            for (std::uint64_t r = 0; r < db::page_rows; ++r) {
                db::ResultRow row;
                for (std::size_t c = 0; c < kColumns; ++c)
                    row.push_back("value " + std::to_string(r) + "/" + std::to_string(c) +
                                  (long_values ? " of a row whose text runs past the width of its column" : ""));
                body.rows.push_back(std::move(row));
            }
            client.receive(db::HelperSaid{start_number, db::Answer{id, std::move(body)}});
        }
    }
};

void data_tab_frame(benchmark::State& state, std::int64_t estimate) {
    DataTabBench bench(estimate);
    // The first frames ask for the first page; it is answered, the count with it.
    for (int i = 0; i < 3; ++i) bench.frame();
    bench.answer();
    for (int i = 0; i < 3; ++i) bench.frame();

    std::size_t counted = 0, frames = 0;
    for (auto _ : state) {
        const std::size_t before = allocations.load(std::memory_order_relaxed);
        bench.frame();
        counted += allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    state.counters["allocations"] = frames ? double(counted) / double(frames) : 0;
    state.counters["ticks"] = double(bench.page.ticks.size());
}

// The frame that first draws the page's rows once they arrive: its texts
// are measured and its glyphs drawn for the first time. Arg 1: every text
// value is cut.
void DataTabFirstFrameWithRows(benchmark::State& state) {
    std::size_t nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<DataTabBench>(200'000);
        for (int i = 0; i < 3; ++i) bench->frame();
        bench->answer(state.range(0) != 0);
        state.ResumeTiming();
        bench->frame();
        state.PauseTiming();
        nodes = bench->ctx.nodes.size();
        bench.reset();
        state.ResumeTiming();
    }
    state.counters["nodes"] = double(nodes);
}

void DataTab40ColumnsMillionRows(benchmark::State& state) { data_tab_frame(state, 1'000'000); }
void DataTab40ColumnsTwoBillionRows(benchmark::State& state) { data_tab_frame(state, 2'000'000'000); }

}  // namespace

BENCHMARK(DataTab40ColumnsMillionRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(DataTab40ColumnsTwoBillionRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(DataTabFirstFrameWithRows)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
