// The database page's rules: column types and widths, cut texts, the
// address's title, the table picker, the Data tab's counts and clicks, the
// write guards, and the page's frame without a database.
#include "space/db/page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "space/db/columns.h"
#include "space/db/datatab.h"
#include "space/db/pump.h"
#include "space/db/writejob.h"
#include "tests/space/views/frames.h"

namespace {

// Builds a table of integer columns named c0, c1 and so on, with c0 as its primary key unless key
// is false. With no columns there is no key, whatever the flag says. Tests rename columns or move
// the key afterwards.
db::TableInfo table(std::string schema, std::string name, std::size_t columns, bool key = true) {
    db::TableInfo t;
    t.schema = std::move(schema);
    t.name = std::move(name);
    for (std::size_t i = 0; i < columns; ++i) {
        db::ColumnInfo c;
        c.name = "c" + std::to_string(i);
        c.type = "integer";
        // Key positions count from 1 and give a column's place in the key, which need not follow
        // the order of the columns.
        if (i == 0 && key) c.key_position = 1;
        t.columns.push_back(c);
    }
    return t;
}

// Makes n row changes in the form the write job takes: first holds the key values that find the
// row, second the values to set. Row i gets the key c0 = i, so no two rows share a key.
std::vector<db::JobRow> rows(std::size_t n) {
    std::vector<db::JobRow> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i].kind = db::row_update;
        out[i].first = {{"c0", "integer", std::to_string(i)}};
        out[i].second = {{"c1", "integer", "1"}};
    }
    return out;
}

}  // namespace

TEST(ColumnTypes, widths_by_type_and_header) {
    struct Case {
        std::string type, header;
        float width;
    };
    // interval and int4range both begin with int, yet get 240 and 110, so matching on that prefix
    // alone would fail. The text case has a header of 60 characters, which widens the column to
    // 420. The widths are compared exactly, without a tolerance.
    const std::vector<Case> cases = {
        {"uuid", "id", 290},
        {"text", std::string(60, 'h'), 420},
        {"char(2)", "code", 150},
        {"character varying(40)", "name", 240},
        {"interval", "gap", 240},
        {"time with time zone", "at", 110},
        {"int4range", "span", 110},
        {"boolean", "ok", 90},
    };
    for (const Case& c : cases) EXPECT_EQ(db::column_width_for_type(c.type, c.header), c.width) << c.type;
}

TEST(ColumnTypes, numeric_types_align_right) {
    for (const char* type : {"bigserial", "double precision", "numeric(10,2)", "int4range"})
        EXPECT_TRUE(db::is_numeric_type(type)) << type;
    // point and interval both contain the letters int without being numbers, so a search for int
    // anywhere in the name would align them wrongly.
    for (const char* type : {"point", "interval", "text"}) EXPECT_FALSE(db::is_numeric_type(type)) << type;
}

TEST(ColumnTypes, short_names_of_long_forms) {
    EXPECT_EQ(db::short_type_name("character varying"), "varchar");
    // The long names are matched with their case, so a capitalised form comes back unchanged.
    // Blanks around a name are dropped before the match, as the next case shows.
    EXPECT_EQ(db::short_type_name("Character Varying"), "Character Varying");
    EXPECT_EQ(db::short_type_name("  integer "), "int4");
    // With a precision in it the name has no short form here, so it is cut: \"timestamp(3) with \"
    // is 18 characters, and the ellipsis follows them.
    EXPECT_EQ(db::short_type_name("timestamp(3) with time zone"), "timestamp(3) with …");
}

TEST(ColumnTypes, points_in_time_are_shown_in_utc) {
    for (const char* type : {"timestamp with time zone", "timestamp(3) with time zone", "timestamp with time zone[]",
                             " timestamptz"})
        EXPECT_TRUE(db::shown_in_utc(type)) << type;
    // A time with time zone has a zone but no date, so it is no point in time and stays out, as
    // does a timestamp without a zone.
    for (const char* type : {"timestamp without time zone", "time with time zone", "date", "text", ""})
        EXPECT_FALSE(db::shown_in_utc(type)) << type;
}

TEST(ColumnTypes, cut_text_counts_characters_not_bytes) {
    EXPECT_EQ(db::cut_text("abcd", 4), "abcd");
    EXPECT_EQ(db::cut_text("abcde", 4), "abcd…");
    // Each of these letters takes two bytes in UTF-8, so the text is 8 bytes but 4 characters and
    // is left whole. Counting bytes would cut it after two letters.
    EXPECT_EQ(db::cut_text("äöüß", 4), "äöüß");
    // The ellipsis comes on top of the limit: four characters are kept and the result has five.
    EXPECT_EQ(db::cut_text("äöüßé", 4), "äöüß…");
    EXPECT_EQ(db::cut_text("", 0), "");
}

TEST(DatabasePage, title_is_the_database_in_the_address) {
    // The title is what stands between the slash after the host and a ? or #. User, password and
    // port never reach it, an address without a scheme works too, and one without a path gives an
    // empty title.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"postgres://u:p@host:5432/shop?sslmode=disable", "shop"},
        {"postgres://host", ""},
        {"postgresql://host/shop#part", "shop"},
        {"host/app", "app"},
    };
    for (const auto& [address, title] : cases) EXPECT_EQ(db::database_title(address), title) << address;
}

TEST(DatabasePage, two_schemas_pick_the_first_sorted_and_label_every_entry) {
    db::SchemaSnapshot schema;
    // The snapshot lists sales before app, and users before items. The list puts the schemas in
    // order but keeps the tables of one schema as the snapshot had them, so app.users comes before
    // app.items.
    schema.tables = {table("sales", "orders", 2), table("app", "users", 2), table("app", "items", 2)};
    const std::vector<db::TableEntry> entries = db::table_list(schema);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].label, "app.users");
    EXPECT_EQ(entries[1].label, "app.items");
    EXPECT_EQ(entries[2].label, "sales.orders");
    db::DbPage page;
    // Nothing is picked yet, so the first entry of the list is loaded. The result says whether the
    // shown table changed.
    EXPECT_TRUE(db::load_picked_table(page, schema));
    ASSERT_TRUE(page.table);
    EXPECT_EQ(page.table->name, "users");
    EXPECT_FALSE(db::load_picked_table(page, schema)) << "the same table again changes nothing";

    // With one schema left the prefix tells nothing apart, so the label is the bare table name.
    schema.tables = {table("public", "one", 1)};
    EXPECT_EQ(db::table_list(schema)[0].label, "one");
}

TEST(DatabasePage, more_than_32_columns_open_with_the_first_32) {
    db::SchemaSnapshot schema;
    // The two tables stand on either side of the limit: 33 columns open with c0 to c31 chosen,
    // while 32 are shown whole.
    schema.tables = {table("public", "wide", 33), table("public", "fits", 32)};
    db::DbPage page;
    db::load_picked_table(page, schema);
    ASSERT_EQ(page.chosen_columns.size(), 32u);
    EXPECT_EQ(page.chosen_columns.back(), "c31");
    page.picked = db::TablePick{"public", "fits"};
    db::load_picked_table(page, schema);
    // An empty choice means all columns, so a table that fits needs no list. The choice made for
    // the wide table must not carry over to this one.
    EXPECT_TRUE(page.chosen_columns.empty());
}

