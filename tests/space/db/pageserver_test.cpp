// The database page on a real PostgreSQL through the real helper, drawn in
// headless frames: a double-clicked cell saved with Enter lands in its row,
// an insert adds one row, ticked rows go after the confirmation, and on
// Staging nothing is written.
#include "tests/space/db/pageserver.h"

using db_test::PageOnServer;
using db_test::trimmed;

// Of the four seeded rows only (3, 7, 'c') holds a 7, so the text alone leads to column n of id 3.
TEST_F(PageOnServer, a_double_clicked_cell_saved_with_enter_updates_its_row) {
    double_click("7");
    ASSERT_TRUE(workspace_.page.cell_edit) << workspace_.page.status_error.value_or("no edit opened");
    EXPECT_EQ(workspace_.page.cell_edit->column.name, "n");
    frames_.frames(2);
    // Ctrl+A selects the old 7 so that the typed 42 replaces it. Key and text each get their own
    // frame, so the selection is in place before the text arrives.
    quorl::key_press(frames_.ctx, quorl::kKeyA, quorl::kCtrl);
    frames_.frame();
    quorl::text_typed(frames_.ctx, "42", 0);
    frames_.frame();
    ASSERT_TRUE(workspace_.page.cell_edit);
    EXPECT_EQ(workspace_.page.cell_edit->value.text, "42");
    quorl::key_press(frames_.ctx, quorl::kKeyEnter, 0);
    // Both must hold: a refused save also ends its job but keeps the edit open. In that case the
    // wait runs out its minute and the write error is printed.
    ASSERT_TRUE(run_until([&] { return !workspace_.page.job && !workspace_.page.cell_edit; }))
        << workspace_.page.write_error.value_or("");
    expect_toast("1 row updated");
    EXPECT_EQ(trimmed(column_of("select n from " + table_ + " where id = 3")), "42");
    // Guards against an update that reaches too far: without the condition on the row, all four
    // rows would hold 42 and the count would be 4.
    EXPECT_EQ(trimmed(column_of("select count(*) from " + table_ + " where n = 42")), "1");
}

TEST_F(PageOnServer, f2_edits_the_selected_rows_cell_in_the_selected_column_wrapped) {
    const auto at = frames_.where("7");
    ASSERT_TRUE(at);
    frames_.click_at(at->first, at->second);  // one click selects the row (id 3)
    // A single click must only select. An edit opened here would make the F2 checks below pass for
    // the wrong reason.
    ASSERT_FALSE(workspace_.page.cell_edit);
    struct Case {
        std::int32_t column;  // the selected column; the table shows three
        const char* name;
        const char* value;
    };
    // The columns stand in the order id, n, name, as 0, 1, 2. With three shown, 5 wraps to 2
    // (name) and 3 wraps to 0 (id); -1 lands on the first column, not the last.
    const Case cases[] = {{1, "n", "7"}, {5, "name", "c"}, {3, "id", "3"}, {-1, "id", "3"}};
    for (const Case& c : cases) {
        // F2 leaves an open edit alone, so the edit of the case before has to go first or its
        // column would be seen again.
        workspace_.page.cell_edit.reset();
        workspace_.page.selected_column = c.column;
        quorl::key_press(frames_.ctx, quorl::kKeyF2, 0);
        frames_.frame();
        ASSERT_TRUE(workspace_.page.cell_edit) << c.column << ": " << workspace_.page.status_error.value_or("no edit");
        EXPECT_EQ(workspace_.page.cell_edit->column.name, c.name) << c.column;
        EXPECT_EQ(workspace_.page.cell_edit->value.text, c.value) << c.column;
    }
    // F2 while an edit is open keeps that edit.
    workspace_.page.selected_column = 1;
    // The last case left the edit on id open while the selected column is now n, so a name of id
    // afterwards shows that no new edit took its place.
    quorl::key_press(frames_.ctx, quorl::kKeyF2, 0);
    frames_.frame();
    ASSERT_TRUE(workspace_.page.cell_edit);
    EXPECT_EQ(workspace_.page.cell_edit->column.name, "id");
}

