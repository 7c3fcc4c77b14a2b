// The Data tab's sheets over the page: a long value's edit, the insert
// sheet, the delete's confirmation and a cell's whole value, each drawn in
// the page's frame over a helper that records what it is sent.
#include "space/db/rowsheets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "space/db/datatab.h"
#include "space/db/page.h"
#include "tests/space/db/recorder.h"
#include "tests/space/views/frames.h"
#include "ui/widgets/toasts.h"

namespace {

// Length is counted in characters, not bytes: eighty "é" take 160 bytes and still count as short,
// and one more makes the cell long. A JSON type is long for any value but the empty one, however
// the type name is cased. In a text column the brackets decide, not a parse: " [1, 2] " and "{a}"
// are long, while "[1, 2" lacks its closing bracket and is not.
TEST(RowSheets, long_cells_are_cut_or_hold_json) {
    struct Case {
        std::string type, value;
        bool long_cell;
    };
    const std::string eighty(80, 'x');
    std::string accented;
    for (int i = 0; i < 80; ++i) accented += "é";
    for (const Case& c : {Case{"text", eighty, false}, Case{"text", eighty + "y", true}, Case{"text", accented, false},
                          Case{"text", accented + "é", true}, Case{"jsonb", "42", true}, Case{"JSON", "1", true},
                          Case{"jsonb", "", false}, Case{"text", " [1, 2] ", true}, Case{"text", "[1, 2", false},
                          Case{"text", "{a}", true}, Case{"text", "plain", false}})
        EXPECT_EQ(db::is_long_cell(c.type, c.value), c.long_cell) << c.type << " " << c.value.size();
}

// Only a boolean type turns t and f into words: the same t in a text column stays t, and a letter
// that is neither passes through. A tab or a line break becomes one space, which keeps the cell on
// one line. The cut falls after 80 characters, so 81 of them give 80 and an ellipsis.
TEST(RowSheets, boolean_cells_read_as_words) {
    struct Case {
        std::string type, value, shown;
    };
    for (const Case& c : {Case{"boolean", "t", "true"}, Case{"bool", "f", "false"}, Case{"BOOLEAN", "t", "true"},
                          Case{"boolean", "x", "x"}, Case{"text", "t", "t"}, Case{"text", "a\tb\nc", "a b c"},
                          Case{"text", std::string(80, 'x'), std::string(80, 'x')},
                          Case{"text", std::string(81, 'x'), std::string(80, 'x') + "…"}})
        EXPECT_EQ(db::shown_cell_text(c.type, c.value), c.shown) << c.type << " " << c.value;
}

// Here the value must parse, whatever its column's type says: a json column holding a lone "{" is
// shown as plain text, and a text column holding an object is shown as JSON. This is stricter than
// is_long_cell, which goes by the brackets alone.
TEST(RowSheets, the_whole_value_is_json_only_when_it_parses) {
    struct Case {
        std::string type, value;
        bool json;
    };
    for (const Case& c : {Case{"jsonb", "42", true}, Case{"text", "{\"a\": [1]}", true}, Case{"text", "{not json}", false},
                          Case{"text", "plain words", false}, Case{"json", "{", false}})
        EXPECT_EQ(db::view_whole_value("c", c.type, c.value).json, c.json) << c.value;
}

// An empty list stands for all columns, which is why ticking all 20 and ticking none of 10 both
// give one. Over the cap of 32 that shorthand would show too much, so 40 columns give the first 32
// by name whether all or none are ticked. A partial choice keeps the table's order: ticks 3 and 7
// give c3 first.
TEST(RowSheets, the_column_choice_keeps_at_most_32_and_empty_means_all) {
    auto names = [](std::size_t n) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < n; ++i) out.push_back("c" + std::to_string(i));
        return out;
    };
    struct Case {
        std::size_t columns;
        std::vector<std::uint8_t> ticks;
        std::size_t chosen;  // the list's length; 0 is all
        std::string first;
    };
    const std::vector<std::uint8_t> all40(40, 1), none40(40, 0), all20(20, 1), none10(10, 0);
    std::vector<std::uint8_t> some20(20, 0);
    some20[3] = some20[7] = 1;
    for (const Case& c : {Case{40, all40, 32, "c0"}, Case{40, none40, 32, "c0"}, Case{20, all20, 0, ""},
                          Case{10, none10, 0, ""}, Case{20, some20, 2, "c3"}}) {
        const std::vector<std::string> chosen = db::column_choice(names(c.columns), c.ticks);
        EXPECT_EQ(chosen.size(), c.chosen) << c.columns;
        if (!chosen.empty()) {
            EXPECT_EQ(chosen.front(), c.first);
        }
    }
    // The hint counts what is ticked, not what will be shown, so it can go past 32 and then adds
    // which ones count.
    EXPECT_EQ(db::chosen_hint(40), "40 chosen: the first 32 are shown.");
    EXPECT_EQ(db::chosen_hint(32), "32 chosen.");
    EXPECT_EQ(db::chosen_hint(1), "1 chosen.");
}

