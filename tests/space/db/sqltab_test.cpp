// The SQL tab: what an error result says, the history sheet's titles and
// search, when Run is offered, the tab's frame, and a write refused on
// Staging by the real server.
#include "space/db/sqltab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "space/db/page.h"
#include "tests/space/db/client_server.h"
#include "tests/space/views/frames.h"

// Code 25006 is PostgreSQL's refusal of a write in a read-only transaction. When the run had
// writes off, the view turns into a warning: title and detail say what to do, and the server's
// message moves to the note with its code. In other cases the message is the detail and the note
// is empty.
TEST(SqlTab, error_results_by_code_writes_and_environment) {
    struct Case {
        // Without a code the detail is the bare message, with no SQLSTATE line after it.
        std::optional<std::string> code;
        bool ran_with_writes, refuses_writes;
        bool warning;
        std::string title, detail, note;
    };
    // The first two cases differ only in the environment, which changes the advice: where writes
    // are refused there is no switch to point at. In the third the run already had writes on, so
    // advice to turn them on would be wrong and it is shown as a plain failure.
    const std::vector<Case> cases = {
        {"25006", false, true, true, "This query changes data", "Writes are refused on Staging and Prod.",
         "cannot execute UPDATE in a read-only transaction  ·  SQLSTATE 25006"},
        {"25006", false, false, true, "This query changes data", "On Local, turn on Allow writes to run it.",
         "cannot execute UPDATE in a read-only transaction  ·  SQLSTATE 25006"},
        {"25006", true, false, false, "The query failed",
         "cannot execute UPDATE in a read-only transaction\n\nSQLSTATE 25006", ""},
        {"42601", false, false, false, "The query failed",
         "cannot execute UPDATE in a read-only transaction\n\nSQLSTATE 42601", ""},
        {std::nullopt, false, true, false, "The query failed", "cannot execute UPDATE in a read-only transaction", ""},
    };
    // A statement that runs only outside a transaction says how to run it.
    {
        // The advice stands on its own line between the message and the code. It depends on the
        // environment, because the way out on Local does not exist on Staging and Prod.
        db::SqlResult vacuum;
        vacuum.kind = db::SqlResultKind::Error;
        vacuum.message = "VACUUM cannot run inside a transaction block";
        vacuum.code = "25001";
        EXPECT_EQ(db::sql_error_view(vacuum, false).detail,
                  vacuum.message + "\nOn Local, turn on Allow writes to run it.\n\nSQLSTATE 25001");
        EXPECT_EQ(db::sql_error_view(vacuum, true).detail,
                  vacuum.message + "\nIt runs only with writes on, which Staging and Prod refuse.\n\nSQLSTATE 25001");
        // With writes already on, the advice about turning them on would not help, so it is left
        // out.
        vacuum.write = true;
        EXPECT_EQ(db::sql_error_view(vacuum, false).detail, vacuum.message + "\n\nSQLSTATE 25001");
    }
    // The database's detail line stays apart from its message and its code.
    {
        // Here all three parts are present: the detail follows the message on the next line, and
        // an empty line sets the code apart.
        db::SqlResult checked;
        checked.kind = db::SqlResultKind::Error;
        checked.message = "new row for relation \"cups\" violates check constraint \"cups_size_check\"";
        checked.detail = "Failing row contains (1, 1, CUP-1, 0).";
        checked.code = "23514";
        checked.write = true;
        EXPECT_EQ(db::sql_error_view(checked, false).detail,
                  checked.message + "\nFailing row contains (1, 1, CUP-1, 0).\n\nSQLSTATE 23514");
    }
    for (const Case& c : cases) {
        db::SqlResult result;
        result.kind = db::SqlResultKind::Error;
        result.message = "cannot execute UPDATE in a read-only transaction";
        result.code = c.code;
        result.write = c.ran_with_writes;
        const db::ErrorView view = db::sql_error_view(result, c.refuses_writes);
        // The cases share one message, so the trace names the code and the flags to tell which
        // case failed.
        SCOPED_TRACE(c.code.value_or("none") + (c.ran_with_writes ? " writes" : "") + (c.refuses_writes ? " staging" : ""));
        EXPECT_EQ(view.read_only_refusal, c.warning);
        EXPECT_EQ(view.title, c.title);
        EXPECT_EQ(view.detail, c.detail);
        EXPECT_EQ(view.note, c.note);
    }
}