TEST_F(PageOnServer, f2_with_no_shown_columns_does_nothing) {
    const auto at = frames_.where("7");
    ASSERT_TRUE(at);
    frames_.click_at(at->first, at->second);
    // Without a selected row F2 would have nothing to edit anyway, and the test would say nothing
    // about the columns.
    ASSERT_GE(workspace_.page.selected_row, 0);
    // The only chosen name matches no column of the table, so none is shown and there is no column
    // for the selection to wrap into.
    workspace_.page.chosen_columns = {"a column that is gone"};
    frames_.frames(2);
    quorl::key_press(frames_.ctx, quorl::kKeyF2, 0);
    frames_.frame();
    EXPECT_FALSE(workspace_.page.cell_edit);
    EXPECT_FALSE(workspace_.page.status_error);
}

TEST_F(PageOnServer, the_filter_and_sort_buttons_are_filled_only_while_in_force) {
    // The button that holds the text: the text's parent node.
    const auto button_of = [&](std::string_view text) -> const quorl::Node* {
        // Gives the first match in node order, or null when no text node is exactly equal. The
        // pointer goes into the frame's own node list, so each case looks its buttons up again
        // after drawing.
        for (const quorl::Node& n : frames_.ctx.nodes)
            if ((n.flags & quorl::kTextNode) &&
                std::string_view(frames_.ctx.text_arena).substr(n.text_start, n.text_length) == text && n.parent >= 0)
                return &frames_.ctx.nodes[std::size_t(n.parent)];
        return nullptr;
    };
    const quorl::Colour filled = quorl::button_colours(frames_.ctx, quorl::kButtonSecondary, false).background;
    struct Case {
        const char* filter_label;
        bool filtered, sorted;
    };
    // All four pairings of the two states, so a button that followed the other one's state would
    // be caught. The filter's label also carries the number of filters: one gives "Filter · 1".
    const Case cases[] = {{"Filter", false, false}, {"Filter · 1", true, false}, {"Filter", false, true},
                          {"Filter · 1", true, true}};
    for (const Case& c : cases) {
        workspace_.page.filters.clear();
        if (c.filtered) workspace_.page.filters.push_back(db::Filter{"n", db::filter_equals, "7"});
        // Column 1 is n, and -1 means that no header sorts.
        workspace_.page.header_sort = c.sorted ? 1 : -1;
        frames_.frames(3);
        const quorl::Node* filter = button_of(c.filter_label);
        const quorl::Node* sort = button_of("Sort");
        ASSERT_TRUE(filter && sort) << c.filter_label;
        // Filled means the secondary background and no border. The border is then checked by
        // itself, because a button with neither fill nor border would pass this line as not
        // filled.
        EXPECT_EQ(filter->background == filled && filter->border_width == 0, c.filtered) << c.filter_label;
        EXPECT_EQ(filter->border_width > 0, !c.filtered) << c.filter_label;
        EXPECT_EQ(sort->background == filled && sort->border_width == 0, c.sorted) << c.filter_label;
        EXPECT_EQ(sort->border_width > 0, !c.sorted) << c.filter_label;
    }
}

TEST_F(PageOnServer, an_insert_adds_one_row) {
    std::vector<db::JobRow> rows(1);
    rows[0].kind = db::row_insert;
    // Each entry is a column's name, its type and its value as text. Column n is left out, and the
    // table allows null there.
    rows[0].second = {{"id", "integer", "9"}, {"name", "text", "new"}};
    ASSERT_TRUE(db::start_write(workspace_.page, db::job_insert, std::move(rows)));
    ASSERT_TRUE(run_until([&] { return !workspace_.page.job; }));
    expect_toast("1 row inserted");
    EXPECT_EQ(trimmed(column_of("select count(*) from " + table_)), "5");
    EXPECT_EQ(trimmed(column_of("select name from " + table_ + " where id = 9")), "new");
}