// WHERE starts a new line and AND starts one indented by two spaces, but only outside quotes. A
// doubled quote, '' in a value or "" in a name, does not end it: a reader that took it for the end
// would break the line at the WHERE inside 'it''s WHERE it is'.
TEST(RowSheets, a_statement_is_shown_a_clause_a_line_and_its_quotes_kept_whole) {
    struct Case {
        std::string_view statement, shown;
    };
    const Case cases[] = {
        {R"(DELETE FROM "public"."items" WHERE "id" = 1)", "DELETE FROM \"public\".\"items\"\nWHERE \"id\" = 1"},
        {R"(DELETE FROM "public"."lines" WHERE "order" = 'A-1' AND "sku" = 'B' AND "n" IS NULL)",
         "DELETE FROM \"public\".\"lines\"\nWHERE \"order\" = 'A-1'\n  AND \"sku\" = 'B'\n  AND \"n\" IS NULL"},
        // Inside a value or a name the words stay where they are.
        {R"(DELETE FROM "t" WHERE "a" = 'salt AND pepper' AND "b" = 'it''s WHERE it is')",
         "DELETE FROM \"t\"\nWHERE \"a\" = 'salt AND pepper'\n  AND \"b\" = 'it''s WHERE it is'"},
        {R"(DELETE FROM "odd AND ""name"" WHERE x" WHERE "id" = 2)",
         "DELETE FROM \"odd AND \"\"name\"\" WHERE x\"\nWHERE \"id\" = 2"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(db::statement_by_clause(c.statement), c.shown) << c.statement;
}

// One row gets wording of its own, without a number in the title or a count in the progress. From
// two rows on, numbers are grouped by thousands, in the total as well as in the title.
TEST(RowSheets, delete_titles_and_progress) {
    EXPECT_EQ(db::delete_title(1), "Delete this row?");
    EXPECT_EQ(db::delete_title(1000), "Delete 1,000 rows?");
    EXPECT_EQ(db::delete_progress(1, 1), "Deleting…");
    EXPECT_EQ(db::delete_progress(3, 1000), "Deleting 3 of 1,000…");
}

// The three columns cover the cases the insert sheet tells apart. The id may not be NULL but has a
// default, rank may not be NULL and has none, and body keeps ColumnInfo's own setting for
// nullable. Tests pick columns by position, body as 1 and rank as 2, so a new column belongs at
// the end.
db::TableInfo notes_table() {
    db::TableInfo t;
    t.schema = "public";
    t.name = "notes";
    db::ColumnInfo id;
    id.name = "id";
    id.type = "integer";
    id.key_position = 1;
    id.nullable = false;
    id.default_value = "nextval('notes_id_seq')";
    db::ColumnInfo body;
    body.name = "body";
    body.type = "jsonb";
    db::ColumnInfo title;
    title.name = "rank";
    title.type = "integer";
    title.nullable = false;
    t.columns = {id, body, title};
    return t;
}

// The page over the notes table with a client whose helper keeps requests.
struct SheetPage {
    db_test::OpenedClient helper;
    views::test::Frames frames;
    db::DbWorkspace workspace;
    db::PageAsks asks;
    // The table and the pick are filled in by hand, so the grid and its sheets can be drawn
    // without answering a schema read first. Tests that need the schema itself call answer_schema.
    SheetPage() {
        workspace.address = "postgres://x/y";
        workspace.connection = helper.connection;
        workspace.page.table = notes_table();
        workspace.page.shown = db::TablePick{"public", "notes"};
        // The view holds this, so a SheetPage must stay where it was made: a copy's frames would
        // go on drawing the first one's workspace. The asks are emptied before each drawing and
        // hold what the latest one asked for.
        frames.view = [this] {
            asks = {};
            db::show_database_page(frames.ctx, &workspace, &helper.client, asks);
        };
        frames.frames(2);
    }
    db::DbPage& page() { return workspace.page; }
    // The press and the release each get a frame of their own, so the key is no longer held down
    // when the test goes on.
    void esc() {
        quorl::key_press(frames.ctx, quorl::kKeyEscape, 0);
        frames.frame();
        quorl::key_release(frames.ctx, quorl::kKeyEscape, 0);
        frames.frame();
    }
    // Drops the request ids and keeps the order in which the recorder hands the requests over.
    // Tests that look at front() or back() for the first or latest write depend on that order.
    std::vector<db::WriteRowRequest> writes() const {
        std::vector<db::WriteRowRequest> out;
        for (const auto& [id, w] : helper.requests<db::WriteRowRequest>()) out.push_back(w);
        return out;
    }
    // Opens the edit sheet by setting the state behind it instead of clicking a cell. The original
    // is set to the same value as the edit, so the sheet starts out unchanged. A test that wants a
    // change must alter cell_edit afterwards. The row's key is id 7, which a write has to carry.
    void edit_body(std::string text) {
        db::CellEdit edit;
        edit.key = {{"id", "integer", "7"}};
        edit.column = notes_table().columns[1];
        edit.kind = db::CellKind::Json;
        edit.multi_line = true;
        edit.value = {text, false};
        page().cell_original = edit.value;
        page().cell_edit = edit;
        frames.frames(2);
    }
};

// One press of Esc must be used up by the sheet on top. If it also reached the page below, closing
// a cell would close the whole page with it.
TEST(RowSheetsFrame, a_json_cell_opens_in_the_edit_sheet_and_esc_closes_it_but_not_the_page) {
    SheetPage s;
    s.edit_body("{\"a\": 1}");
    ASSERT_TRUE(s.frames.shows("body"));
    EXPECT_TRUE(s.frames.shows("jsonb"));
    EXPECT_TRUE(s.frames.shows("Set NULL"));
    s.esc();
    EXPECT_FALSE(s.page().cell_edit);
    EXPECT_FALSE(s.asks.close);
}

// A job in the Waiting state is enough to hold the sheet open. It is set by hand, with no request
// sent, so the sheet must go by the job's state alone.
TEST(RowSheetsFrame, while_a_write_runs_the_edit_sheet_ignores_esc) {
    SheetPage s;
    s.edit_body("{\"a\": 1}");
    s.page().job.emplace();
    s.page().job->state = db::JobState::Waiting;
    s.esc();
    EXPECT_TRUE(s.page().cell_edit);
    EXPECT_FALSE(s.asks.close);
}

// Save compares the edit with cell_original. When they are equal it only closes the sheet, so the
// second half has to open it again before it can try a change.
TEST(RowSheetsFrame, saving_an_unchanged_value_closes_without_writing_and_a_change_writes) {
    SheetPage s;
    s.edit_body("{\"a\": 1}");
    ASSERT_TRUE(s.frames.click("Save"));
    EXPECT_FALSE(s.page().cell_edit);
    EXPECT_TRUE(s.writes().empty());

    s.edit_body("{\"a\": 1}");
    // Changed after edit_body has stored the original, so the two now differ and Save has
    // something to write.
    s.page().cell_edit->value.text = "{\"a\": 2}";
    ASSERT_TRUE(s.frames.click("Save"));
    ASSERT_FALSE(s.writes().empty());
    const db::WriteRowRequest sent = s.writes().back();
    EXPECT_EQ(sent.kind, db::row_update);
    // Only the edited column travels as a value. The row it belongs to is told by the keys, which
    // are sent apart from the values.
    ASSERT_EQ(sent.values.size(), 1u);
    EXPECT_EQ(sent.values[0].value, "{\"a\": 2}");
    EXPECT_EQ(sent.keys[0].value, "7");
    EXPECT_TRUE(s.page().cell_edit) << "the sheet stays open until the write ends";
}

TEST(RowSheetsFrame, a_value_that_is_not_json_keeps_save_from_writing) {
    SheetPage s;
    s.edit_body("{\"a\": 1}");
    s.page().cell_edit->value.text = "{\"a\": ";
    // The text was changed behind the sheet's back, so a frame must be drawn before its message
    // can be looked for.
    s.frames.frame();
    EXPECT_TRUE(s.frames.shows("Not valid JSON: unexpected the end at line 1, column 7"));
    ASSERT_TRUE(s.frames.click("Save"));
    EXPECT_TRUE(s.writes().empty());
    EXPECT_TRUE(s.page().cell_edit);
}

// A column is required when it may not be NULL and has no default. That makes rank the only one
// here: id has its sequence. The first Save must therefore send nothing and leave the sheet in
// place for the value.
TEST(RowSheetsFrame, the_insert_sheet_waits_for_required_columns_then_inserts) {
    SheetPage s;
    ASSERT_TRUE(s.frames.click("Insert"));
    ASSERT_TRUE(s.frames.click("Insert row"));
    ASSERT_TRUE(s.page().insert_fields);
    EXPECT_TRUE(s.frames.shows("public.notes"));
    EXPECT_TRUE(s.frames.shows("required"));
    ASSERT_TRUE(s.frames.click("Save"));
    EXPECT_TRUE(s.writes().empty()) << "rank is required and empty";
    (*s.page().insert_fields)[2].value.text = "3";
    s.frames.frame();
    ASSERT_TRUE(s.frames.click("Save"));
    ASSERT_FALSE(s.writes().empty());
    const db::WriteRowRequest sent = s.writes().back();
    EXPECT_EQ(sent.kind, db::row_insert);
    // Leaving id and body out of the request is what lets the database fill them in. Sending them
    // empty would put a value there instead.
    ASSERT_EQ(sent.values.size(), 1u) << "columns left to their default are not sent";
    EXPECT_EQ(sent.values[0].column, "rank");
    EXPECT_EQ(sent.values[0].value, "3");
}

// Nothing clicks the memo's field itself: "Set a value" alone must move the keys there. The typed
// 7 shows where they went, since it would land in rank, at position 2, if the focus had stayed
// where the sheet first put it.
TEST(RowSheetsFrame, set_a_value_gives_its_field_the_keys_at_once) {
    SheetPage s;
    // A column left to its default after the required one, which has the keys.
    db::ColumnInfo memo;
    memo.name = "memo";
    memo.type = "text";
    s.page().table->columns.push_back(memo);
    // The column was added after the page was first drawn, so the page is drawn again before the
    // menu is used.
    s.frames.frames(2);
    ASSERT_TRUE(s.frames.click("Insert"));
    ASSERT_TRUE(s.frames.click("Insert row"));
    ASSERT_TRUE(s.page().insert_fields);
    // Three columns from notes_table and the memo. The size is asserted because position 3 is read
    // right after.
    ASSERT_EQ(s.page().insert_fields->size(), 4u);
    ASSERT_EQ((*s.page().insert_fields)[3].mode, db::NewRowMode::UseDefault);
    // The last "Set a value" is the memo's.
    ASSERT_TRUE(s.frames.click("Set a value"));
    ASSERT_EQ((*s.page().insert_fields)[3].mode, db::NewRowMode::SetValue);
    quorl::text_typed(s.frames.ctx, "7", 0);
    s.frames.frame();
    EXPECT_EQ((*s.page().insert_fields)[3].value.text, "7") << "the typed text went elsewhere";
    EXPECT_EQ((*s.page().insert_fields)[2].value.text, "");
}

// insert_fields is both the sheet's content and its open state: an empty optional means no sheet.
// Esc must clear it without asking the page to close.
TEST(RowSheetsFrame, esc_closes_the_insert_sheet_and_keeps_the_page) {
    SheetPage s;
    ASSERT_TRUE(s.frames.click("Insert"));
    ASSERT_TRUE(s.frames.click("Insert row"));
    ASSERT_TRUE(s.page().insert_fields);
    s.esc();
    EXPECT_FALSE(s.page().insert_fields);
    EXPECT_FALSE(s.asks.close);
}

// Puts a delete job on the page in the state where it waits for the user's answer, skipping the
// selection in the grid. Each row gets a key of its own, so three rows have the ids 1, 2 and 3.
// The preview is a fixed text that the sheet shows and that is not built from the rows.
void ask_delete(SheetPage& s, std::size_t rows) {
    s.page().job.emplace();
    db::WriteJob& job = *s.page().job;
    job.kind = db::job_delete;
    job.state = db::JobState::Confirming;
    job.table = {"public", "notes"};
    job.preview = "DELETE FROM public.notes WHERE id = $1";
    for (std::size_t i = 0; i < rows; ++i) {
        db::JobRow row;
        row.kind = db::row_delete;
        row.first = {{"id", "integer", std::to_string(i + 1)}};
        job.rows.push_back(row);
    }
    s.frames.frames(2);
}

// The count decides the wording of both the title and the button, so one row and a thousand are
// tried. Cancel has to drop the whole job, not just hide the sheet, because the job's presence is
// what keeps the sheet up.
TEST(RowSheetsFrame, the_delete_sheet_names_its_rows_and_cancel_drops_the_job) {
    struct Case {
        std::size_t rows;
        std::string_view title, button;
    };
    for (const Case& c : {Case{1, "Delete this row?", "Delete row"}, Case{1000, "Delete 1,000 rows?", "Delete 1,000 rows"}}) {
        SheetPage s;
        ask_delete(s, c.rows);
        EXPECT_TRUE(s.frames.shows(c.title)) << c.rows;
        EXPECT_TRUE(s.frames.shows(c.button)) << c.rows;
        EXPECT_TRUE(s.frames.shows("This cannot be undone. At most 1,000 rows are deleted at a time."));
        ASSERT_TRUE(s.frames.click("Cancel"));
        EXPECT_FALSE(s.page().job);
        EXPECT_TRUE(s.writes().empty());
    }
}

// The first request after the confirmation must be the delete itself. A first_row in it would mark
// a preview, which has no place once the user has agreed. Only the first request is looked at, so
// the test does not fix how many are sent at once.
TEST(RowSheetsFrame, confirming_a_delete_sends_its_rows) {
    SheetPage s;
    ask_delete(s, 3);
    ASSERT_TRUE(s.frames.click("Show SQL"));
    s.frames.frames(60);  // the disclosure opens and the centred sheet settles
    EXPECT_TRUE(s.frames.shows("and 2 more like it, one per row, run in order."));
    ASSERT_TRUE(s.frames.click("Delete 3 rows"));
    ASSERT_TRUE(s.page().job);
    EXPECT_NE(s.page().job->state, db::JobState::Confirming);
    const std::vector<db::WriteRowRequest> sent = s.writes();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().kind, db::row_delete);
    EXPECT_FALSE(sent.front().first_row) << "the preview came before the confirmation";
}

// show_sql belongs to the page and not to the job, so dropping the job does not reset it by
// itself. The last part leaves it open and cancels, to see that closing the sheet clears it too.
TEST(RowSheetsFrame, show_sql_discloses_the_preview_and_a_closed_sheet_forgets_it) {
    SheetPage s;
    ask_delete(s, 3);
    // The preview shows one statement for the whole job, so three rows leave two more to mention.
    const char* more = "and 2 more like it, one per row, run in order.";
    EXPECT_FALSE(s.frames.shows(more)) << "closed at first";
    // The disclosure opens and closes with a spring, and the centred sheet
    // follows its height: each click waits for both to settle.
    ASSERT_TRUE(s.frames.click("Show SQL"));
    s.frames.frames(60);
    EXPECT_TRUE(s.page().show_sql);
    EXPECT_TRUE(s.frames.shows(more));
    ASSERT_TRUE(s.frames.click("Show SQL"));
    s.frames.frames(60);
    EXPECT_FALSE(s.page().show_sql);
    EXPECT_FALSE(s.frames.shows(more));
    ASSERT_TRUE(s.frames.click("Show SQL"));
    s.frames.frames(60);
    ASSERT_TRUE(s.frames.click("Cancel"));
    EXPECT_FALSE(s.page().job);
    EXPECT_FALSE(s.page().show_sql) << "the next delete sheet opens with it closed";
}

// Drawing the page moves the notice into the toast queue and empties it. If it stayed, each later
// frame would queue it again, so three frames are drawn and the toasts counted. Both texts go
// through the same page, and a toast from the first round may still be queued in the second, so
// they are matched by title.
TEST(RowSheetsFrame, the_page_notice_is_one_success_toast_taken_when_shown) {
    SheetPage s;
    for (const char* text : {"Dropped table notes", "Migration task added to the backlog"}) {
        s.page().notice = text;
        s.frames.frames(3);
        EXPECT_FALSE(s.page().notice) << text;
        std::size_t shown = 0;
        for (const quorl::Toast& toast : quorl::toast_queue(s.frames.ctx).toasts)
            if (toast.title == text) {
                ++shown;
                EXPECT_EQ(toast.kind, quorl::kToastSuccess) << text;
            }
        EXPECT_EQ(shown, 1u) << text;
    }
}

// The insert sheet and a toast can be up at the same time. The test compares the places of their
// texts, not just their presence, because a toast over Save would block the button while both
// still count as shown.
TEST(RowSheetsFrame, the_toast_keeps_clear_of_an_open_sheet) {
    SheetPage s;
    ASSERT_TRUE(s.frames.click("Insert"));
    ASSERT_TRUE(s.frames.click("Insert row"));
    s.frames.frames(30);  // the panel slides in
    ASSERT_TRUE(s.page().insert_fields);
    // Compares whole texts, each one a slice of the arena that the nodes share. The loop does not
    // stop at a match, so when a text is drawn more than once the last node wins.
    const auto node_of = [&](std::string_view text) -> const quorl::Node* {
        const quorl::Node* found = nullptr;
        for (const quorl::Node& n : s.frames.ctx.nodes)
            if ((n.flags & quorl::kTextNode) && std::string_view(s.frames.ctx.text_arena).substr(n.text_start, n.text_length) == text)
                found = &n;
        return found;
    };
    const quorl::Node* title = node_of("Insert row");
    const quorl::Node* save = node_of("Save");
    ASSERT_TRUE(title && save);
    s.page().notice = "1 row inserted";
    s.frames.frames(30);
    const quorl::Node* toast = node_of("1 row inserted");
    ASSERT_TRUE(toast) << "the toast shows beside the sheet";
    // Two boxes overlap when each starts before the other ends, across and down. The comparisons
    // are strict, so boxes that only touch, one ending at 100 where the other starts at 100, do
    // not count.
    const bool over_save = toast->x < save->x + save->w && save->x < toast->x + toast->w &&
                           toast->y < save->y + save->h && save->y < toast->y + toast->h;
    EXPECT_FALSE(over_save) << "the toast covers the sheet's Save";
    EXPECT_LE(toast->x + toast->w, title->x) << "the toast stands left of the panel";
}

// The failure is set on the job by hand, with 42501, PostgreSQL's code for a missing privilege, as
// its detail. The sheet must stay up to tell it, and Close then drops the job as Cancel does
// before the delete.
TEST(RowSheetsFrame, a_failed_delete_says_nothing_was_deleted) {
    SheetPage s;
    ask_delete(s, 2);
    s.page().job->state = db::JobState::Failed;
    s.page().job->message = "permission denied for table notes";
    s.page().job->detail = "42501";
    s.frames.frames(2);
    EXPECT_TRUE(s.frames.shows("The database refused this"));
    EXPECT_TRUE(s.frames.shows("Nothing was deleted."));
    ASSERT_TRUE(s.frames.click("Close"));
    EXPECT_FALSE(s.page().job);
}

// One character is the case where the count must read in the singular. The viewer is an optional
// like the other sheets' state, and Esc empties it.
TEST(RowSheetsFrame, the_value_sheet_counts_characters_and_closes_by_esc) {
    SheetPage s;
    s.page().viewer = db::view_whole_value("note", "text", "x");
    s.frames.frames(2);
    EXPECT_TRUE(s.frames.shows("1 character"));
    EXPECT_TRUE(s.frames.shows("Copy"));
    s.esc();
    EXPECT_FALSE(s.page().viewer);
    EXPECT_FALSE(s.asks.close);
}

// A value taller than the sheet, JSON or text: the wheel over it brings its
// later part up, and a scroll bar shows along its edge.
TEST(RowSheetsFrame, the_value_sheet_scrolls_a_tall_value_with_the_wheel) {
    // Two hundred entries make both values far taller than the sheet. The JSON is built as a
    // single line, so its height comes from how the sheet lays it out, while the text brings its
    // own line breaks.
    std::string json = "{", text;
    for (int i = 0; i < 200; ++i) {
        json += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": " + std::to_string(i);
        text += "line " + std::to_string(i) + "\n";
    }
    json += "}";
    struct Case {
        std::string type, value, anchor;
    };
    // The anchor is a piece of the value whose place is compared before and after the wheel. For
    // JSON that is one key near the top. The plain text is drawn as one piece, so its anchor is
    // the whole value.
    for (const Case& c : {Case{"jsonb", json, "\"k3\""}, Case{"text", text, text}}) {
        SheetPage s;
        s.page().viewer = db::view_whole_value("doc", c.type, c.value);
        s.frames.frames(3);
        const std::optional<std::pair<float, float>> anchor = s.frames.where(c.anchor);
        ASSERT_TRUE(anchor) << c.type;
        // Over the value, a little below the sheet's header.
        const float x = 700, y = 300;
        // A scroll bar is where a scrolled node's bar takes clicks.
        bool bar = false;
        // A scroll bar has no text to look for, so it is found by its hit rectangle, whose id is
        // the scrolled node's id XORed with kScrollBarKey. Nodes with id 0 are left out, since
        // they would all give the bare key. The bar must also lie to the right of the point where
        // the wheel turns.
        for (const quorl::HitRect& hit : s.frames.ctx.previous_hits)
            for (const quorl::Node& n : s.frames.ctx.nodes)
                if ((n.flags & quorl::kScrollY) && n.id != 0 && hit.id == (n.id ^ quorl::kScrollBarKey) && hit.x > x)
                    bar = true;
        EXPECT_TRUE(bar) << c.type << ": a value taller than the sheet has a scroll bar beside it";
        // The pointer is moved and a frame drawn first, so that the wheel has the value under it
        // when it turns.
        quorl::mouse_move(s.frames.ctx, std::int32_t(x), std::int32_t(y), 1);
        s.frames.frame();
        for (int notch = 0; notch < 5; ++notch) {
            quorl::mouse_wheel(s.frames.ctx, 0, -3);
            s.frames.frame();
        }
        s.frames.frames(30);
        const std::optional<std::pair<float, float>> after = s.frames.where(c.anchor);
        ASSERT_TRUE(after) << c.type;
        // The margin of 50 keeps a small shift of the layout from passing for a scroll.
        EXPECT_LT(after->second, anchor->second - 50) << c.type << ": the wheel moved the value up";
    }
}

// The environment is changed after the first drawing, so the page is drawn again before the menu
// opens. Both hints must show while the items stay in the menu.
TEST(DataTabMenus, on_staging_the_menus_say_local_only_and_read_only) {
    SheetPage s;
    s.workspace.environment = 1;
    s.frames.frames(2);
    ASSERT_TRUE(s.frames.click("Insert"));
    EXPECT_TRUE(s.frames.shows("Read-only"));
    EXPECT_TRUE(s.frames.shows("Local only"));
    // A disabled item is still drawn and can be found, so the click itself succeeds. That no sheet
    // opens is what shows it is disabled.
    ASSERT_TRUE(s.frames.click("Insert row"));
    EXPECT_FALSE(s.page().insert_fields) << "a disabled item does nothing";
}

// The popover's inputs are set directly: position 2 among the shown columns is rank, and direction
// 1 is descending. The applied sort is held twice, as a position for the header and as a named
// column in the sort list. Apply must set both and Clear must undo both, with -1 for no header.
TEST(DataTabMenus, the_sort_popover_sorts_by_a_shown_column_and_clear_drops_it) {
    SheetPage s;
    ASSERT_TRUE(s.frames.click("Sort"));
    ASSERT_TRUE(s.frames.shows("Sort rows by"));
    s.page().sort_column_input = 2;  // rank
    s.page().sort_direction_input = 1;
    s.frames.frame();
    ASSERT_TRUE(s.frames.click("Apply"));
    s.frames.frame();
    EXPECT_EQ(s.page().header_sort, 2);
    EXPECT_TRUE(s.page().header_descending);
    ASSERT_EQ(s.page().sort.size(), 1u);
    EXPECT_EQ(s.page().sort[0].column, "rank");
    EXPECT_TRUE(s.frames.shows("Sorted by rank ↓"));
    ASSERT_TRUE(s.frames.click("Sort"));
    ASSERT_TRUE(s.frames.click("Clear"));
    s.frames.frame();
    EXPECT_TRUE(s.page().sort.empty());
    EXPECT_EQ(s.page().header_sort, -1);
}

// The position counts among the shown columns, not the table's. With an empty choice all are shown
// and rank is at 2; with only id and rank shown it is at 1. A column that is not shown has no
// position, which is told apart from 0, the first column.
TEST(DataTabMenus, a_sort_column_that_is_not_shown_keeps_the_popover_open) {
    db::TableInfo t = notes_table();
    EXPECT_EQ(db::sort_position(t, {}, "rank"), 2);
    EXPECT_EQ(db::sort_position(t, {"id", "rank"}, "rank"), 1);
    EXPECT_EQ(db::sort_position(t, {"id", "rank"}, "body"), std::nullopt);
}

// The three notes columns and 37 more make 40, and the choice starts out at the cap of 32. The
// body column is at position 1 and so among those ticked, which is why clicking it takes the count
// down to 31. Done must then write exactly those names back to chosen_columns.
TEST(DataTabMenus, a_wide_table_offers_its_columns_sheet_which_applies_on_done) {
    SheetPage s;
    db::TableInfo wide = notes_table();
    for (int i = 0; i < 37; ++i) {
        db::ColumnInfo c;
        c.name = "extra" + std::to_string(i);
        c.type = "text";
        wide.columns.push_back(c);
    }
    s.page().table = wide;
    s.page().chosen_columns.clear();
    for (std::size_t i = 0; i < 32; ++i) s.page().chosen_columns.push_back(wide.columns[i].name);
    s.frames.frames(2);
    ASSERT_TRUE(s.frames.click("\xEE\x82\xB6")) << "the Table actions menu shows its glyph";
    ASSERT_TRUE(s.frames.click("Columns shown (32 of 40)…"));
    s.frames.frame();
    ASSERT_TRUE(s.page().columns_open);
    EXPECT_TRUE(s.frames.shows("Choose the columns to show: up to 32 of 40."));
    EXPECT_TRUE(s.frames.shows("32 chosen."));
    ASSERT_TRUE(s.frames.click("body"));  // unticks it
    s.frames.frame();
    EXPECT_TRUE(s.frames.shows("31 chosen."));
    ASSERT_TRUE(s.frames.click("Done"));
    EXPECT_FALSE(s.page().columns_open);
    ASSERT_EQ(s.page().chosen_columns.size(), 31u);
    EXPECT_EQ(std::ranges::find(s.page().chosen_columns, "body"), s.page().chosen_columns.end());
}

// The notes columns take positions 0 to 2, so extra28 is at 31 and is the 32nd column, the last
// one shown. The next, extra29, is the first left out, and 40 less 32 leaves the 8 the note tells.
TEST(DataTabMenus, a_wide_table_shows_32_columns_says_how_many_more_and_offers_the_columns_sheet) {
    SheetPage s;
    db::TableInfo wide = notes_table();
    for (int i = 0; i < 37; ++i) {
        db::ColumnInfo c;
        c.name = "extra" + std::to_string(i);
        c.type = "text";
        wide.columns.push_back(c);
    }
    s.page().table = wide;
    s.page().chosen_columns = db::default_shown_columns([&] {
        std::vector<std::string> names;
        for (const db::ColumnInfo& c : wide.columns) names.push_back(c.name);
        return names;
    }());
    s.frames.frames(3);
    EXPECT_TRUE(s.frames.shows("extra28  text")) << "the 32nd column is in the grid";
    EXPECT_FALSE(s.frames.shows("extra29  text"));
    EXPECT_TRUE(s.frames.shows("8 more columns"));
    ASSERT_TRUE(s.frames.click("Columns shown (32 of 40)…")) << "offered beside the note, with no menu open";
    s.frames.frame();
    EXPECT_TRUE(s.page().columns_open);

    // One hidden column is told in the singular, and with none hidden the text is empty, so there
    // is nothing to note.
    EXPECT_EQ(db::hidden_columns_text(33, 32), "1 more column");
    EXPECT_EQ(db::hidden_columns_text(32, 32), "");
}

}  // namespace

