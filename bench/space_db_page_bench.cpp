// Decodes the helper's answer for one page of a table: 200 rows of 20
// columns, cells of 4 to 40 bytes with one NULL in ten, as FetchRows
// answers it. One decode must take under 1 ms.
//
// Run: tools/bench --benchmark_filter=db_page

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "space/db/wire.h"

namespace {

std::string page_answer() {
    std::mt19937 random(11);
    db::RowsBody body;
    for (int c = 0; c < 20; ++c) body.columns.push_back({"column_" + std::to_string(c), c % 3 ? "text" : "integer"});
    for (int r = 0; r < 200; ++r) {
        db::ResultRow row;
        for (int c = 0; c < 20; ++c) {
            if (random() % 10 == 0) {
                row.emplace_back();
                continue;
            }
            std::string cell(4 + random() % 37, 'x');
            for (char& ch : cell) ch = static_cast<char>('a' + random() % 26);
            row.emplace_back(std::move(cell));
        }
        body.rows.push_back(std::move(row));
    }
    body.total = 123456;
    return db::encode_answer({17, std::move(body)});
}

void decode_page(benchmark::State& state) {
    const std::string bytes = page_answer();
    for (auto _ : state) {
        auto answer = db::decode_answer(bytes);
        benchmark::DoNotOptimize(answer);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(decode_page)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