TEST_F(PageOnServer, the_insert_row_fields_add_one_row) {
    ASSERT_TRUE(frames_.click("Insert"));
    ASSERT_TRUE(frames_.click("Insert row"));
    frames_.frames(2);
    ASSERT_TRUE(workspace_.page.insert_fields);
    // The id column is required, so its whole-number field shows at once.
    const quorl::Rect field = [&] {
        // Rebuilds the id of the sheet's first field from the same nested scopes, outermost first.
        // The 0 is the field's place, and the final "n" is a label inside it, not the column n.
        // The three pops leave the id stack as it was.
        quorl::push_label_id(frames_.ctx, "Insert row");
        quorl::push_id(frames_.ctx, 0);
        quorl::push_label_id(frames_.ctx, "v");
        const std::uint32_t field_id = quorl::id_from_label(frames_.ctx, "n");
        for (int i = 0; i < 3; ++i) quorl::pop_id(frames_.ctx);
        return quorl::rect_of(frames_.ctx, field_id);
    }();
    ASSERT_GT(field.width, 0) << "the insert sheet shows no field for id";
    frames_.click_at(field.x + field.width / 2, field.y + field.height / 2);
    quorl::text_typed(frames_.ctx, "12", 0);
    frames_.frames(2);
    ASSERT_TRUE(frames_.click("Save"));
    ASSERT_TRUE(run_until([&] { return !workspace_.page.job && !workspace_.page.insert_fields; }))
        << workspace_.page.write_error.value_or("the insert did not end");
    expect_toast("1 row inserted");
    EXPECT_EQ(trimmed(column_of("select count(*) from " + table_)), "5");
    // The name field was never touched, and it must reach the table as null, not as an empty
    // string.
    EXPECT_EQ(trimmed(column_of("select count(*) from " + table_ + " where id = 12 and name is null")), "1");
}

TEST_F(PageOnServer, three_ticked_rows_go_after_the_confirmation) {
    // One tick for each row in the order shown: ids 1, 2 and 4 are ticked and id 3 is not.
    workspace_.page.ticks = {1, 1, 0, 1};
    frames_.frames(2);
    ASSERT_TRUE(frames_.click("Delete 3 rows"));
    ASSERT_TRUE(run_until([&] { return frames_.shows("Delete 3 rows?"); }));
    // Read through psql and not from the page, so it tells what the table really holds while the
    // question is open.
    EXPECT_EQ(trimmed(column_of("select count(*) from " + table_)), "4") << "nothing goes before the confirmation";
    // The button in the question has the same words as the one that opened it; this second click
    // is the answer.
    ASSERT_TRUE(frames_.click("Delete 3 rows"));
    ASSERT_TRUE(run_until([&] { return !workspace_.page.job; }));
    expect_toast("3 rows deleted");
    // The query returns every id left, so a lone 3 proves both how many rows went and that they
    // were the ticked ones.
    EXPECT_EQ(trimmed(column_of("select id from " + table_)), "3");
}

TEST_F(PageOnServer, on_staging_every_write_is_refused) {
    workspace_.environment = 1;
    // The environment sits in the workspace, while start_write below is given only the page, so
    // frames are drawn before anything is tried.
    frames_.frames(2);
    EXPECT_TRUE(frames_.shows("Writes are refused on Staging and Prod"));
    double_click("7");
    EXPECT_FALSE(workspace_.page.cell_edit);
    // The clicks above have selected the row, so F2 has a cell it could open and the refusal is
    // what stops it.
    quorl::key_press(frames_.ctx, quorl::kKeyF2, 0);
    frames_.frame();
    EXPECT_FALSE(workspace_.page.cell_edit) << "F2 opens no edit either";
    workspace_.page.ticks = {1, 1, 1, 1};
    frames_.frames(2);
    EXPECT_FALSE(frames_.shows("Delete 4 rows"));
    std::vector<db::JobRow> rows(1);
    rows[0].kind = db::row_insert;
    rows[0].second = {{"id", "integer", "9"}};
    // Goes past the buttons: the refusal has to hold in start_write too, not only in what the page
    // draws.
    EXPECT_FALSE(db::start_write(workspace_.page, db::job_insert, std::move(rows)));
    EXPECT_EQ(trimmed(column_of("select count(*) from " + table_ + " where n = 7")), "1");
    EXPECT_EQ(trimmed(column_of("select count(*) from " + table_)), "4");
}