TEST(DatabasePage, picking_another_table_clears_its_view) {
    db::SchemaSnapshot schema;
    schema.tables = {table("public", "a", 2), table("public", "b", 2)};
    db::DbPage page;
    db::load_picked_table(page, schema);
    // All of this belongs to table a: the sort is a column index, the ticks and the selection are
    // row positions. Kept for table b they would point at other columns and rows. The value -1
    // stands for no sort and no selection.
    page.header_sort = 1;
    page.filters.push_back({"c1", 0, "3"});
    page.ticks = {1, 0, 1};
    page.selected_row = 2;
    page.picked = db::TablePick{"public", "b"};
    EXPECT_TRUE(db::load_picked_table(page, schema));
    EXPECT_EQ(page.header_sort, -1);
    EXPECT_TRUE(page.filters.empty());
    EXPECT_TRUE(page.ticks.empty());
    EXPECT_EQ(page.selected_row, -1);
    EXPECT_EQ(page.table->name, "b");
}

TEST(DataTab, counts_and_labels) {
    EXPECT_EQ(db::delete_label(1), "Delete 1 row");
    // One job deletes at most 1,000 rows, so the label for 1,500 ticked rows names the number that
    // will really go.
    EXPECT_EQ(db::delete_label(1500), "Delete 1,000 rows");
    EXPECT_EQ(db::delete_label(3), "Delete 3 rows");
    EXPECT_EQ(db::row_count_text(true, 1, -1), "1 row");
    EXPECT_EQ(db::row_count_text(true, 1234567, -1), "1,234,567 rows");
    // A negative estimate means that none is known, so until the exact count arrives the text can
    // give no number.
    EXPECT_EQ(db::row_count_text(false, 0, -1), "Counting rows…");
    EXPECT_EQ(db::row_count_text(false, 0, 25'400), "about 25k rows") << "an estimate is written short";
    // The grid counts rows in a 32-bit int. An estimate of 2,000,000,000,000 is held at
    // 2,147,483,647 and a negative one at 0, where a plain cast could give a senseless count.
    EXPECT_EQ(db::grid_row_count(false, 0, 2'000'000'000'000), 2147483647);
    EXPECT_EQ(db::grid_row_count(false, 0, -5), 0);
    // Once the exact count is known it wins over the estimate: 7 rows, not 1,000.
    EXPECT_EQ(db::grid_row_count(true, 7, 1000), 7);
}

TEST(DataTab, an_empty_grid_says_whether_the_filters_hide_the_rows) {
    EXPECT_EQ(db::empty_grid_detail(0), "The table is empty.");
    EXPECT_EQ(db::empty_grid_detail(1), "No row matches the filters.");
    EXPECT_EQ(db::empty_grid_detail(3), "No row matches the filters.");
}

TEST(DataTab, a_double_click_is_the_same_cell_under_045_seconds) {
    db::CellClick last;
    EXPECT_FALSE(db::note_cell_click(last, 3, 1, 10.0));
    EXPECT_TRUE(db::note_cell_click(last, 3, 1, 10.4));
    // This click comes 0.05 seconds after the last one, but that click already completed a pair,
    // so it counts as a first click. The next one, at 10.95, is 0.5 seconds later and starts over
    // again.
    EXPECT_FALSE(db::note_cell_click(last, 3, 1, 10.45)) << "a third click starts a new pair";
    EXPECT_FALSE(db::note_cell_click(last, 3, 1, 10.95)) << "0.5 seconds apart";
    EXPECT_FALSE(db::note_cell_click(last, 3, 2, 11.0)) << "another cell";
    EXPECT_TRUE(db::note_cell_click(last, 3, 2, 11.1));
}

TEST(DataTab, f2_wraps_the_column_and_does_nothing_without_columns) {
    // Column 5 of 3 wraps to 5 mod 3 = 2, so a selection left from a wider set of columns still
    // names a shown one. With no columns there is no result, which also avoids a division by zero.
    EXPECT_EQ(db::f2_column(5, 3), 2);
    EXPECT_EQ(db::f2_column(-1, 3), 0);
    EXPECT_EQ(db::f2_column(4, 0), std::nullopt);
}

TEST(DataTab, grid_label_hashes_the_shown_columns) {
    db::TableInfo t = table("app", "items", 0);
    db::ColumnInfo id;
    id.name = "id";
    t.columns = {id};
    // An empty choice shows all columns. The result holds pointers into t.columns, so the table
    // must stay alive and its columns must not be added to or removed while shown is in use.
    const std::vector<const db::ColumnInfo*> shown = db::shown_columns(t, {});
    // 0*31+7 = 7; 7*131+'i'(105) = 1022; 1022*131+'d'(100) = 133982 = 0x20b5e.
    EXPECT_EQ(db::grid_label(t, shown), "dbgrid:app.items:20b5e");
    // With no columns the hash keeps its starting value of 0.
    EXPECT_EQ(db::grid_label(t, {}), "dbgrid:app.items:0");
}

TEST(DataTab, ticks_grow_with_fetched_rows_only) {
    std::vector<std::uint8_t> ticks;
    db::fit_ticks(ticks, 40);
    EXPECT_EQ(ticks.size(), 40u);
    ticks[3] = 1;
    // A later call with a smaller count must not shrink the list, or the tick on row 3 could be
    // lost with the rows cut off.
    db::fit_ticks(ticks, 10);
    EXPECT_EQ(ticks.size(), 40u) << "scrolling back keeps the ticks";
    EXPECT_EQ(ticks[3], 1);
}

TEST(WritePath, guards_refuse_what_may_not_be_written) {
    db::TableInfo plain = table("public", "t", 2);
    // The view is a copy of a table that has a key, so its kind alone can be the reason for the
    // refusal.
    db::TableInfo view = plain;
    view.kind = db::table_kind_view;
    db::TableInfo keyless = table("public", "k", 2, false);
    db::TableInfo parted = plain;
    parted.kind = db::table_kind_partitioned;
    EXPECT_EQ(db::write_guard(true, plain), std::string(db::refused_text));
    EXPECT_EQ(db::write_guard(false, view), std::string(db::view_text));
    EXPECT_EQ(db::write_guard(false, keyless), std::string(db::no_key_text));
    EXPECT_EQ(db::write_guard(false, plain), std::nullopt);
    // Rows of a partitioned table may be written like those of an ordinary one. Changes to its
    // columns may not, which is why the two guards answer differently here.
    EXPECT_EQ(db::write_guard(false, parted), std::nullopt);
    EXPECT_EQ(db::schema_guard(false, parted), "Partitioned tables are changed with SQL, not here");
    EXPECT_EQ(db::schema_guard(false, view), "Views are changed with SQL, not here");
}

TEST(WritePath, start_write_refuses_staging_too_many_rows_and_a_second_job) {
    db::DbPage page;
    page.table = table("public", "t", 2);
    page.shown = db::TablePick{"public", "t"};
    // The flag is checked when a job starts, so the refusal does not depend on the page having
    // hidden its buttons.
    page.writes_refused = true;
    EXPECT_FALSE(db::start_write(page, db::job_update, rows(1)));
    page.writes_refused = false;
    // The limit is 1,000 rows to a job: 1,001 are refused whole, not cut down, and leave no job
    // behind, while exactly 1,000 are taken.
    EXPECT_FALSE(db::start_write(page, db::job_delete, rows(1001)));
    EXPECT_FALSE(page.job);
    EXPECT_TRUE(db::start_write(page, db::job_delete, rows(1000)));
    // A single row is within the limit, so it is the running job that refuses it. That job keeps
    // its own 1,000 rows.
    EXPECT_FALSE(db::start_write(page, db::job_update, rows(1)));
    EXPECT_EQ(page.job->rows.size(), 1000u);
}

TEST(WritePath, a_refused_update_keeps_the_edit_and_shows_message_detail_and_code_apart) {
    struct Case {
        std::optional<std::string> detail, code;
        std::string shown;
    };
    const std::string message = "new row for relation \"cups\" violates check constraint \"cups_size_check\"";
    // Message, detail and code each get a line of their own, in that order. A part that is absent
    // gives no line, and neither does an empty detail, so no blank line appears.
    const Case cases[] = {
        {"Failing row contains (1, 1, CUP-1, 0).", "23514",
         message + "\nFailing row contains (1, 1, CUP-1, 0).\nSQLSTATE 23514"},
        {std::nullopt, "22001", message + "\nSQLSTATE 22001"},
        {"", "22001", message + "\nSQLSTATE 22001"},
        {"Key (id)=(1) already exists.", std::nullopt, message + "\nKey (id)=(1) already exists."},
        {std::nullopt, std::nullopt, message},
    };
    for (const Case& c : cases) {
        db::DbPage page;
        // Sets up a one-row update already sent as request 7 and waiting, the state in which a
        // helper's error reaches it. The error carries the same id, since job_answer matches
        // answers to the job by it.
        page.job.emplace();
        page.job->kind = db::job_update;
        page.job->state = db::JobState::Waiting;
        page.job->request_id = 7;
        page.job->rows.resize(1);
        page.cell_edit.emplace();
        db::ErrorAnswer refused;
        refused.message = message;
        refused.detail = c.detail;
        refused.code = c.code;
        refused.request_id = 7;
        ASSERT_TRUE(db::job_answer(*page.job, 7, db::DbEvent{refused}));
        // A client whose helper never starts is enough, because finishing a refused job needs no
        // answer from one.
        db::DbHelperClient client([](std::uint32_t) -> std::expected<db::HelperProcess, std::string> {
            return std::unexpected(std::string("not here"));
        }, [] {});
        db::finish_write_job(page, client, 1);
        // The job is over and a new one may start, but the open edit stays, so the user can
        // correct the typed value instead of entering it again.
        EXPECT_FALSE(page.job);
        EXPECT_TRUE(page.cell_edit);
        EXPECT_EQ(page.write_error, c.shown);
    }
}

TEST(WritePath, an_unchanged_cell_gives_no_update) {
    db::DbPage page;
    page.cell_edit.emplace();
    page.cell_edit->column.name = "n";
    page.cell_edit->column.type = "integer";
    page.cell_edit->kind = db::CellKind::Integer;
    page.cell_edit->key = {{"id", "integer", "1"}};
    page.cell_original = {"5", false};
    // For an integer cell blanks around the number do not count: \" 5 \" equals the original 5, so
    // there is nothing to write.
    page.cell_edit->value = {" 5 ", false};
    EXPECT_FALSE(db::cell_update(page));
    page.cell_edit->value = {"6", false};
    const std::optional<db::JobRow> change = db::cell_update(page);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->kind, db::row_update);
    // The update sets the edited column and nothing else, and finds its row by the key read with
    // it, here id = 1.
    ASSERT_EQ(change->second.size(), 1u);
    EXPECT_EQ(change->second[0].value, "6");
    EXPECT_EQ(change->first[0].value, "1");
}

namespace {

// A page whose helper never starts, for tests that need no data. The view lambda captures this, so
// the struct must stay where it was built and not be copied or moved.
struct PageScreen {
    views::test::Frames frames;
    db::DbWorkspace workspace;
    db::DbHelperClient client{[](std::uint32_t) -> std::expected<db::HelperProcess, std::string> {
                                  return std::unexpected(std::string("no helper here"));
                              },
                              [] {}};
    db::PageAsks asks;
    PageScreen() {
        workspace.address = "postgres://localhost/shop";
        workspace.connection = client.open_connection(workspace.address);
        frames.view = [this] {
            // The asks are cleared before each frame, so after a frame they hold what that frame
            // alone asked for.
            asks = {};
            db::show_database_page(frames.ctx, &workspace, &client, asks);
        };
        frames.frames(3);
    }
};

}  // namespace

TEST(DatabasePageFrame, a_helper_that_cannot_start_shows_its_reason_and_retry) {
    PageScreen s;
    EXPECT_TRUE(s.frames.shows("shop"));
    EXPECT_TRUE(s.frames.shows("Retry"));
    EXPECT_TRUE(s.frames.shows("No table"));
    EXPECT_TRUE(s.frames.shows("The database is not connected."));
    // The tabs stay on the page without a connection.
    for (const char* tab : {"Tables", "SQL", "Diagram"}) EXPECT_TRUE(s.frames.shows(tab)) << tab;
}

TEST(DatabasePageFrame, retry_asks_the_owner_to_read_the_connection_again) {
    PageScreen s;
    // A click may take more than one frame, and the asks are cleared at the start of each, so the
    // flag gathers them over all frames. Looking at asks after the click could miss the request.
    bool asked = false;
    s.frames.view = [&] {
        s.asks = {};
        db::show_database_page(s.frames.ctx, &s.workspace, &s.client, s.asks);
        asked = asked || s.asks.retry;
    };
    const std::uint32_t before = *s.workspace.connection;
    ASSERT_TRUE(s.frames.click("Retry"));
    EXPECT_TRUE(asked) << "the project's connection is the owner's to read";
    EXPECT_EQ(s.workspace.connection, before) << "the page does not reconnect on the address it holds";
}

TEST(DatabasePageFrame, the_side_bar_switches_tabs) {
    PageScreen s;
    ASSERT_TRUE(s.frames.click("SQL"));
    EXPECT_EQ(s.workspace.page.tab, db::PageTab::Sql);
    ASSERT_TRUE(s.frames.click("Diagram"));
    EXPECT_EQ(s.workspace.page.tab, db::PageTab::Diagram);
    ASSERT_TRUE(s.frames.click("Tables"));
    EXPECT_EQ(s.workspace.page.tab, db::PageTab::Tables);
}

TEST(DatabasePageFrame, esc_closes_the_page_but_not_while_a_write_runs) {
    PageScreen s;
    // A job on the page counts as a running write whatever its state, so an empty one is enough to
    // hold Esc back. The same key closes the page once the job is gone.
    s.workspace.page.job.emplace();
    quorl::key_press(s.frames.ctx, quorl::kKeyEscape, 0);
    s.frames.frame();
    EXPECT_FALSE(s.asks.close);
    s.workspace.page.job.reset();
    quorl::key_press(s.frames.ctx, quorl::kKeyEscape, 0);
    s.frames.frame();
    EXPECT_TRUE(s.asks.close);
}

TEST(DatabasePageFrame, without_an_address_it_shows_no_database) {
    views::test::Frames frames;
    db::DbWorkspace workspace;
    db::PageAsks asks;
    // The page takes a null client when there is no address, so it must be drawn without asking
    // the client for anything.
    frames.view = [&] { db::show_database_page(frames.ctx, &workspace, nullptr, asks); };
    frames.frames(2);
    EXPECT_TRUE(frames.shows("No database"));
    EXPECT_TRUE(frames.shows("Nothing is connected."));
}

namespace {

// A helper that keeps every request; the test answers them.
class Kept final : public db::HelperLink {
public:
    // The link does not own the list. The test has to keep it alive for as long as the client may
    // still send.
    explicit Kept(std::vector<db::DecodedRequest>* requests) : requests_(requests) {}
    // Reports success for each payload, so the client goes on as if a helper had taken it.
    // Requests are kept in the order sent, and one that cannot be decoded is left out.
    bool send(std::string payload) override {
        if (auto decoded = db::decode_request(payload)) requests_->push_back(std::move(*decoded));
        return true;
    }

private:
    std::vector<db::DecodedRequest>* requests_;
};

// The page over one table that the test describes, its rows answered
// from the test's list.
struct FedPage {
    views::test::Frames frames;
    // Declared before client on purpose: members are destroyed in reverse order, so the list
    // outlives the client whose link writes to it.
    std::vector<db::DecodedRequest> requests;
    // The number the client gave to its latest helper start. Answers must carry it, as it tells
    // the client which helper is speaking.
    std::uint32_t start = 0;
    db::DbHelperClient client{[this](std::uint32_t number) -> std::expected<db::HelperProcess, std::string> {
                                  start = number;
                                  return std::make_unique<Kept>(&requests);
                              },
                              [] {}};
    db::DbWorkspace workspace;
    db::PageAsks asks;
    std::vector<db::ResultRow> rows;
    // Index of the oldest request not answered yet; those before it are done. It equals
    // requests.size() when nothing is pending.
    std::size_t answered = 0;
    bool send_count = true;  // false: the exact count never comes, the estimate stands

    // Plays the helper's part in the order the page needs: the open request is answered first, the
    // first frame then asks for the schema, and only with the schema can the page ask for rows.
    // Since answer always takes the oldest request, changing these steps would give a request the
    // wrong kind of body.
    FedPage(db::TableInfo table, std::vector<db::ResultRow> table_rows, bool count = true)
        : rows(std::move(table_rows)), send_count(count) {
        frames.ctx.window_width = 1400;
        workspace.address = "postgres://localhost/shop";
        workspace.connection = client.open_connection(workspace.address);
        answer(db::OpenedBody{1, "15"});
        db::SchemaSnapshot schema;
        schema.tables = {std::move(table)};
        frames.view = [this] {
            asks = {};
            db::show_database_page(frames.ctx, &workspace, &client, asks);
        };
        frames.frame();  // asks for the schema
        answer(db::SchemaBody{schema});
        settle();
    }
    // Answers the oldest request not answered yet.
    void answer(db::AnswerBody body) {
        // Without a pending request this does nothing. The index moves on before the client gets
        // the answer, so a request sent while receiving is queued behind it and not mistaken for
        // this one.
        if (answered < requests.size())
            client.receive(db::HelperSaid{start, db::Answer{requests[answered++].id, std::move(body)}});
    }
    // Draws frames, answering every row request with the rows.
    void settle() {
        // An answer often leads to a new request in the next frame, such as another block of rows,
        // so one round is not enough. Eight are drawn, and all pending requests are answered after
        // each.
        for (int i = 0; i < 8; ++i) {
            frames.frame();
            while (answered < requests.size()) {
                // This reference points into the list, which may grow and move when an answer
                // makes the client send more. The body is therefore complete before answer is
                // called, and r is not used after it.
                const db::DecodedRequest& r = requests[answered];
                if (const auto* fetch = std::get_if<db::FetchRowsRequest>(&r.request)) {
                    db::RowsBody body;
                    // Gives the window the page asked for, cut at the end of the list: offset 0
                    // and limit 2 of three rows give the first two. Sort and filters are not
                    // applied, so tests check those on the request itself.
                    for (std::size_t k = fetch->offset; k < rows.size() && k < fetch->offset + fetch->limit; ++k)
                        body.rows.push_back(rows[k]);
                    if (fetch->count && send_count) body.total = rows.size();
                    answer(std::move(body));
                } else {
                    // Whatever else the page sends is simply acknowledged, so nothing is left
                    // waiting.
                    answer(db::DoneBody{});
                }
            }
        }
    }
};

// An ordinary or view-like table with the integer key c0 and a text column called name, at index
// 1. The kind decides whether its rows may be edited.
db::TableInfo items(std::uint8_t kind) {
    db::TableInfo t = table("public", "items", 2);
    t.kind = kind;
    t.columns[1].name = "name";
    t.columns[1].type = "text";
    return t;
}

}  // namespace

TEST(DataTabFrame, a_view_is_read_only_with_no_ticks_and_no_edits) {
    FedPage s(items(db::table_kind_view), {{"1", "apple"}, {"2", "plum"}});
    ASSERT_TRUE(s.frames.shows("apple"));
    EXPECT_TRUE(s.frames.shows("Views are read-only"));
    EXPECT_TRUE(s.workspace.page.ticks.empty());
    const auto at = s.frames.where("apple");
    // Two clicks in a row on the same spot make a double click, which opens the editor in an
    // ordinary table.
    s.frames.click_at(at->first, at->second);
    s.frames.click_at(at->first, at->second);
    EXPECT_FALSE(s.workspace.page.cell_edit);
}

TEST(DataTabFrame, esc_cancels_a_cell_edit_and_keeps_the_page) {
    FedPage s(items(db::table_kind_ordinary), {{"1", "apple"}, {"2", "plum"}});
    EXPECT_TRUE(s.frames.shows("Double-click a cell to edit it, or press F2 on the selected row."));
    const auto at = s.frames.where("plum");
    ASSERT_TRUE(at);
    s.frames.click_at(at->first, at->second);
    s.frames.click_at(at->first, at->second);
    ASSERT_TRUE(s.workspace.page.cell_edit) << s.workspace.page.status_error.value_or("");
    EXPECT_EQ(s.workspace.page.cell_edit->value.text, "plum");
    // Esc closes the innermost thing first. With an edit open it ends that edit, and the page must
    // not take the same key press as its own.
    quorl::key_press(s.frames.ctx, quorl::kKeyEscape, 0);
    s.frames.frame();
    EXPECT_FALSE(s.workspace.page.cell_edit);
    EXPECT_FALSE(s.asks.close);
}

TEST(DataTabFrame, a_table_without_columns_and_a_huge_estimate_draws_without_growing) {
    db::TableInfo empty = table("public", "nothing", 0, false);
    // The exact count is held back by the last argument, so the page has to work from the estimate
    // alone.
    empty.row_estimate = 2'000'000'000;
    FedPage none(empty, {}, false);
    EXPECT_TRUE(none.frames.shows("nothing"));
    EXPECT_TRUE(none.frames.shows("about 2B rows"));

    db::TableInfo huge = items(db::table_kind_ordinary);
    huge.row_estimate = 2'000'000'000;
    FedPage s(huge, {{"1", "apple"}}, false);
    EXPECT_TRUE(s.frames.shows("apple"));
    EXPECT_TRUE(s.frames.shows("about 2B rows"));
    EXPECT_FALSE(s.workspace.page.ticks.empty());
    // A tick takes one byte a row, so a list as long as the estimate would need about 2 GB for a
    // table with a single fetched row.
    EXPECT_LE(s.workspace.page.ticks.size(), 1000u) << "ticks follow the fetched rows, not the estimate";
}

TEST(DataTab, filters_from_the_popover_inputs) {
    struct Case {
        std::optional<std::string> column;
        std::size_t op;
        std::string value;
        std::optional<db::Filter> filter;
    };
    // The operator is an index into the popover's list. Operator 6 needs a value, so an empty one
    // gives no filter, while 7 and 8 test for null and drop whatever was typed. 9 is past the end
    // and gives none. Quotes and semicolons stay in the value as they are.
    const std::vector<Case> cases = {
        {"name", 0, "x'; drop table t; --", db::Filter{"name", db::filter_equals, "x'; drop table t; --"}},
        {"name", 6, "", std::nullopt},
        {"name", 7, "ignored", db::Filter{"name", db::filter_is_null, std::nullopt}},
        {"name", 8, "", db::Filter{"name", db::filter_is_not_null, std::nullopt}},
        {std::nullopt, 0, "1", std::nullopt},
        {"name", 9, "1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(db::make_filter(c.column, c.op, c.value), c.filter) << c.op << " " << c.value;
    EXPECT_EQ(db::filter_label({"name", db::filter_is_null, std::nullopt}), "name is null");
    // The label cuts the value at 24 of its 30 characters; the filter itself keeps the whole text.
    EXPECT_EQ(db::filter_label({"name", db::filter_contains, std::string(30, 'v')}),
              "name contains " + std::string(24, 'v') + "…");
}

TEST(DataTabFrame, a_filter_goes_to_the_helper_as_data_and_its_chip_removes_it) {
    FedPage s(items(db::table_kind_ordinary), {{"1", "apple"}, {"2", "plum"}});
    s.workspace.page.ticks.assign(2, 1);
    // Put straight into the page's list, as the popover would leave it. The next frame sees that
    // the filters changed and reads the rows again.
    s.workspace.page.filters.push_back({"name", db::filter_equals, "a'b"});
    s.settle();
    EXPECT_TRUE(s.workspace.page.ticks.empty() || s.workspace.page.ticks == std::vector<std::uint8_t>(2, 0))
        << "a new filter clears the ticks";
    // Earlier requests were sent without the filter, so the last one counts. The pointer leads
    // into the request list and holds until the page sends more, so it is used before the next
    // click.
    const db::FetchRowsRequest* last = nullptr;
    for (const db::DecodedRequest& r : s.requests)
        if (const auto* fetch = std::get_if<db::FetchRowsRequest>(&r.request)) last = fetch;
    ASSERT_TRUE(last);
    ASSERT_EQ(last->filters.size(), 1u);
    EXPECT_EQ(last->filters[0].value, "a'b");
    // The chip is found by its label, which shows the value with its quote unescaped.
    ASSERT_TRUE(s.frames.click("name = a'b"));
    s.settle();
    EXPECT_TRUE(s.workspace.page.filters.empty());
    EXPECT_TRUE(s.frames.shows("Filter"));
}

TEST(DataTabFrame, a_plain_click_on_a_cell_ticks_no_row) {
    FedPage s(items(db::table_kind_ordinary), {{"1", "apple"}, {"2", "plum"}});
    const auto at = s.frames.where("plum");
    ASSERT_TRUE(at);
    s.frames.click_at(at->first, at->second);
    // Ticking is kept apart from selecting, so a click meant to select a cell cannot mark its row
    // for deletion.
    EXPECT_EQ(std::ranges::count(s.workspace.page.ticks, std::uint8_t(1)), 0);
    EXPECT_FALSE(s.frames.shows("Delete 1 row"));
}

TEST(DataTabFrame, a_header_sort_goes_to_the_helper_and_its_chip_clears_it) {
    FedPage s(items(db::table_kind_ordinary), {{"1", "apple"}, {"2", "plum"}});
    // The grid keeps its sort as a column index and a direction; index 1 is name. The page turns
    // that into the sort list it sends.
    s.workspace.page.header_sort = 1;
    s.workspace.page.header_descending = true;
    s.settle();
    ASSERT_EQ(s.workspace.page.sort.size(), 1u);
    const db::FetchRowsRequest* last = nullptr;
    for (const db::DecodedRequest& r : s.requests)
        if (const auto* fetch = std::get_if<db::FetchRowsRequest>(&r.request)) last = fetch;
    ASSERT_TRUE(last);
    ASSERT_EQ(last->order.size(), 2u);
    EXPECT_EQ(last->order[0].column, "name");
    EXPECT_EQ(last->order[0].direction, db::order_descending);
    EXPECT_EQ(last->order[1], (db::OrderItem{"c0", db::order_ascending})) << "the key breaks ties";
    ASSERT_TRUE(s.frames.click("Sorted by name ↓"));
    s.settle();
    // The chip has to clear both the page's sort and the grid's own mark. If the mark stayed, the
    // next frame could build the same sort again.
    EXPECT_TRUE(s.workspace.page.sort.empty());
    EXPECT_EQ(s.workspace.page.header_sort, -1);
}

TEST(DatabasePageFrame, cancel_gives_up_connecting_and_offers_retry) {
    views::test::Frames frames;
    std::vector<db::DecodedRequest> requests;
    db::DbHelperClient client{[&](std::uint32_t) -> std::expected<db::HelperProcess, std::string> {
                                  return std::make_unique<Kept>(&requests);
                              },
                              [] {}};
    db::DbWorkspace workspace;
    db::PageAsks asks;
    workspace.address = "postgres://localhost/shop";
    workspace.connection = client.open_connection(workspace.address);
    frames.view = [&] {
        asks = {};
        db::show_database_page(frames.ctx, &workspace, &client, asks);
    };
    frames.frames(2);
    ASSERT_TRUE(frames.shows("Connecting…"));
    // The open request is never answered, so the page stays in its connecting state until Cancel
    // is pressed.
    ASSERT_EQ(requests.size(), 1u);
    const std::uint32_t open = requests[0].id;
    ASSERT_TRUE(frames.click("Cancel"));
    frames.frames(2);
    // The helper is told to stop connecting, and the page says so at once.
    ASSERT_EQ(requests.size(), 2u);
    const auto* cancel = std::get_if<db::CancelQueryRequest>(&requests[1].request);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->request, open);
    EXPECT_FALSE(frames.shows("Connecting…"));
    EXPECT_TRUE(frames.shows("Connecting was cancelled."));
    EXPECT_TRUE(frames.shows("Retry"));
}

TEST(DataTab, rows_are_read_in_key_order_after_the_users_sort) {
    db::TableInfo two_part = table("public", "lines", 3);
    // The key runs c2 then c0, against the order of the columns, so reading them left to right
    // would give the wrong order.
    two_part.columns[0].key_position = 2;
    two_part.columns[2].key_position = 1;
    const db::OrderItem c0_up{"c0", db::order_ascending}, c1_down{"c1", db::order_descending},
        c2_up{"c2", db::order_ascending}, c2_down{"c2", db::order_descending};
    struct Case {
        db::TableInfo table;
        std::vector<db::OrderItem> sort, order;
    };
    // The key columns follow the user's sort so that equal rows keep a fixed place from one block
    // to the next. A key column the user already sorts by is not added again: c2 descending gives
    // c2 down, then c0 up. Without a key the sort stands alone.
    const std::vector<Case> cases = {
        {table("public", "t", 2), {}, {c0_up}},
        {table("public", "t", 2), {c1_down}, {c1_down, c0_up}},
        {table("public", "t", 2, false), {}, {}},
        {table("public", "t", 2, false), {c1_down}, {c1_down}},
        {two_part, {}, {c2_up, c0_up}},
        {two_part, {c2_down}, {c2_down, c0_up}},
    };
    for (const Case& c : cases) EXPECT_EQ(db::row_order(c.table, c.sort), c.order) << c.table.name << " " << c.sort.size();
}

TEST(DataTabFrame, an_unsorted_table_is_read_in_key_order) {
    FedPage s(items(db::table_kind_ordinary), {{"1", "apple"}, {"2", "plum"}});
    ASSERT_TRUE(s.frames.shows("apple"));
    std::size_t fetches = 0;
    for (const db::DecodedRequest& r : s.requests)
        if (const auto* fetch = std::get_if<db::FetchRowsRequest>(&r.request)) {
            ++fetches;
            EXPECT_EQ(fetch->order, (std::vector<db::OrderItem>{{"c0", db::order_ascending}}));
        }
    // Without this the test would also pass if no rows had been asked for at all.
    EXPECT_GT(fetches, 0u);
}

TEST(DataTab, the_key_column_is_the_first_primary_key_column_shown_else_the_first) {
    db::TableInfo t = table("public", "t", 4, false);
    std::vector<const db::ColumnInfo*> shown;
    EXPECT_EQ(db::key_column(shown), -1);
    // The pointers stay valid through the changes below, since these set fields of the columns but
    // never add or remove one.
    for (const db::ColumnInfo& c : t.columns) shown.push_back(&c);
    EXPECT_EQ(db::key_column(shown), 0) << "no key: the first column";
    t.columns[3].key_position = 2;
    t.columns[1].key_position = 1;
    EXPECT_EQ(db::key_column(shown), 1) << "the key's first column, wherever it stands";
    shown.erase(shown.begin() + 1);
    // The result is a place among the shown columns, not in the table: with c1 taken out, c3
    // stands at index 2.
    EXPECT_EQ(db::key_column(shown), 2) << "the key's next column when its first is not shown";
}

TEST(DataTabFrame, the_key_column_stays_in_view_when_the_grid_scrolls_right) {
    db::TableInfo wide = table("public", "wide", 20, false);
    for (db::ColumnInfo& c : wide.columns) c.type = "text";
    // The key sits at column 3, not at the left edge, so keeping just the first column in view
    // would not pass.
    wide.columns[3].key_position = 1;
    std::vector<db::ResultRow> rows(2);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t k = 0; k < 20; ++k) rows[r].push_back("v" + std::to_string(r) + "-" + std::to_string(k));
    FedPage s(wide, rows);
    // The click selects the first cell and gives the grid the keys; 19 presses of Right then lead
    // from column 0 to column 19.
    ASSERT_TRUE(s.frames.click("v0-0"));
    for (int i = 0; i < 19; ++i) {
        quorl::key_press(s.frames.ctx, quorl::kKeyRight, 0);
        s.frames.frame();
    }
    s.frames.frames(40);
    ASSERT_EQ(s.workspace.page.selected_column, 19);
    // Looks at the texts painted in the last frame, so the drawn frames before it must have
    // brought the scrolling to rest.
    const auto painted = [&](std::string_view text) {
        for (const quorl::PaintedText& t : s.frames.ctx.painted_texts)
            if (quorl::painted_text(s.frames.ctx, t) == text) return true;
        return false;
    };
    EXPECT_TRUE(painted("v0-19"));
    EXPECT_TRUE(painted("v0-3")) << "the key scrolled out of view";
    // The key's left neighbour is gone while the key is still there, so the key is held in place
    // and the grid did scroll.
    EXPECT_FALSE(painted("v0-2"));
}

namespace {

// A table of an integer key, a name and a nullable quantity, with one row.
db::TableInfo people() {
    // Keeps c0 as the integer key. Quantity stays an integer too, so the edit tests can open both
    // a text field and a number field.
    db::TableInfo t = table("public", "people", 3);
    t.columns[1].name = "name";
    t.columns[1].type = "text";
    t.columns[2].name = "qty";
    t.columns[2].nullable = true;
    return t;
}

// Looks the text up once and clicks that place twice. A failed ASSERT returns from this helper but
// not from the test, so callers check cell_edit themselves.
void double_click(FedPage& s, std::string_view text) {
    const auto at = s.frames.where(text);
    ASSERT_TRUE(at) << text;
    s.frames.click_at(at->first, at->second);
    s.frames.click_at(at->first, at->second);
}

// Where each copy of a text was drawn, in drawing order.
std::vector<std::pair<float, float>> places(const views::test::Frames& frames, std::string_view text) {
    // Gives the centre of each match, ready to be clicked. A node holds its text as a start and a
    // length in the shared text arena, so the text is cut out from there to compare.
    std::vector<std::pair<float, float>> at;
    for (const quorl::Node& n : frames.ctx.nodes)
        if ((n.flags & quorl::kTextNode) &&
            std::string_view(frames.ctx.text_arena).substr(n.text_start, n.text_length) == text)
            at.emplace_back(n.x + n.w / 2, n.y + n.h / 2);
    return at;
}

// Returns copies, so a result stays valid when later frames add to the request list.
std::vector<db::FetchRowsRequest> fetches(const FedPage& s) {
    std::vector<db::FetchRowsRequest> out;
    for (const db::DecodedRequest& r : s.requests)
        if (const auto* fetch = std::get_if<db::FetchRowsRequest>(&r.request)) out.push_back(*fetch);
    return out;
}

}  // namespace

TEST(DataTabFrame, a_double_clicked_cell_opens_with_its_value_selected_so_typing_replaces_it) {
    struct Case {
        std::string_view cell, typed, value;
    };
    for (const Case c : {Case{"Bo Renn", "XY", "XY"}, Case{"2", "0", "0"}}) {
        FedPage s(people(), {{"1", "Bo Renn", "2"}});
        double_click(s, c.cell);
        ASSERT_TRUE(s.workspace.page.cell_edit) << s.workspace.page.status_error.value_or("no edit");
        // Gives the edit field frames to appear and take the keys before anything is typed.
        s.frames.frames(2);
        quorl::text_typed(s.frames.ctx, c.typed, 0);
        s.frames.frame();
        ASSERT_TRUE(s.workspace.page.cell_edit);
        EXPECT_EQ(s.workspace.page.cell_edit->value.text, c.value) << c.cell;
    }
}

TEST(DataTabFrame, home_end_and_the_arrows_move_the_caret_off_the_selected_value) {
    struct Case {
        quorl::Key key;
        std::string_view value;
    };
    // Home and Left put the caret before the value, End and Right after it. If the selection were
    // still there, X would replace the whole text and the result would be X alone.
    for (const Case c : {Case{quorl::kKeyHome, "XBo Renn"}, Case{quorl::kKeyEnd, "Bo RennX"},
                         Case{quorl::kKeyLeft, "XBo Renn"}, Case{quorl::kKeyRight, "Bo RennX"}}) {
        FedPage s(people(), {{"1", "Bo Renn", "2"}});
        double_click(s, "Bo Renn");
        ASSERT_TRUE(s.workspace.page.cell_edit);
        s.frames.frames(2);
        quorl::key_press(s.frames.ctx, c.key, 0);
        s.frames.frame();
        quorl::text_typed(s.frames.ctx, "X", 0);
        s.frames.frame();
        EXPECT_EQ(s.workspace.page.cell_edit->value.text, c.value) << int(c.key);
    }
}

TEST(DataTabFrame, a_second_cells_edit_selects_its_own_value) {
    FedPage s(people(), {{"1", "Bo Renn", "2"}, {"2", "Al Tam", "5"}});
    double_click(s, "Bo Renn");
    s.frames.frames(2);
    // The second edit opens while the first is still there, so the field stays on screen and only
    // its cell changes. The selection must be made anew, or Z would be added to Al Tam instead of
    // replacing it.
    double_click(s, "Al Tam");
    ASSERT_TRUE(s.workspace.page.cell_edit);
    ASSERT_EQ(s.workspace.page.cell_edit->value.text, "Al Tam");
    s.frames.frames(2);
    quorl::text_typed(s.frames.ctx, "Z", 0);
    s.frames.frame();
    EXPECT_EQ(s.workspace.page.cell_edit->value.text, "Z");
}

TEST(DataTabFrame, opening_the_edit_bar_leaves_the_rows_where_they_were) {
    FedPage s(people(), {{"1", "Bo Renn", "2"}, {"2", "Al Tam", "5"}});
    const auto before = s.frames.where("Al Tam");
    ASSERT_TRUE(before);
    double_click(s, "Bo Renn");
    ASSERT_TRUE(s.workspace.page.cell_edit);
    s.frames.frames(2);
    const auto after = s.frames.where("Al Tam");
    ASSERT_TRUE(after);
    // Only the height on the page is compared: a bar that pushed the grid down would move the row
    // between the two clicks of a double click.
    EXPECT_FLOAT_EQ(after->second, before->second);
    // A number field that says what is wrong with its text keeps the bar to its height too.
    quorl::key_press(s.frames.ctx, quorl::kKeyEscape, 0);
    s.frames.frame();
    ASSERT_FALSE(s.workspace.page.cell_edit);
    // The text 2 stands in integer columns only, so this opens a number field, and + is no whole
    // number.
    double_click(s, "2");
    ASSERT_TRUE(s.workspace.page.cell_edit);
    s.frames.frames(2);
    quorl::text_typed(s.frames.ctx, "+", 0);
    s.frames.frames(2);
    ASSERT_EQ(s.workspace.page.cell_edit->value.text, "+");
    ASSERT_TRUE(s.frames.shows("Enter a whole number"));
    ASSERT_TRUE(s.frames.where("Al Tam"));
    EXPECT_FLOAT_EQ(s.frames.where("Al Tam")->second, before->second);
}

TEST(DataTabFrame, an_edit_that_ends_gives_the_keys_back_to_the_grid) {
    FedPage s(people(), {{"1", "Bo Renn", "2"}, {"2", "Al Tam", "5"}, {"3", "Cy Oak", "7"}});
    double_click(s, "Bo Renn");
    ASSERT_TRUE(s.workspace.page.cell_edit);
    s.frames.frames(2);
    quorl::key_press(s.frames.ctx, quorl::kKeyEscape, 0);
    s.frames.frame();
    ASSERT_FALSE(s.workspace.page.cell_edit);
    EXPECT_FALSE(s.asks.close);
    // The edited row stays selected, so Down has a place to start from and leads to row 1.
    // Ctrl+End then goes to the last of the three rows, index 2.
    ASSERT_EQ(s.workspace.page.selected_row, 0);
    quorl::key_press(s.frames.ctx, quorl::kKeyDown, 0);
    s.frames.frame();
    EXPECT_EQ(s.workspace.page.selected_row, 1) << "Down after the edit did not reach the grid";
    quorl::key_press(s.frames.ctx, quorl::kKeyEnd, quorl::kCtrl);
    s.frames.frame();
    EXPECT_EQ(s.workspace.page.selected_row, 2);
}

TEST(DataTabFrame, reload_reads_the_rows_again_and_keeps_the_sort_the_filter_and_the_kept_edit) {
    enum class Way { Toolbar, BesideTheMessage, F5 };
    for (const Way way : {Way::Toolbar, Way::BesideTheMessage, Way::F5}) {
        SCOPED_TRACE(int(way));
        FedPage s(items(db::table_kind_ordinary), {{"1", "apple"}, {"2", "plum"}});
        s.workspace.page.header_sort = 1;
        // The filter is checked on the requests alone, since FedPage answers with its whole list.
        s.workspace.page.filters.push_back({"name", db::filter_not_equals, "fig"});
        s.settle();
        const auto at = s.frames.where("plum");
        ASSERT_TRUE(at);
        s.frames.click_at(at->first, at->second);
        s.frames.click_at(at->first, at->second);
        ASSERT_TRUE(s.workspace.page.cell_edit) << s.workspace.page.status_error.value_or("");
        // A save that found its row gone keeps the edit with its message.
        const std::string gone = "The row changed or is gone since it was read: nothing was written. Reload to see it now.";
        s.workspace.page.write_error = gone;
        // Set after the sort and filter have settled, because a new filter clears the ticks.
        s.workspace.page.ticks.assign(2, 0);
        s.workspace.page.ticks[0] = 1;
        s.settle();
        ASSERT_TRUE(s.frames.shows(gone));
        ASSERT_TRUE(s.frames.shows("Delete 1 row"));

        // Stands for changes made elsewhere: the row under edit has a new name and a third row was
        // added.
        s.rows = {{"1", "apple"}, {"2", "pear"}, {"3", "quince"}};
        const std::size_t before = fetches(s).size();
        // The places come in drawing order, so the front one is the toolbar's and the back one the
        // message's.
        const std::vector<std::pair<float, float>> reloads = places(s.frames, "Reload");
        ASSERT_EQ(reloads.size(), 2u) << "one in the toolbar, one beside the message";
        switch (way) {
            case Way::Toolbar: s.frames.click_at(reloads.front().first, reloads.front().second); break;
            case Way::BesideTheMessage: s.frames.click_at(reloads.back().first, reloads.back().second); break;
            case Way::F5: quorl::key_press(s.frames.ctx, quorl::kKeyF5, 0); break;
        }
        s.settle();
        EXPECT_TRUE(s.frames.shows("pear"));
        EXPECT_TRUE(s.frames.shows("quince"));
        EXPECT_TRUE(s.frames.shows("3 rows"));
        const std::vector<db::FetchRowsRequest> asked = fetches(s);
        ASSERT_GT(asked.size(), before) << "the rows were read again";
        // The user's sort first; the key after it keeps the rows in place.
        ASSERT_FALSE(asked.back().order.empty());
        EXPECT_EQ(asked.back().order[0].column, "name");
        ASSERT_EQ(asked.back().filters.size(), 1u);
        EXPECT_EQ(asked.back().filters[0].value, "fig");
        EXPECT_EQ(s.workspace.page.header_sort, 1);
        ASSERT_TRUE(s.workspace.page.cell_edit) << "the kept edit stays";
        // The reload brought pear for this row, but the edit still holds plum: fresh rows must not
        // overwrite what the user has not saved.
        EXPECT_EQ(s.workspace.page.cell_edit->value.text, "plum");
        EXPECT_EQ(s.workspace.page.write_error, gone);
        // The ticks named rows by where they stood, which the read may have moved.
        EXPECT_EQ(std::ranges::count(s.workspace.page.ticks, std::uint8_t(1)), 0);
        EXPECT_FALSE(s.frames.shows("Delete 1 row"));
    }
}

TEST(DataTabFrame, reload_of_an_empty_table_shows_a_row_added_since) {
    FedPage s(items(db::table_kind_ordinary), {});
    ASSERT_TRUE(s.frames.shows("No rows"));
    s.rows = {{"1", "apple"}};
    // No cell was clicked before, so F5 has to work without a selected row.
    quorl::key_press(s.frames.ctx, quorl::kKeyF5, 0);
    s.settle();
    EXPECT_TRUE(s.frames.shows("apple"));
    EXPECT_TRUE(s.frames.shows("1 row"));
    EXPECT_FALSE(s.frames.shows("No rows"));
}

TEST(DataTabFrame, reload_keeps_the_grid_where_it_was_scrolled) {
    std::vector<db::ResultRow> many;
    for (int i = 0; i < 400; ++i) many.push_back({std::to_string(i), "row " + std::to_string(i)});
    FedPage s(items(db::table_kind_ordinary), many);
    const auto at = s.frames.where("row 0");
    ASSERT_TRUE(at);
    // The wheel goes to what lies under the mouse, so the mouse is moved over the grid first.
    quorl::mouse_move(s.frames.ctx, std::int32_t(at->first), std::int32_t(at->second), 1);
    // Scrolls until the first row is out of view, with a bound of 40 turns so that a grid that
    // does not move ends in a failed check and not in an endless loop.
    for (int i = 0; i < 40 && s.frames.shows("row 0"); ++i) {
        quorl::mouse_wheel(s.frames.ctx, 0, -5);
        s.settle();
    }
    ASSERT_FALSE(s.frames.shows("row 0")) << "the grid did not scroll";
    // The first row drawn, once the wheel's glide has come to rest.
    const auto first_drawn = [&] {
        for (int i = 0; i < 400; ++i)
            if (s.frames.shows("row " + std::to_string(i))) return i;
        return -1;
    };
    int top = first_drawn();
    // Two equal readings in a row mean that the glide is over. Without this wait the grid could
    // still move after F5, and the comparison would blame the reload.
    for (int i = 0; i < 20; ++i) {
        s.settle();
        const int now = first_drawn();
        if (now == top) break;
        top = now;
    }
    // Neither 0, the unscrolled grid, nor -1, no row drawn, would say anything about the reload.
    ASSERT_GT(top, 0);
    quorl::key_press(s.frames.ctx, quorl::kKeyF5, 0);
    s.settle();
    EXPECT_EQ(first_drawn(), top);
}

TEST(DataTabFrame, the_reload_in_a_long_values_edit_sheet_reads_the_rows_behind_it_and_keeps_the_sheet) {
    // A value of 130 characters opens the multi-line editor, which is shown as a sheet and not as
    // the bar above the grid.
    const std::string long_value(130, 'p');
    FedPage s(items(db::table_kind_ordinary), {{"1", "apple"}, {"2", long_value}});
    db::DbPage& page = s.workspace.page;
    auto edit = db::open_cell_edit(*page.table, {}, {"c0", "name"}, 1, s.rows[1], "name");
    ASSERT_TRUE(edit) << edit.error();
    ASSERT_TRUE(edit->multi_line);
    // The original is copied before the edit is moved into the page, as the moved-from value can
    // no longer be relied on. The text set next differs from it, so there is unsaved work to lose.
    page.cell_original = edit->value;
    page.cell_edit = std::move(*edit);
    page.cell_edit->value.text = "typed";
    const std::string gone = "The row changed or is gone since it was read: nothing was written. Reload to see it now.";
    page.write_error = gone;
    s.settle();
    ASSERT_TRUE(s.frames.shows(gone));
    const std::vector<std::pair<float, float>> reloads = places(s.frames, "Reload");
    ASSERT_EQ(reloads.size(), 2u) << "one in the toolbar, one in the sheet";
    // The row under edit is no longer in the list at all, and the sheet has to stay open even so.
    s.rows = {{"1", "pear"}};
    s.frames.click_at(reloads.back().first, reloads.back().second);
    s.settle();
    EXPECT_TRUE(s.frames.shows("pear"));
    EXPECT_TRUE(s.frames.shows("1 row"));
    ASSERT_TRUE(page.cell_edit) << "the sheet and its edit stay";
    EXPECT_EQ(page.cell_edit->value.text, "typed");
    EXPECT_EQ(page.write_error, gone);
}