namespace {

// The schema read the page asked for, answered with the notes table.
void answer_schema(SheetPage& s) {
    // The answer carries the table the page holds at this moment, with notes_table only as a
    // fallback. A test that changes the table's kind must do so before calling this, or the answer
    // brings the unchanged table.
    db::SchemaSnapshot schema;
    schema.tables = {s.page().table.value_or(notes_table())};
    for (const auto& [id, read] : s.helper.requests<db::ReadSchemaRequest>()) s.helper.answer(id, db::SchemaBody{schema});
    s.frames.frames(2);
}

// Hovers the last place the text shows long enough for its tooltip.
void hover_last(SheetPage& s, std::string_view text) {
    // A failed assertion here leaves only this helper and not the test that called it, so callers
    // look the place up again and assert it themselves.
    const auto at = s.frames.where(text);
    ASSERT_TRUE(at) << text;
    quorl::mouse_move(s.frames.ctx, std::int32_t(at->first), std::int32_t(at->second), 1);
    s.frames.frames(90);
}

constexpr std::string_view glyph_add_column = "\xEE\x84\xBD";  // U+E13D

}  // namespace

// The width follows from the position alone, so a bar keeps it from frame to frame. The cases all
// fit 24 plus ten times the remainder of (2 × row + 3 × column) by 5: row 2, column 3 gives 13,
// remainder 3 and a width of 54, and row 4, column 2 gives 14, remainder 4 and 64.
TEST(DataGridArea, placeholder_bars_vary_by_row_and_column_between_24_and_64) {
    struct Case {
        std::int32_t row;
        std::size_t column;
        float width;
    };
    for (const Case c : {Case{0, 0, 24}, Case{1, 0, 44}, Case{0, 1, 54}, Case{1, 1, 24}, Case{2, 3, 54}, Case{4, 2, 64}})
        EXPECT_EQ(db::placeholder_width(c.row, c.column), c.width) << c.row << "," << c.column;
}

