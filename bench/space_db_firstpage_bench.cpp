// The Data tab's first page of a table of 40 columns and 200,000 rows on a
// real PostgreSQL, from the frame that asks for it to the first frame that
// draws its rows, beside libpq running the same statements on its own
// connection and reading every value. Each iteration runs both, one after
// the other, so the machine's noise falls on both alike; the counter
// "ratio" is the Data tab's time over libpq's (at most 1.2 is the aim).
// "answer_ms" runs from the ask to the helper's answer (the frames drawn
// while it is out included), "frame_ms" is the frame that draws the rows.
//
// It starts its own server (initdb, as the tests do) and the helper program
// built beside it.
//
// Run: tools/bench --benchmark_filter=FirstPage
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "render/builtin.h"
#include "space/db/helper/message.h"
#include "space/db/helperproc.h"
#include "space/db/page.h"
#include "space/db/pageframe.h"
#include "tests/space/db/pgserver.h"
#include "ui/quorl.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kColumns = 40;
constexpr int kRows = 200'000;
constexpr const char* kTable = "first_page_bench";

std::string column_type(std::size_t c) { return c % 3 == 0 ? "integer" : "text"; }

// The table, made once per run: integers in every third column, short texts
// in the others, as a typical wide table holds.
std::optional<std::string> make_table(const testpg::Server& server) {
    std::string columns, values;
    for (std::size_t c = 0; c < kColumns; ++c) {
        columns += (c ? ", " : "") + std::string("column_") + std::to_string(c) + " " + column_type(c) +
                   (c == 0 ? " primary key" : "");
        values += c ? ", " : "";
        values += c == 0 ? std::string("g")
                  : column_type(c) == "integer" ? "g * " + std::to_string(c)
                                                : "'value ' || g || '/" + std::to_string(c) + "'";
    }
    const std::string sql = "DROP TABLE IF EXISTS " + std::string(kTable) + ";\nCREATE TABLE " + kTable + " (" +
                            columns + ");\nINSERT INTO " + kTable + " SELECT " + values +
                            " FROM generate_series(1, " + std::to_string(kRows) + ") g;\nANALYZE " + kTable + ";\n";
    if (!server.psql(sql)) return "the bench table could not be made with psql";
    return std::nullopt;
}

db::TableInfo table_info() {
    db::TableInfo table;
    table.schema = "public";
    table.name = kTable;
    table.row_estimate = kRows;
    for (std::size_t c = 0; c < kColumns; ++c) {
        db::ColumnInfo column;
        column.name = "column_" + std::to_string(c);
        column.type = column_type(c);
        if (c == 0) column.key_position = 1;
        table.columns.push_back(column);
    }
    return table;
}

// What the helper sends for a table's first page: one read-only snapshot
// under the page's text forms, the page, the count, and the rollback.
struct LibpqPage {
    PGconn* connection = nullptr;
    std::string begin = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
    std::string select = "SELECT * FROM public.\"" + std::string(kTable) + "\" LIMIT $1 OFFSET $2";
    std::string count = "SELECT count(*)::text FROM public.\"" + std::string(kTable) + "\"";

    explicit LibpqPage(const std::string& url) : connection(PQconnectdb(url.c_str())) {
        for (const auto& [name, value] : dbhelper::pg::session_text_forms)
            begin += "; SET LOCAL " + std::string(name) + " = '" + std::string(value) + "'";
    }
    ~LibpqPage() { PQfinish(connection); }
    LibpqPage(const LibpqPage&) = delete;
    LibpqPage& operator=(const LibpqPage&) = delete;

    std::optional<std::string> problem() const {
        if (PQstatus(connection) == CONNECTION_OK) return std::nullopt;
        return std::string("libpq could not connect: ") + PQerrorMessage(connection);
    }