TEST(SqlTab, a_run_with_writes_off_says_what_held_it) {
    // A result with nothing to report gets no line at all, rather than an empty one.
    EXPECT_EQ(db::read_only_line(db::read_only_none), std::nullopt);
    const auto server = db::read_only_line(db::read_only_by_server);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->text, "Read-only: held by the server");
    // The tooltip checks look for the phrases that carry the promise, so the wording around them
    // can change freely.
    EXPECT_NE(server->tooltip.find("current_user is that role and row-level security applies to it"),
              std::string::npos);
    // On a superuser login the role is a guard that code can undo; the page
    // says so and names the real boundary.
    const auto superuser = db::read_only_line(db::read_only_by_server_superuser);
    ASSERT_TRUE(superuser);
    EXPECT_EQ(superuser->text, "Read-only: guarded (superuser login)");
    EXPECT_NE(superuser->tooltip.find("a function's own code can take the login's rights back: a guard, not a boundary"),
              std::string::npos);
    EXPECT_TRUE(superuser->tooltip.ends_with("For a real one, connect with a login that is not a superuser."));
    const auto statement = db::read_only_line(db::read_only_by_statement);
    ASSERT_TRUE(statement);
    EXPECT_EQ(statement->text, "Read-only: checked by statement");
    // A tooltip shows at most 255 bytes: each is said whole.
    for (const auto& line : {server, superuser, statement}) {
        // size() counts bytes, so a character outside ASCII uses up more than one of the 255.
        EXPECT_LE(line->tooltip.size(), 255u) << line->tooltip;
        EXPECT_TRUE(line->tooltip.ends_with(".")) << line->tooltip;
    }
}

// Blank lines are skipped, and the first line with text is trimmed, including a carriage return at
// its end. A text of blanks alone gives an empty title.
TEST(SqlTab, history_titles_take_the_first_written_line_cut_at_70) {
    // The limit counts characters and not bytes. 69 letters and an é make 71 bytes but 70
    // characters, so the é stays whole and only the x after it gives way to the ellipsis.
    const std::string line70(70, 'a');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\n\n  select 1  \nfrom t", "select 1"},
        {"\r\n \t\r\nupdate t\r\nset v = 1", "update t"},
        {line70, line70},
        {line70 + "b", line70 + "…"},
        {std::string(69, 'a') + "é" + "x", std::string(69, 'a') + "é…"},
        {" \n \n", ""},
    };
    for (const auto& [sql, title] : cases) EXPECT_EQ(db::history_title(sql), title) << sql;
}