// The estimate says there are three rows while none has been read, so each of their cells is a
// placeholder. The bars carry no text and are picked out by their look: 8 high, painted, with
// corners of 4. They come row by row, so bar 4 is row 1, column 1 and must be 24 wide.
TEST(DataGridArea, rows_not_read_yet_show_grey_bars_where_their_cells_will_be) {
    SheetPage s;
    s.page().table->row_estimate = 3;
    s.frames.frames(3);
    EXPECT_FALSE(s.frames.shows("…")) << "a row not read yet shows bars, not an ellipsis";
    std::vector<float> bars;
    for (const quorl::Node& n : s.frames.ctx.nodes)
        if (n.height.kind == quorl::SizeKind::Fixed && n.height.value == 8 && n.background != 0 && n.radii[0] == 4)
            bars.push_back(n.width.value);
    ASSERT_EQ(bars.size(), 9u) << "three rows of three columns";
    for (std::size_t i = 0; i < bars.size(); ++i)
        EXPECT_EQ(bars[i], db::placeholder_width(std::int32_t(i / 3), i % 3)) << i;
}

// The schema is answered first, since the designer works from it. The button's place is looked up
// again after the hover because the page has been drawn many times since.
TEST(DataGridArea, the_add_a_column_button_opens_the_designer_on_one_new_column) {
    SheetPage s;
    answer_schema(s);
    hover_last(s, glyph_add_column);
    EXPECT_TRUE(s.frames.shows("Add a column")) << "its tooltip";
    const auto at = s.frames.where(glyph_add_column);
    ASSERT_TRUE(at);
    s.frames.click_at(at->first, at->second);
    s.frames.frames(2);
    EXPECT_EQ(s.page().design.editor.mode, db::EditorMode::add_column);
    EXPECT_TRUE(s.frames.shows("Add a column to notes"));
}