    // The page's values, read into strings as the helper reads them.
    std::size_t read() {
        PQclear(PQexec(connection, begin.c_str()));
        const char* parameters[] = {"200", "0"};
        PGresult* rows = PQexecParams(connection, select.c_str(), 2, nullptr, parameters, nullptr, nullptr, 0);
        std::vector<std::vector<std::string>> page(static_cast<std::size_t>(PQntuples(rows)));
        for (int r = 0; r < PQntuples(rows); ++r)
            for (int c = 0; c < PQnfields(rows); ++c)
                page[static_cast<std::size_t>(r)].emplace_back(PQgetvalue(rows, r, c),
                                                               static_cast<std::size_t>(PQgetlength(rows, r, c)));
        PQclear(rows);
        PQclear(PQexecParams(connection, count.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
        PQclear(PQexec(connection, "ROLLBACK"));
        benchmark::DoNotOptimize(page);
        return page.size();
    }
};

struct Reports {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<db::HelperReport> queue;
};

std::string helper_program() { return TESSALOO_DB_HELPER_PROGRAM; }

void load_fonts(quorl::Ctx& ctx) {
    auto bytes = [](std::span<const std::uint8_t> s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    const std::int32_t font = quorl::add_font(ctx, bytes(render::builtin::jetbrainsmono_regular_ttf()));
    for (std::uint32_t role = 0; role < 5; ++role) quorl::set_font_role(ctx, role, font);
}

// The Data tab over the real helper, as the window draws it.
struct DataTab {
    Reports reports;
    db::DbHelperClient client{db::helper_start(helper_program(),
                                               [this](db::HelperReport report) {
                                                   std::lock_guard guard(reports.lock);
                                                   reports.queue.push_back(std::move(report));
                                                   reports.arrived.notify_all();
                                               }),
                              [] {}};
    std::uint32_t connection = 0;
    db::SchemaSnapshot schema;

    // Hands the helper's reports to the client, waiting up to `wait` for one.
    void pump(std::chrono::milliseconds wait) {
        std::unique_lock guard(reports.lock);
        reports.arrived.wait_for(guard, wait, [&] { return !reports.queue.empty(); });
        std::vector<db::HelperReport> arrived = std::exchange(reports.queue, {});
        guard.unlock();
        for (db::HelperReport& report : arrived) client.receive(std::move(report));
        (void)client.take_events();
    }

    std::optional<std::string> open(const std::string& url) {
        connection = client.open_connection(url);
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline) {
            const db::DbConnection* c = client.connection(connection);
            if (c->error) return "the helper could not connect: " + *c->error;
            if (c->opened) {
                schema.tables = {table_info()};
                return std::nullopt;
            }
            pump(std::chrono::milliseconds(100));
        }
        return "the helper did not connect within 30 seconds";
    }

    bool has_first_page() const {
        const db::DbConnection* c = client.connection(connection);
        return c && c->window && c->window->pages.contains(0);
    }

    // From a fresh tab on the table to the end of the first frame that draws
    // the rows: (ask to answer, that frame), or nothing when no rows came.
    std::optional<std::pair<double, double>> first_page(quorl::Ctx& ctx) {
        client.set_table_window(0, std::nullopt);
        db::DbPage page;
        page.picked = db::TablePick{"public", kTable};
        db::load_picked_table(page, schema);
        const auto asked = Clock::now();
        const auto deadline = asked + std::chrono::seconds(30);
        while (Clock::now() < deadline) {
            const bool rows_in = has_first_page();
            const auto frame_start = Clock::now();
            quorl::begin_frame(ctx, 1.0f / 60);
            db::TabFrame tab{page,         client,  connection, {db::LinkState::Connected, {}, {}}, &schema, false,
                             std::nullopt, nullptr, std::nullopt, {}, {}};
            db::data_tab(ctx, tab);
            quorl::end_frame(ctx);
            if (rows_in) {
                const auto drawn = Clock::now();
                return std::pair{std::chrono::duration<double, std::milli>(frame_start - asked).count(),
                                 std::chrono::duration<double, std::milli>(drawn - frame_start).count()};
            }
            pump(std::chrono::milliseconds(100));
        }
        return std::nullopt;
    }
};

void FirstPageBesideLibpq(benchmark::State& state) {
    std::string reason;
    const testpg::Server* server = testpg::shared_server(reason);
    if (!server) return state.SkipWithError(reason.c_str());
    if (auto problem = make_table(*server)) return state.SkipWithError(problem->c_str());
    LibpqPage libpq(server->superuser_url());
    if (auto problem = libpq.problem()) return state.SkipWithError(problem->c_str());
    DataTab tab;
    if (auto problem = tab.open(server->superuser_url())) return state.SkipWithError(problem->c_str());

    double libpq_ms = 0, answer_ms = 0, frame_ms = 0;
    std::optional<quorl::Ctx> ctx;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (libpq.read() != 200) return state.SkipWithError("libpq read no page of 200 rows");
        libpq_ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();

        // A new window each time, as a table opened for the first time:
        // its glyphs are measured and drawn anew.
        state.PauseTiming();
        ctx.reset();
        ctx.emplace();
        ctx->window_width = 1280;
        ctx->window_height = 800;
        ctx->ui_scale = 1;
        load_fonts(*ctx);
        state.ResumeTiming();
        const auto took = tab.first_page(*ctx);
        if (!took) return state.SkipWithError("the Data tab drew no rows within 30 seconds");
        answer_ms += took->first;
        frame_ms += took->second;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["libpq_ms"] = libpq_ms / n;
    state.counters["answer_ms"] = answer_ms / n;
    state.counters["frame_ms"] = frame_ms / n;
    state.counters["ratio"] = (answer_ms + frame_ms) / libpq_ms;
}

}  // namespace

BENCHMARK(FirstPageBesideLibpq)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK_MAIN();