// The search gives indexes into the entries and not copies of them. Case is ignored in the search
// text and in the SQL alike, and an empty search matches every entry.
TEST(SqlTab, history_search_ignores_case_both_ways_and_keeps_order) {
    std::vector<db::HistoryEntry> entries(4);
    entries[0].sql = "SELECT * FROM Orders";
    entries[1].sql = "select 1";
    entries[2].sql = "delete from orders";
    entries[3].sql = "update users set x = 1";
    EXPECT_EQ(db::history_matches(entries, "orders"), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(db::history_matches(entries, "SELECT"), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(db::history_matches(entries, ""), (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_TRUE(db::history_matches(entries, "nothing").empty());
}

// Line breaks and tabs count as blanks, so text that looks empty in the box cannot be run.
TEST(SqlTab, run_needs_more_than_blanks) {
    EXPECT_FALSE(db::can_run(""));
    EXPECT_FALSE(db::can_run(" \n\t\r\n "));
    EXPECT_TRUE(db::can_run("\n select 1"));
}

namespace {

// The whole database page on its SQL tab, with a client whose helper process cannot be started.
// Runs still go the full way from button to history, but end in a local error, so these tests need
// no server.
struct SqlScreen {
    views::test::Frames frames;
    db::DbWorkspace workspace;
    // The first function is asked to start the helper and returns an error instead. The second has
    // nothing to do here.
    db::DbHelperClient client{[](std::uint32_t) -> std::expected<db::HelperProcess, std::string> {
                                  return std::unexpected(std::string("no helper here"));
                              },
                              [] {}};
    db::PageAsks asks;
    std::vector<db::HistoryEntry> runs;  // handed to the owner, over all frames
    // The environment is a number: the tests use 0 for Local and 1 for Staging.
    explicit SqlScreen(std::uint8_t environment) {
        workspace.address = "postgres://localhost/shop";
        workspace.environment = environment;
        workspace.connection = client.open_connection(workspace.address);
        workspace.page.tab = db::PageTab::Sql;
        frames.view = [this] {
            // What the page asks for holds for one frame only. The runs are copied out in the same
            // frame, since the next one starts with empty asks and they would be lost.
            asks = {};
            db::show_database_page(frames.ctx, &workspace, &client, asks);
            for (db::HistoryEntry& entry : asks.runs) runs.push_back(entry);
        };
        // A few frames are drawn first so that the page is laid out before a test looks for text
        // or clicks on it.
        frames.frames(3);
    }
};

}  // namespace

TEST(SqlTabFrame, local_offers_allow_writes_and_staging_says_read_only) {
    // The switch and the read-only note exclude each other, so both screens are checked for the
    // one they show and the one they must not.
    SqlScreen local(0);
    EXPECT_TRUE(local.frames.shows("Allow writes"));
    EXPECT_FALSE(local.frames.shows("Read only on Staging and Prod"));
    EXPECT_TRUE(local.frames.shows("Run a query"));
    SqlScreen staging(1);
    EXPECT_TRUE(staging.frames.shows("Read only on Staging and Prod"));
    EXPECT_FALSE(staging.frames.shows("Allow writes"));
}

TEST(SqlTabFrame, blank_sql_runs_nothing_and_a_failed_run_shows_its_message) {
    SqlScreen s(0);
    s.workspace.page.sql.editor.text = "  \n ";
    // The text was set behind the page's back, so a frame is drawn to let the page take it in
    // before the click.
    s.frames.frame();
    ASSERT_TRUE(s.frames.click("Run"));
    EXPECT_FALSE(s.workspace.page.sql.editor.running);
    // Without a helper the run ends in the connection's own error, shown as a failure.
    s.workspace.page.sql.editor.text = "select 1";
    s.frames.frame();
    ASSERT_TRUE(s.frames.click("Run"));
    // The run is still waiting right after the click; its error is picked up in a later frame.
    ASSERT_TRUE(s.workspace.page.sql.editor.running);
    // The loop is bounded, so a run that never ends makes the check for a result fail instead of
    // hanging the test.
    for (int i = 0; i < 10 && s.workspace.page.sql.editor.running; ++i) s.frames.frame();
    ASSERT_TRUE(s.workspace.page.sql.editor.result);
    EXPECT_TRUE(s.frames.shows("The query failed"));
    // The entry is handed to the owner once. Handing it out again on every later frame would fill
    // the history with copies.
    ASSERT_EQ(s.runs.size(), 1u);
    EXPECT_EQ(s.runs[0].sql, "select 1");
    EXPECT_EQ(s.runs[0].status, db::history_error);
}

TEST(SqlTabFrame, a_run_answered_while_another_tab_shows_is_there_on_coming_back) {
    SqlScreen s(0);
    s.workspace.page.sql.editor.text = "select 1";
    s.frames.frame();
    ASSERT_TRUE(s.frames.click("Run"));
    ASSERT_TRUE(s.workspace.page.sql.editor.running);
    // The tab is left while the run is still waiting, so the answer has to be taken by the page as
    // a whole and not by the drawing of the SQL tab.
    s.workspace.page.tab = db::PageTab::Tables;
    s.frames.frames(10);
    EXPECT_FALSE(s.workspace.page.sql.editor.running) << "the answer is taken on the Tables tab too";
    ASSERT_EQ(s.runs.size(), 1u) << "and the run goes to the history";
    s.workspace.page.tab = db::PageTab::Sql;
    s.frames.frames(2);
    EXPECT_TRUE(s.frames.shows("The query failed"));
}

TEST(SqlTabFrame, results_of_runs_with_writes_off_say_what_held_them) {
    SqlScreen s(0);
    db::SqlResult rows;
    rows.columns = {{"n", "integer"}};
    rows.rows = {{"1"}};
    rows.read_only = db::read_only_by_server;
    // The result is put straight into the editor, as the screen has no server that could give one.
    s.workspace.page.sql.editor.result = rows;
    s.frames.frames(2);
    EXPECT_TRUE(s.frames.shows("Read-only: held by the server"));
    // An error result shows the line as well, because how the run was held matters just as much
    // when it was refused.
    db::SqlResult refused;
    refused.kind = db::SqlResultKind::Error;
    refused.message = "Read-only runs cannot end or change their own transaction: turn on Allow writes on Local";
    refused.read_only = db::read_only_by_statement;
    s.workspace.page.sql.editor.result = refused;
    s.frames.frames(2);
    EXPECT_TRUE(s.frames.shows("Read-only: checked by statement"));
    EXPECT_FALSE(s.frames.shows("Read-only: held by the server"));
    // With nothing to report the line has to go away, and not stay on from the result before.
    rows.read_only = db::read_only_none;
    s.workspace.page.sql.editor.result = rows;
    s.frames.frames(2);
    EXPECT_FALSE(s.frames.shows("Read-only: checked by statement"));
}

TEST(SqlTabFrame, history_opens_lists_and_a_pick_fills_the_box) {
    SqlScreen s(0);
    db::SqlHistory history;
    db::HistoryEntry entry;
    // The entry starts with empty lines. The list shows its first written line, and the text that
    // reaches the box has lost those empty lines too.
    entry.sql = "\n\nselect * from orders";
    entry.count = 3;
    db::add_entry(history, entry);
    // The workspace holds a pointer to the history, so the history has to live for as long as
    // frames are drawn with it.
    s.workspace.history = &history;
    ASSERT_TRUE(s.frames.click("History"));
    s.frames.frames(2);
    ASSERT_TRUE(s.frames.shows("select * from orders"));
    ASSERT_TRUE(s.frames.click("select * from orders"));
    s.frames.frames(2);
    EXPECT_EQ(s.workspace.page.sql.editor.text, "select * from orders");
    EXPECT_FALSE(s.workspace.page.sql.editor.history_open);
}

using db_test::ClientOnServer;

TEST_F(ClientOnServer, an_update_on_staging_is_refused_and_the_row_stays) {
    const std::uint32_t connection = open();
    // A random name keeps the table apart from those of other runs on the same server.
    const std::string table = "sqltab_" + testpg::Server::random_name();
    // The table and its row are made with writes on, apart from the editor under test, so that
    // only the update is subject to the refusal.
    ASSERT_TRUE(write(connection, "create table " + table + " (id int primary key, v int)"));
    ASSERT_TRUE(write(connection, "insert into " + table + " values (1, 10)"));
    db::SqlEditor editor;
    editor.text = "update " + table + " set v = 20 where id = 1";
    editor.allow_writes = true;  // left on from work on Local
    // The true says that writes are refused here. That outweighs the switch, so no question is
    // asked and the text is queued at once.
    db::press_run(editor, true);
    ASSERT_FALSE(editor.confirming);
    db::send_runs(editor, *client_, connection, true, std::chrono::steady_clock::now());
    ASSERT_TRUE(editor.running);
    // The id is needed for finding the answer, and it is gone from the editor once the answer has
    // been applied.
    const std::uint32_t id = editor.running->request_id;
    // The client has to be pumped for the helper's answer to arrive; waiting without pumping would
    // bring nothing.
    ASSERT_TRUE(pump_until([&] { return answer_to(id) != nullptr; }));
    ASSERT_TRUE(db::apply_answer(editor, *answer_to(id), std::chrono::steady_clock::now(), 1));
    ASSERT_TRUE(editor.result);
    ASSERT_EQ(editor.result->kind, db::SqlResultKind::Error);
    // The code shows that the server itself refused the update, and that it was not stopped by a
    // check on the text before it was sent.
    EXPECT_EQ(editor.result->code, "25006");
    const db::ErrorView view = db::sql_error_view(*editor.result, true);
    EXPECT_EQ(view.title, "This query changes data");
    EXPECT_EQ(view.detail, "Writes are refused on Staging and Prod.");
    // Reading the row back is the real proof: the value is still 10 and not the 20 of the update.
    const db::RowsAnswer* rows = query(connection, "select v from " + table + " where id = 1");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rows.size(), 1u);
    EXPECT_EQ(rows->rows[0][0], "10");
}

TEST(SqlTabFrame, esc_stops_a_running_query_and_leaves_the_page_open) {
    SqlScreen s(0);
    db::SqlEditor& editor = s.workspace.page.sql.editor;
    // The run is planted by hand under the id 42, so it stays in the running state and no answer
    // can end it before Esc is pressed.
    editor.running = db::RunningRun{"select pg_sleep(10)", std::chrono::steady_clock::now(), 42, false};
    s.frames.frame();
    EXPECT_TRUE(s.frames.shows("Cancel"));
    quorl::key_press(s.frames.ctx, quorl::kKeyEscape, 0);
    s.frames.frame();
    // The same frame takes the key and sends the cancel, so both flags are set after a single
    // frame.
    EXPECT_TRUE(editor.stop_requested);
    EXPECT_TRUE(editor.stop_sent);
    // While a query runs, Esc belongs to the query. If it reached the page as well, stopping a
    // query would close everything.
    EXPECT_FALSE(s.asks.close);
    s.frames.frame();
    // The button changes its words one frame later and stays that way until the answer comes,
    // which shows that the press was taken.
    EXPECT_TRUE(s.frames.shows("Cancelling…"));
}

namespace {

// Where the sheet of this title laid its panel in the last frame.
quorl::Rect panel_of(quorl::Ctx& ctx, std::string_view title) {
    // The lookup repeats the scope in which the sheet made its id: the title first and the panel
    // within it. Another title would give another id.
    quorl::push_label_id(ctx, title);
    const std::uint32_t id = quorl::id_from_label(ctx, "panel");
    quorl::pop_id(ctx);
    return quorl::rect_of(ctx, id);
}

// Only the press gets a frame here; the release is seen by whichever frame the caller draws next.
// So the asks a test reads right after this call are those of the frame that handled the key.
void press_esc(views::test::Frames& frames) {
    quorl::key_press(frames.ctx, quorl::kKeyEscape, 0);
    frames.frame();
    quorl::key_release(frames.ctx, quorl::kKeyEscape, 0);
}

}  // namespace

TEST(SqlTabFrame, the_run_question_is_centred_and_the_history_stands_at_the_right_edge) {
    struct Case {
        bool history;
        std::string_view title;
        float width;
        bool centred;
    };
    for (const Case c : {Case{false, "Run this SQL?", 600, true}, Case{true, "SQL history", 520, false}}) {
        // A fresh screen for each case keeps the first sheet from standing under the second.
        SqlScreen s(0);
        db::SqlEditor& editor = s.workspace.page.sql.editor;
        // Setting the state is enough to open either sheet: the flag opens the history, and a text
        // waiting for confirmation opens the question.
        if (c.history) editor.history_open = true;
        else editor.confirming = "update t set v = 1";
        s.frames.frames(3);
        ASSERT_TRUE(s.frames.shows(c.title));
        const quorl::Rect panel = panel_of(s.frames.ctx, c.title);
        const float window_width = s.frames.ctx.window_width, window_height = s.frames.ctx.window_height;
        SCOPED_TRACE(c.title);
        EXPECT_EQ(panel.width, c.width);
        if (c.centred) {
            // The centre may be off by a pixel, as halving an odd width or height does not land on
            // a whole one.
            EXPECT_NEAR(panel.x + panel.width / 2, window_width / 2, 1);
            EXPECT_NEAR(panel.y + panel.height / 2, window_height / 2, 1);
            EXPECT_LT(panel.height, window_height - 32) << "a level-0 panel fits its content";
        } else {
            // The history fills the height of the window with 8 pixels left free above and below,
            // which makes its height the window's less 16, and it has the same gap at the right.
            EXPECT_EQ(panel.x + panel.width, window_width - 8);
            EXPECT_EQ(panel.y, 8);
            EXPECT_EQ(panel.height, window_height - 16);
        }
    }
}

// The laid-out box of the text node that reads `text`, or nothing.
std::optional<quorl::Rect> text_box(const quorl::Ctx& ctx, std::string_view text) {
    std::optional<quorl::Rect> box;
    // The loop goes on after a match, so when several nodes read the same, the box of the last one
    // is returned. Node texts are slices of one shared arena, found by start and length.
    for (const quorl::Node& n : ctx.nodes)
        if ((n.flags & quorl::kTextNode) && std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) == text)
            box = quorl::Rect{n.x, n.y, n.w, n.h};
    return box;
}

TEST(SqlTabFrame, result_values_line_up_with_their_headers_to_the_last_column) {
    SqlScreen s(0);
    db::SqlResult result;
    result.kind = db::SqlResultKind::Rows;
    result.columns = {{"id", "int4"}, {"title", "text"}, {"note", "text"}};
    // The first column is a number and the other two are text, since numbers and texts are aligned
    // to different sides of their cells.
    result.rows = {{"7", "kettle", "x"}};
    s.workspace.page.sql.editor.result = result;
    s.frames.frames(3);
    // The last column is checked as well as a middle one, because small differences in width add
    // up towards the right.
    for (const auto& [header, value] : {std::pair{"title", "kettle"}, std::pair{"note", "x"}}) {
        const auto head = text_box(s.frames.ctx, header), cell = text_box(s.frames.ctx, value);
        ASSERT_TRUE(head && cell) << header;
        EXPECT_NEAR(cell->x, head->x, 1) << value << " starts where its header does";
    }
    // A number ends at its cell's end, as its header's sort mark does.
    const auto number = text_box(s.frames.ctx, "7"), next = text_box(s.frames.ctx, "title");
    ASSERT_TRUE(number && next);
    // The number has to end within 40 pixels of the next header. Had it been set at the start of
    // its cell, its end would lie further to the left.
    EXPECT_GT(number->x + number->width, next->x - 40);
}

TEST(SqlTabFrame, the_run_question_goes_by_esc_cancel_close_or_a_click_outside_and_runs_nothing) {
    // Every way of dismissing the question has to end alike: nothing queued, nothing running and
    // the page still open.
    enum class Way { esc, cancel, close, outside };
    for (const Way way : {Way::esc, Way::cancel, Way::close, Way::outside}) {
        SqlScreen s(0);
        db::SqlEditor& editor = s.workspace.page.sql.editor;
        editor.text = "update t set v = 1";
        editor.allow_writes = true;
        // The switch and the text are set directly, so the page gets a frame to see them before
        // Run is clicked.
        s.frames.frame();
        ASSERT_TRUE(s.frames.click("Run"));
        s.frames.frames(2);
        ASSERT_TRUE(editor.confirming);
        // The question states the limit for writes, the five minutes that a confirmed run is sent
        // with.
        ASSERT_TRUE(s.frames.shows("It is committed when it ends. It is stopped after 5 minutes."));
        bool page_closed = false;
        switch (way) {
            case Way::esc:
                press_esc(s.frames);
                // This is read before more frames are drawn, because the asks start empty in every
                // frame and a wrong request to close the page would be wiped out unseen.
                page_closed = s.asks.close;
                break;
            case Way::cancel: ASSERT_TRUE(s.frames.click("Cancel")); break;
            case Way::close: ASSERT_TRUE(s.frames.click("\xEE\x86\xB2")); break;  // the sheet's, drawn last
            // The point lies on the backdrop to the left of the centred panel.
            case Way::outside: s.frames.click_at(20, 400); break;
        }
        s.frames.frames(2);
        SCOPED_TRACE(int(way));
        EXPECT_FALSE(editor.confirming);
        EXPECT_FALSE(editor.running);
        // The queue is checked along with running, as a statement left waiting there would still
        // go out in a later frame.
        EXPECT_FALSE(editor.queued);
        EXPECT_FALSE(page_closed || s.asks.close) << "the page stays";
        EXPECT_FALSE(s.frames.shows("Run this SQL?"));
    }
}

TEST(SqlTabFrame, esc_closes_the_history_first_then_leaves_the_box_and_then_the_page) {
    SqlScreen s(0);
    ASSERT_TRUE(s.frames.click("History"));
    s.frames.frames(2);
    // The workspace has no history here, and the sheet then opens with its empty text.
    ASSERT_TRUE(s.frames.shows("No history"));
    // Three presses are needed in all, one for each layer: the sheet, then the box that has the
    // keys, then the page.
    press_esc(s.frames);
    EXPECT_FALSE(s.asks.close);
    EXPECT_FALSE(s.workspace.page.sql.editor.history_open);
    s.frames.frames(2);
    EXPECT_FALSE(s.frames.shows("No history"));
    press_esc(s.frames);
    EXPECT_FALSE(s.asks.close) << "the box has the keys back, and its Esc only leaves it";
    // The frame lets the release be seen, so that the next press counts as a new one.
    s.frames.frame();
    press_esc(s.frames);
    EXPECT_TRUE(s.asks.close) << "with no sheet left and the box left, Esc closes the page";
}

TEST(SqlTabFrame, a_click_inside_the_history_keeps_it_and_one_beside_it_closes_it) {
    SqlScreen s(0);
    s.workspace.page.sql.editor.history_open = true;
    s.frames.frames(3);
    // The click lands on plain text in the panel, which does nothing itself, so this checks that
    // the panel keeps presses from the backdrop behind it.
    ASSERT_TRUE(s.frames.click("No history"));
    s.frames.frames(2);
    EXPECT_TRUE(s.workspace.page.sql.editor.history_open);
    s.frames.click_at(40, 400);  // the backdrop left of the right-hand panel
    s.frames.frame();
    EXPECT_FALSE(s.workspace.page.sql.editor.history_open);
    // The press that closes the sheet must not go on to close the page as well.
    EXPECT_FALSE(s.asks.close);
}

TEST(SqlTabFrame, run_in_the_question_runs_the_write_with_writes_allowed) {
    SqlScreen s(0);
    db::SqlEditor& editor = s.workspace.page.sql.editor;
    editor.text = "update t set v = 1";
    editor.allow_writes = true;
    s.frames.frame();
    ASSERT_TRUE(s.frames.click("Run"));
    s.frames.frames(2);
    ASSERT_TRUE(editor.confirming);
    // Two buttons read Run while the question is open, so the position is looked up and clicked by
    // its coordinates.
    const auto run = s.frames.where("Run");  // the sheet's, drawn after the toolbar's
    ASSERT_TRUE(run);
    s.frames.click_at(run->first, run->second);
    // The question closes with the click itself, before the run has come to an end.
    EXPECT_FALSE(editor.confirming);
    // Without a helper the run ends in the connection's error, which keeps how it ran.
    for (int i = 0; i < 10 && !editor.result; ++i) s.frames.frame();
    ASSERT_TRUE(editor.result);
    // The result remembers that writes were on, and the error view depends on it: a failed write
    // must not be told to turn writes on.
    EXPECT_TRUE(editor.result->write);
}

TEST(SqlTabFrame, a_closed_sheet_gives_the_box_back_its_keys) {
    // The history can be left in four ways and the question in one; the keys have to return to the
    // box after each of them.
    enum class Way { history_esc, history_close, history_outside, history_pick, question_cancel };
    for (const Way way : {Way::history_esc, Way::history_close, Way::history_outside, Way::history_pick,
                          Way::question_cancel}) {
        SqlScreen s(0);
        db::SqlHistory history;
        db::HistoryEntry entry;
        entry.sql = "select 2";
        db::add_entry(history, entry);
        s.workspace.history = &history;
        db::SqlEditor& editor = s.workspace.page.sql.editor;
        editor.text = "select 1";
        s.frames.frame();
        const quorl::Rect box = quorl::rect_of(s.frames.ctx, quorl::id_from_label(s.frames.ctx, "sql-box"));
        // The click gives the box the keys first, so that there is something for the closed sheet
        // to give back.
        s.frames.click_at(box.x + box.width / 2, box.y + box.height / 2);
        SCOPED_TRACE(int(way));
        if (way == Way::question_cancel) {
            // Writes are allowed in this case alone, since without them Run would start the query
            // and ask nothing.
            editor.allow_writes = true;
            ASSERT_TRUE(s.frames.click("Run"));
            s.frames.frames(2);
            ASSERT_TRUE(editor.confirming);
            ASSERT_TRUE(s.frames.click("Cancel"));
        } else {
            ASSERT_TRUE(s.frames.click("History"));
            s.frames.frames(2);
            ASSERT_TRUE(editor.history_open);
            switch (way) {
                case Way::history_esc: press_esc(s.frames); break;
                case Way::history_close: ASSERT_TRUE(s.frames.click("\xEE\x86\xB2")); break;
                case Way::history_outside: s.frames.click_at(40, 400); break;
                case Way::history_pick: ASSERT_TRUE(s.frames.click("select 2")); break;
                // The way through the question was handled above, so it does not get here.
                default: break;
            }
        }
        s.frames.frames(2);
        ASSERT_FALSE(editor.confirming || editor.history_open);
        // Nothing may have started yet, or the check after Ctrl+Enter would pass without the keys
        // having reached the box.
        ASSERT_FALSE(editor.running || editor.queued);
        quorl::key_press(s.frames.ctx, quorl::kKeyEnter, quorl::kCtrl);
        s.frames.frame();
        quorl::key_release(s.frames.ctx, quorl::kKeyEnter, quorl::kCtrl);
        s.frames.frame();
        // Any of the four states proves that the keys arrived. With writes on, the press asks the
        // question again, and without a helper a run may already have ended in its error within
        // these two frames.
        EXPECT_TRUE(editor.running || editor.queued || editor.confirming || editor.result)
            << "Ctrl+Enter runs without a click on the box";
    }
}

TEST_F(ClientOnServer, commit_and_vacuum_with_writes_off_on_local_say_what_to_do) {
    const std::uint32_t connection = open();
    struct Case {
        // An empty code stands for an answer that carries none.
        std::string sql, code, detail;
    };
    // COMMIT is turned down with a message of its own and no SQLSTATE, as it would end the
    // transaction that keeps the run read-only. VACUUM is refused by PostgreSQL, and its message
    // gets the advice line and the code.
    const std::vector<Case> cases = {
        {"COMMIT", "", "Read-only runs cannot end or change their own transaction: turn on Allow writes on Local"},
        {"VACUUM", "25001", "VACUUM cannot run inside a transaction block\nOn Local, turn on Allow writes to run it."
                            "\n\nSQLSTATE 25001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        db::SqlEditor editor;
        editor.text = c.sql;
        // Writes are not refused here, but the switch is off, so both statements are sent as
        // read-only runs without a question.
        db::press_run(editor, false);
        db::send_runs(editor, *client_, connection, false, std::chrono::steady_clock::now());
        ASSERT_TRUE(editor.running);
        const std::uint32_t id = editor.running->request_id;
        ASSERT_TRUE(pump_until([&] { return answer_to(id) != nullptr; }));
        ASSERT_TRUE(db::apply_answer(editor, *answer_to(id), std::chrono::steady_clock::now(), 1));
        ASSERT_TRUE(editor.result);
        ASSERT_EQ(editor.result->kind, db::SqlResultKind::Error);
        // A missing code is read as an empty text so that one comparison serves both cases.
        EXPECT_EQ(editor.result->code.value_or(""), c.code);
        EXPECT_EQ(db::sql_error_view(*editor.result, false).detail, c.detail);
        EXPECT_EQ(editor.result->read_only, db::read_only_by_server_superuser);  // the test server's login is a superuser
    }
}

TEST(SqlTabFrame, result_cells_mark_null_read_booleans_and_open_long_values_whole) {
    SqlScreen s(0);
    db::SqlResult result;
    result.kind = db::SqlResultKind::Rows;
    result.columns = {{"id", "int4"}, {"ok", "bool"}, {"gone", "text"}, {"doc", "jsonb"}};
    // The text around the letters takes 7 characters before and 2 after, which together with 4991
    // makes exactly 5000.
    const std::string doc = "{\"k\": \"" + std::string(4991, 'x') + "\"}";
    ASSERT_EQ(doc.size(), 5000u);
    // The second row holds the counterparts: a false, a text with a tab in it, and a short number
    // in the jsonb column.
    result.rows = {{"1", "t", std::nullopt, doc}, {"2", "f", "a\tb", "42"}};
    s.workspace.page.sql.editor.result = result;
    // The long value's column starts at its widest: the window shows it whole.
    s.frames.ctx.window_width = 1400;
    s.frames.frames(3);
    EXPECT_TRUE(s.frames.shows("true"));
    EXPECT_TRUE(s.frames.shows("false"));
    EXPECT_FALSE(s.frames.shows("t")) << "a boolean shows as a word";
    EXPECT_TRUE(s.frames.shows("NULL"));
    EXPECT_TRUE(s.frames.shows("a b")) << "a tab shows as a blank";
    // The document is plain ASCII, so 80 bytes are 80 characters. The ellipsis shows that the cell
    // holds only the beginning.
    const std::string cut = doc.substr(0, 80) + "…";
    const auto shown = text_box(s.frames.ctx, cut);
    ASSERT_TRUE(shown) << "the long value is not cut to 80 characters";
    // Each JSON value has its open button: the long one and the 42 of a jsonb column.
    const std::string_view open = "\xEE\x84\x93";
    std::vector<quorl::Rect> buttons;
    // The buttons are collected by hand, because text_box would return only the last one and the
    // two have to be told apart.
    for (const quorl::Node& n : s.frames.ctx.nodes)
        if ((n.flags & quorl::kTextNode) && std::string_view(s.frames.ctx.text_arena).substr(n.text_start, n.text_length) == open)
            buttons.push_back({n.x, n.y, n.w, n.h});
    ASSERT_EQ(buttons.size(), 2u);
    // Both buttons look alike, so the one nearer in height to the cut text is taken. That finds
    // the right row whatever order the nodes were made in.
    const quorl::Rect& first = std::abs(buttons[0].y - shown->y) < std::abs(buttons[1].y - shown->y) ? buttons[0] : buttons[1];
    s.frames.click_at(first.x + first.width / 2, first.y + first.height / 2);
    ASSERT_TRUE(s.workspace.page.viewer) << "the open button opened nothing";
    EXPECT_EQ(s.workspace.page.viewer->column, "doc");
    EXPECT_EQ(s.workspace.page.viewer->type, "jsonb");
    // The viewer has to get the value from the result and not from the cell, which shows 80 of the
    // 5000 characters.
    EXPECT_EQ(s.workspace.page.viewer->text, doc) << "the viewer holds the whole value";
    EXPECT_TRUE(s.workspace.page.viewer->json);
}

// A column is as wide as what it shows: under a DMY DateStyle a date or a
// timestamp with its zone's name reads whole, whatever its type's width.
TEST(SqlTabFrame, result_columns_are_as_wide_as_the_values_they_show) {
    SqlScreen s(0);
    db::SqlResult result;
    result.kind = db::SqlResultKind::Rows;
    result.columns = {{"d", "date"}, {"at", "timestamptz"}, {"n", "int4"}, {"code", "bpchar"}};
    // The values are long for their types: the timestamp carries microseconds and the name of its
    // zone, and the number has 20 digits, more than an int4 can hold. A width chosen by type alone
    // would cut them.
    result.rows = {{"01/02/2024", "10/03/2024 08:00:00.123456 EDT", "12345678901234567890", "ABCDEFGHIJKLMNOPQRSTUVWX"}};
    s.workspace.page.sql.editor.result = result;
    s.frames.frames(3);
    // Any text cut anywhere on the page fails the test. ADD_FAILURE does not stop it, so all the
    // cut texts are named in one go.
    for (const quorl::CutText& cut : s.frames.ctx.cut_texts) ADD_FAILURE() << "cut: " << quorl::cut_text_of(s.frames.ctx, cut);
    for (const std::string_view shown : {"01/02/2024", "10/03/2024 08:00:00.123456 EDT", "12345678901234567890"})
        EXPECT_TRUE(s.frames.shows(shown)) << shown;
}

// "Run this SQL?" shows the statement it asks about whole: a long line
// wraps in the sheet rather than being cut at its edge.
TEST(SqlTabFrame, the_run_question_shows_a_long_statement_whole) {
    SqlScreen s(0);
    const std::string statement =
        "update order_line_items set quantity = quantity + 1, note = 'counted again after the stock check' "
        "where order_number in ('A-1001', 'A-1002', 'A-1003') and warehouse = 'north'";
    // The statement waits for its confirmation without a press of Run, which is enough for the
    // sheet to open.
    s.workspace.page.sql.editor.confirming = statement;
    s.frames.frames(3);
    ASSERT_TRUE(s.frames.shows("Run this SQL?"));
    // This goes through the painted texts, where a width above zero marks a text that was cut.
    for (const quorl::PaintedText& painted : s.frames.ctx.painted_texts)
        if (painted.cut_width > 0) ADD_FAILURE() << "cut: " << quorl::painted_text(s.frames.ctx, painted);
    const quorl::Node* shown = nullptr;
    for (const quorl::Node& n : s.frames.ctx.nodes)
        if ((n.flags & quorl::kTextNode) &&
            std::string_view(s.frames.ctx.text_arena).substr(n.text_start, n.text_length) == statement)
            shown = &n;
    // The node has to hold the statement in full, so a shortened copy would not be found here.
    ASSERT_NE(shown, nullptr) << "the statement is shown as it was typed";
    // Wrapping happens in the layout: the text stays one unbroken string, and only the count of
    // its lines goes up.
    EXPECT_GT(shown->lines_count, 1u) << "its long line wraps";
    const quorl::Rect panel = panel_of(s.frames.ctx, "Run this SQL?");
    // The right edge of the text is compared with that of the panel, as a node can wrap and still
    // be laid out wider than the sheet.
    EXPECT_LE(shown->x + shown->w, panel.x + panel.width) << "it stays inside the sheet";
}