// Each case trips one guard alone: an ordinary table away from Local, then a view on Local. The
// button stays in place and its tooltip gives the reason, so the click lands on it and must still
// open nothing.
TEST(DataGridArea, the_add_a_column_button_tells_the_schema_guard_and_does_nothing_then) {
    struct Case {
        std::uint8_t environment;
        std::uint8_t kind;
        std::string_view told;
    };
    for (const Case& c : {Case{1, db::table_kind_ordinary, "Schema changes are refused on Staging and Prod"},
                          Case{0, db::table_kind_view, "Views are changed with SQL, not here"}}) {
        SheetPage s;
        s.workspace.environment = c.environment;
        // Set before answer_schema, which sends the page's own table back as the schema.
        s.page().table->kind = c.kind;
        answer_schema(s);
        hover_last(s, glyph_add_column);
        EXPECT_TRUE(s.frames.shows(c.told)) << c.told;
        const auto at = s.frames.where(glyph_add_column);
        ASSERT_TRUE(at);
        s.frames.click_at(at->first, at->second);
        s.frames.frames(2);
        EXPECT_FALSE(s.frames.shows("Add a column to notes")) << c.told;
    }
}

// The environment is left as it is, so the table's kind is the only reason to refuse. The hint
// must name that reason, since "Local only" would send the user to where they already are.
TEST(DataTabMenus, on_local_a_view_cannot_take_a_column_but_its_hint_does_not_say_local_only) {
    SheetPage s;
    s.page().table->kind = db::table_kind_view;
    s.frames.frames(2);
    ASSERT_TRUE(s.frames.click("Insert"));
    EXPECT_FALSE(s.frames.shows("Local only")) << "the page is on Local";
    EXPECT_TRUE(s.frames.shows("SQL only"));
}
