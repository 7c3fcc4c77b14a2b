// One frame of the database page's Data tab: a table of 40 columns whose
// estimate is 1,000,000 rows, its first page loaded. The frame must build in
// well under a millisecond, and what it allocates must not grow with the
// estimate: the counter "allocations" is the same for 2,000,000,000 rows.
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

void data_tab_frame(benchmark::State& state, std::int64_t estimate) {
    std::vector<std::uint32_t> ids;
    std::uint32_t start_number = 0;
    db::DbHelperClient client(
        [&](std::uint32_t number) -> std::expected<db::HelperProcess, std::string> {
            start_number = number;
            return std::make_unique<Quiet>(&ids);
        },
        [] {});
    const std::uint32_t connection = client.open_connection("postgres://localhost/bench");
    client.receive(db::HelperSaid{start_number, db::Answer{ids.back(), db::OpenedBody{1, "15"}}});

    db::SchemaSnapshot schema;
    schema.tables = {wide_table(estimate)};
    db::DbPage page;
    page.picked = db::TablePick{"public", "events"};
    db::load_picked_table(page, schema);

    quorl::Ctx ctx;
    ctx.window_width = 1400;
    ctx.window_height = 900;
    ctx.ui_scale = 1;
    load_fonts(ctx);
    auto frame = [&] {
        quorl::begin_frame(ctx, 1.0f / 60);
        db::TabFrame tab{page,    client,  connection, {db::LinkState::Connected, {}, {}}, &schema, false,
                         std::nullopt, nullptr, std::nullopt, {}, {}};
        db::data_tab(ctx, tab);
        quorl::end_frame(ctx);
    };
    // The first frames ask for the first page; it is answered, the count with it.
    for (int i = 0; i < 3; ++i) frame();
    std::vector<std::uint32_t> asked = ids;
    for (std::uint32_t id : asked) {
        db::RowsBody body;
        for (std::size_t c = 0; c < kColumns; ++c) body.columns.push_back({"column_" + std::to_string(c), "text"});
        for (std::uint64_t r = 0; r < db::page_rows; ++r) {
            db::ResultRow row;
            for (std::size_t c = 0; c < kColumns; ++c) row.push_back("value " + std::to_string(r) + "/" + std::to_string(c));
            body.rows.push_back(std::move(row));
        }
        client.receive(db::HelperSaid{start_number, db::Answer{id, std::move(body)}});
    }
    for (int i = 0; i < 3; ++i) frame();

    std::size_t counted = 0, frames = 0;
    for (auto _ : state) {
        const std::size_t before = allocations.load(std::memory_order_relaxed);
        frame();
        counted += allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    state.counters["allocations"] = frames ? double(counted) / double(frames) : 0;
    state.counters["ticks"] = double(page.ticks.size());
}

void DataTab40ColumnsMillionRows(benchmark::State& state) { data_tab_frame(state, 1'000'000); }
void DataTab40ColumnsTwoBillionRows(benchmark::State& state) { data_tab_frame(state, 2'000'000'000); }

}  // namespace

BENCHMARK(DataTab40ColumnsMillionRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(DataTab40ColumnsTwoBillionRows)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
