// The table view's per-frame read of its rows over cached pages, which must
// allocate nothing, and the decoding of one helper answer of a whole page
// (200 rows of 20 columns), which must take well under a millisecond.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "space/db/client.h"
#include "space/db/wire.h"

namespace {

// Two benchmarks share one page builder. The first drives the client over a link that only records
// request ids, answers those ids by hand, then slides a window over the cached rows and charges
// each allocation made during the read to the run. The second encodes such a page once and times
// its decoding alone. The count covers the whole process, so the loop takes the difference around
// each read instead of the total.
std::atomic<std::size_t> allocations{0};

}  // namespace

// Counting replacements of the global allocation functions; GCC cannot
// see that the counting operator new pairs with free here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    // Relaxed order is enough: the number itself is wanted, and no other data is published through
    // it.
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhausted memory here, so a request for 0
    // bytes asks for 1.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr std::size_t kColumns = 20;

db::RowsBody page_body(std::uint64_t first) {
    db::RowsBody body;
    for (std::size_t c = 0; c < kColumns; ++c) body.columns.push_back({"column_" + std::to_string(c), "text"});
    for (std::uint64_t r = 0; r < db::page_rows; ++r) {
        db::ResultRow row;
        // Columns 3, 10 and 17 are null and the other 17 hold text, so decoding meets both kinds
        // in each row. With first = 200, row 0 starts with "value 200/0".
        for (std::size_t c = 0; c < kColumns; ++c)
            row.push_back(c % 7 == 3 ? std::nullopt
                                     : std::optional<std::string>("value " + std::to_string(first + r) + "/" +
                                                                  std::to_string(c)));
        body.rows.push_back(std::move(row));
    }
    body.total = 100000;
    return body;
}

// A helper that takes every request and answers none by itself.
class Quiet final : public db::HelperLink {
public:
    explicit Quiet(std::vector<std::uint32_t>* ids) : ids_(ids) {}
    bool send(std::string payload) override {
        // A payload that does not decode leaves no id behind, yet still counts as sent.
        if (auto decoded = db::decode_request(payload)) ids_->push_back(decoded->id);
        return true;
    }

private:
    std::vector<std::uint32_t>* ids_;
};

void rows_window_over_cached_pages(benchmark::State& state) {
    // Both locals are captured by reference and written when the client starts its helper or
    // sends, so they are declared before the client and outlive it.
    std::vector<std::uint32_t> ids;
    std::uint32_t start_number = 0;
    db::DbHelperClient client(
        [&](std::uint32_t number) -> std::expected<db::HelperProcess, std::string> {
            start_number = number;
            return std::make_unique<Quiet>(&ids);
        },
        [] {});
    const std::uint32_t connection = client.open_connection("postgres://localhost/bench");
    // The newest id is taken as the open request's, so this must come before anything else is
    // asked; the start number ties the answer to the helper just started.
    client.receive(db::HelperSaid{start_number, db::Answer{ids.back(), db::OpenedBody{1, "15"}}});
    db::TableQuery query;
    query.table = {"public", "orders"};
    // Pages 0 to 2 asked for and answered.
    const std::size_t before = ids.size();
    client.fetch_rows(connection, query, 0, 3 * db::page_rows);
    // Requests are matched to pages by their order after `before`: the second one gets the rows
    // from 200 on.
    for (std::size_t i = before; i < ids.size(); ++i)
        client.receive(db::HelperSaid{start_number, db::Answer{ids[i], page_body((i - before) * db::page_rows)}});
    client.take_events();

    const db::RowSource source{connection, nullptr};
    std::size_t allocated = 0;
    std::uint64_t first = 0;
    for (auto _ : state) {
        const std::size_t at = allocations.load(std::memory_order_relaxed);
        db::RowsView view = db::rows_window(&client, source, query, first, 48);
        std::size_t present = 0;
        for (std::size_t i = 0; i < view.size(); ++i) present += view.row(i) != nullptr;
        benchmark::DoNotOptimize(present);
        allocated += allocations.load(std::memory_order_relaxed) - at;
        // With pages of 200 rows, first stays below 552, so a window of 48 ends within the 600
        // loaded rows. Steps of 37 also cross page borders: first = 185 covers rows 185 to 232.
        first = (first + 37) % (3 * db::page_rows - 48);
    }
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
    // The check uses the sum, since a single allocation in a long run would hardly show in the
    // average.
    if (allocated != 0) state.SkipWithError("rows_window allocated over cached pages");
}
BENCHMARK(rows_window_over_cached_pages);

void decode_a_page_of_200_by_20(benchmark::State& state) {
    const std::string bytes = db::encode_answer(db::Answer{7, page_body(0)});
    for (auto _ : state) {
        auto answer = db::decode_answer(bytes);
        benchmark::DoNotOptimize(answer);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(decode_a_page_of_200_by_20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