TEST_F(PageOnServer, reload_beside_a_save_to_a_gone_row_shows_the_table_as_it_is_now_and_keeps_the_edit) {
    double_click("7");
    ASSERT_TRUE(workspace_.page.cell_edit) << workspace_.page.status_error.value_or("no edit opened");
    frames_.frames(2);
    quorl::key_press(frames_.ctx, quorl::kKeyA, quorl::kCtrl);
    frames_.frame();
    quorl::text_typed(frames_.ctx, "42", 0);
    frames_.frame();
    // Behind the page's back: the edited row goes and another changes.
    ASSERT_TRUE(server_->psql("delete from " + table_ + " where id = 3; update " + table_ + " set n = 60 where id = 2"));
    quorl::key_press(frames_.ctx, quorl::kKeyEnter, 0);
    // The edit was opened on a row that has since been deleted, so the save finds nothing to
    // change and must end with an error, not with a silent success.
    ASSERT_TRUE(run_until([&] { return !workspace_.page.job && workspace_.page.write_error.has_value(); }))
        << "the save said nothing";
    const std::string gone = "The row changed or is gone since it was read: nothing was written. Reload to see it now.";
    ASSERT_EQ(*workspace_.page.write_error, gone);
    frames_.frames(2);
    ASSERT_TRUE(frames_.shows(gone));
    // psql changed the 6 to 60 without the page knowing. This makes the later wait for 60 a proof
    // that Reload fetched it.
    EXPECT_FALSE(frames_.shows("60")) << "the page has not read the rows again yet";

    // The Reload beside the message is the last one drawn.
    ASSERT_TRUE(frames_.click("Reload"));
    // The value shows the changed row, and the count shows the deleted one: 4 - 1 = 3.
    ASSERT_TRUE(run_until([&] { return frames_.shows("60") && frames_.shows("3 rows"); }))
        << "the rows as they are now did not show";
    ASSERT_TRUE(workspace_.page.cell_edit) << "the edit is kept";
    EXPECT_EQ(workspace_.page.cell_edit->value.text, "42");
    // The kept edit is still unsaved, so reading the rows again must not clear the message that
    // says why.
    EXPECT_TRUE(frames_.shows(gone));
    EXPECT_EQ(trimmed(column_of("select count(*) from " + table_)), "3");
}

// A run with writes on in the SQL tab may make or change tables: once it is
// answered the page reads them again, so a table made there can be picked
// and the shown table's rows and count are new, without opening the page anew.
TEST_F(PageOnServer, a_sql_run_with_writes_on_reads_the_tables_and_rows_again) {
    const std::string made = table_ + "_made";
    workspace_.page.tab = db::PageTab::Sql;
    db::SqlEditor& editor = workspace_.page.sql.editor;
    // The first statement changes the list of tables and the second the rows of the shown table,
    // so one run tests both kinds of reading again.
    editor.text = "create table " + made + " (id integer primary key); insert into " + table_ +
                  " values (5, 9, 'e')";
    editor.allow_writes = true;
    db::press_run(editor, false);
    // With writes allowed the run waits for a yes, so the answer has to follow press_run.
    db::answer_confirmation(editor, true, false);
    ASSERT_TRUE(run_until([&] { return editor.result.has_value(); }));
    // A failed run also leaves a result, so having one is not yet success.
    ASSERT_NE(editor.result->kind, db::SqlResultKind::Error) << editor.result->message;
    const auto listed = [&] {
        // Looked up afresh on each call, because the schema is replaced when it is read again. A
        // missing connection or schema counts as not listed yet, and the wait goes on.
        const db::DbConnection* link = client_->connection(connection_);
        if (!link || !link->schema) return false;
        for (const db::TableEntry& entry : db::table_list(*link->schema))
            if (entry.table.name == made) return true;
        return false;
    };
    EXPECT_TRUE(run_until(listed)) << "the table made in the SQL tab is not in the picker";
    workspace_.page.tab = db::PageTab::Tables;
    // The number counts only once count_known is set; 4 seeded rows and the one added make 5.
    EXPECT_TRUE(run_until([&] { return workspace_.page.count_known && workspace_.page.row_count == 5; }))
        << "the shown table's count stayed at " << workspace_.page.row_count;
    EXPECT_TRUE(run_until([&] { return frames_.shows("9"); })) << "the row added in the SQL tab does not show";
}
