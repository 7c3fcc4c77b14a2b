// The table editor's dialogs in headless frames: what they show in each
// state, and that each button they draw does what it says.
#include "space/db/tableeditview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/space/views/frames.h"
#include "ui/widgets/overlay.h"

namespace {

// The estimate of 1234 is what the drop dialog shows as about 1.2k rows.
db::TableInfo items() {
    db::TableInfo table;
    table.schema = "app";
    table.name = "items";
    db::ColumnInfo id;
    id.name = "id";
    id.type = "integer";
    id.nullable = false;
    id.key_position = 1;
    db::ColumnInfo qty;
    qty.name = "qty";
    qty.type = "integer";
    table.columns = {id, qty};
    table.row_estimate = 1234;
    return table;
}

// A screen that holds the editor's state and draws it through the frame harness. Tests may press
// buttons or write to the view directly, but a direct write shows only after another frame has
// run, which is why most writes are followed by a few frames.
struct EditorScreen {
    views::test::Frames frames;
    db::SchemaEditing view;
    db::SheetCounts sheets;
    db::SchemaSnapshot snapshot;
    bool connected = true;
    EditorScreen() {
        snapshot.tables = {items()};
        frames.ctx.window_height = 1400;  // the Review tab whole, without scrolling
        // The lambda captures this, so a screen has to stay where it was built; copying it would
        // leave the copy drawing the first one's state. The connected flag is read in each frame,
        // so a test can take the schema away midway by clearing it.
        frames.view = [this] {
            db::begin_sheets(sheets, frames.ctx);
            db::table_editor_frame(frames.ctx, sheets, view, connected ? &snapshot : nullptr);
        };
    }
    void open(const db::TableAction& action) {
        db::open_table_action(view, action, snapshot);
        frames.frames(12);  // the sheet's opening spring settles
    }
    // The result says that the text was found, not that the button did anything: a disabled button
    // also gives true. Tests therefore check the state after the click as well.
    bool click(std::string_view text) {
        const bool clicked = frames.click(text);
        frames.frames(4);
        return clicked;
    }
    // Clicks the first of the texts the frame drew (the first row's).
    bool click_first(std::string_view text) {
        // The whole text has to match, so a longer label that contains it is passed over. The
        // function returns right after the click because the frames it runs draw the nodes anew,
        // and the loop must not go on over the old ones.
        for (const quorl::Node& n : frames.ctx.nodes)
            if ((n.flags & quorl::kTextNode) &&
                std::string_view(frames.ctx.text_arena).substr(n.text_start, n.text_length) == text) {
                frames.click_at(n.x + n.w / 2, n.y + n.h / 2);
                frames.frames(4);
                return true;
            }
        return false;
    }
};

}  // namespace

TEST(TableEditorView, a_new_table_shows_its_columns_and_review) {
    EditorScreen s;
    s.open(db::NewTableAction{});
    for (const char* text : {"New table", "Schema app", "Columns", "Foreign keys", "Review", "Nullable", "Primary key",
                             "Add column", "Cancel", "Create table"})
        EXPECT_TRUE(s.frames.shows(text)) << text;
    // Back belongs to the Review tab here; on the Columns tab the footer offers Show SQL in its
    // place.
    EXPECT_FALSE(s.frames.shows("Back"));
    ASSERT_TRUE(s.click("Review"));
    EXPECT_EQ(s.view.editor.tab, db::EditorTab::review);
    // A new table starts with an empty name, so Review has a problem to list before the statements
    // can be applied.
    EXPECT_TRUE(s.frames.shows("Fix this first"));
    EXPECT_TRUE(s.frames.shows("Give it a name"));
    EXPECT_TRUE(s.frames.shows("It runs as one transaction, in this order."));
    EXPECT_FALSE(s.frames.shows("How to make the change")) << "no migration tool is known";
    EXPECT_FALSE(s.frames.shows("Hand to an agent")) << "no migration tool is known";
    ASSERT_TRUE(s.click("Back"));
    EXPECT_EQ(s.view.editor.tab, db::EditorTab::columns);
    ASSERT_TRUE(s.click("Show SQL")) << "the footer's way to the statements";
    EXPECT_EQ(s.view.editor.tab, db::EditorTab::review);
    EXPECT_FALSE(s.frames.shows("Show SQL")) << "the Review tab shows them already";
    ASSERT_TRUE(s.click("Back"));
    ASSERT_TRUE(s.click("Foreign keys"));
    EXPECT_TRUE(s.frames.shows("No foreign keys"));
    // This label belongs to the tab's empty state. Once a key exists, the button reads "Add
    // foreign key" without the article, and the Columns tab differs in the same way.
    ASSERT_TRUE(s.click("Add a foreign key"));
    EXPECT_EQ(s.view.editor.edit.foreign_keys.size(), 1u);
    EXPECT_TRUE(s.frames.shows("On delete"));
    ASSERT_TRUE(s.click_first("\xEE\x86\x8E"));  // the key card's remove button
    EXPECT_TRUE(s.view.editor.edit.foreign_keys.empty());
}

TEST(TableEditorView, each_column_button_changes_the_edit) {
    EditorScreen s;
    s.open(db::ChangeTableAction{"app", "items"});
    ASSERT_TRUE(s.click("Add column"));
    ASSERT_EQ(s.view.editor.edit.columns.size(), 3u);
    EXPECT_EQ(s.view.editor.edit.columns[2].name, "column_1");
    const auto names = [&] {
        std::vector<std::string> out;
        for (const auto& c : s.view.editor.edit.columns) out.push_back(c.name);
        return out;
    };
    // These buttons have no words. Their icons are drawn as text, so each is found by its glyph,
    // and click_first then picks the one on the first card.
    const std::string_view up = "\xEE\x81\x8A", down = "\xEE\x81\x82", remove = "\xEE\x86\x8E";
    // The click is reported as done although the button is off, so the unchanged order is the real
    // check.
    ASSERT_TRUE(s.click_first(up));  // the first card's is off
    EXPECT_EQ(names(), (std::vector<std::string>{"id", "qty", "column_1"}));
    ASSERT_TRUE(s.click_first(down));
    EXPECT_EQ(names(), (std::vector<std::string>{"qty", "id", "column_1"}));
    // The move put qty on the first card, so qty is the one removed. The id column is then at
    // index 0, where the switches below act on it.
    ASSERT_TRUE(s.click_first(remove));
    EXPECT_EQ(names(), (std::vector<std::string>{"id", "column_1"}));
    ASSERT_TRUE(s.click_first("Nullable"));
    EXPECT_FALSE(s.view.editor.edit.columns[0].nullable) << "a key column's switch is off";
    ASSERT_TRUE(s.click_first("Primary key"));
    EXPECT_FALSE(s.view.editor.edit.columns[0].primary_key);
    EXPECT_FALSE(s.view.editor.edit.columns[0].nullable) << "unticking the key leaves nullable off";
    ASSERT_TRUE(s.click_first("Nullable"));
    EXPECT_TRUE(s.view.editor.edit.columns[0].nullable);
    ASSERT_TRUE(s.click_first("Primary key"));
    EXPECT_TRUE(s.view.editor.edit.columns[0].primary_key);
    EXPECT_FALSE(s.view.editor.edit.columns[0].nullable) << "ticking the key switches nullable off";
    // The suggestion is there because id is an integer with an empty default. Matching the whole
    // text keeps longer labels that contain a 0 from being clicked instead.
    ASSERT_TRUE(s.click_first("0"));  // the first row's default suggestion
    EXPECT_EQ(s.view.editor.edit.columns[0].default_value, "0");
    ASSERT_TRUE(s.click("Cancel"));
    EXPECT_EQ(s.view.editor.mode, db::EditorMode::closed);
    EXPECT_FALSE(s.frames.shows("Change items"));
}

TEST(TableEditorView, a_lossy_change_is_confirmed_then_runs_and_its_refusal_is_shown) {
    EditorScreen s;
    s.open(db::ChangeTableAction{"app", "items"});
    // Going from integer to bigint is enough to bring up the question, even though each integer
    // fits a bigint. The two frames let the footer see the changed edit before its button is
    // pressed.
    s.view.editor.edit.columns[1].type = "bigint";
    s.frames.frames(2);
    ASSERT_TRUE(s.click("Apply changes"));
    // The first press only asks. Nothing is queued until the confirmation's own Apply is pressed.
    ASSERT_TRUE(std::holds_alternative<db::ApplyNeedsConfirmation>(s.view.editor.apply_state));
    s.frames.frames(12);
    EXPECT_TRUE(s.frames.shows("Apply changes that can lose data?"));
    EXPECT_TRUE(s.frames.shows("A column's type changes. Values that cannot convert make it fail."));
    ASSERT_TRUE(s.click("Show SQL"));
    EXPECT_TRUE(s.view.editor.show_sql);
    ASSERT_TRUE(s.click("Apply"));
    const std::string sql =
        "ALTER TABLE \"app\".\"items\" ALTER COLUMN \"qty\" TYPE bigint USING \"qty\"::bigint;";
    // From here the test plays the part of whoever runs the SQL, and the order matters: take the
    // queued text, report the job number, then deliver the result under that same number.
    ASSERT_EQ(s.view.editor.apply_state, db::ApplyState{db::ApplyQueued{sql}});
    EXPECT_EQ(db::take_queued_sql(s.view), sql);
    db::set_running_job(s.view, 4);
    s.frames.frames(4);
    EXPECT_TRUE(s.frames.shows("Saving…"));
    // The button is still drawn while the job runs, so the click finds it; the mode shows that it
    // had no effect.
    ASSERT_TRUE(s.click("Cancel"));
    EXPECT_EQ(s.view.editor.mode, db::EditorMode::full) << "Cancel is off while it runs";

    // The advice expected below is not part of this message. The editor chooses it from the
    // failure, and the database's own words are kept apart from it.
    db::apply_result(s.view, 4, db::SchemaJobFailure{"column \"qty\" cannot be cast", "42804", false});
    s.frames.frames(4);
    EXPECT_TRUE(s.frames.shows("The database refused this"));
    EXPECT_TRUE(s.frames.shows(
        "A value in the table does not fit the new type. Fix or empty those values first, or pick a type they fit."));
    // Back clears only the failure. The sheet returns to idle with the edit intact, so the change
    // can be corrected and applied again.
    ASSERT_TRUE(s.click("Back"));
    EXPECT_EQ(s.view.editor.apply_state, db::ApplyState{db::ApplyIdle{}});
    EXPECT_EQ(s.view.editor.edit.columns[1].type, "bigint") << "the edit is kept";
}

// Opening a dialog presets the agent as the way to make the change, but the footer of the Columns
// and Foreign keys tabs does not follow that choice and still applies directly. The Review tab
// does follow it once a migration tool is known.
TEST(TableEditorView, with_a_migration_tool_only_the_review_tab_hands_the_change_to_an_agent) {
    EditorScreen s;
    s.view.migration_tool = "Prisma";
    s.open(db::ChangeTableAction{"app", "items"});
    // A table loaded unchanged yields no statements, so a column is added to give the footer a
    // change to act on.
    db::add_column(s.view.editor.edit);
    s.frames.frames(2);
    struct Case {
        db::EditorTab tab;
        std::vector<std::string_view> shown;  // the footer's buttons, left to right
        std::vector<std::string_view> hidden;
    };
    for (const Case& c : {Case{db::EditorTab::columns, {"Cancel", "Show SQL", "Apply changes"}, {"Hand to an agent"}},
                          Case{db::EditorTab::foreign_keys, {"Cancel", "Show SQL", "Apply changes"}, {"Hand to an agent"}},
                          Case{db::EditorTab::review, {"Cancel", "Back", "Hand to an agent"}, {"Show SQL"}}}) {
        // The tab is set directly instead of clicked, and the next frames draw the footer that
        // belongs to it.
        s.view.editor.tab = c.tab;
        s.frames.frames(3);
        SCOPED_TRACE(int(c.tab));
        float left = 0;
        for (std::string_view text : c.shown) {
            const auto at = s.frames.where(text);
            ASSERT_TRUE(at) << text;
            EXPECT_GT(at->first, left) << text << " stands right of the one before";
            left = at->first;
        }
        for (std::string_view text : c.hidden) EXPECT_FALSE(s.frames.where(text)) << text;
    }
    // The hand-off carries its own glyph, just left of its label.
    const auto label = s.frames.where("Hand to an agent");
    const auto glyph = s.frames.where("\xEE\x90\x92");  // U+E412
    ASSERT_TRUE(label && glyph);
    EXPECT_LT(glyph->first, label->first);
    // The second value is the vertical position; a difference of at most 2 units puts the icon and
    // the label on one line.
    EXPECT_NEAR(glyph->second, label->second, 2);
    ASSERT_TRUE(s.click("Hand to an agent"));
    ASSERT_TRUE(s.view.migration_task);
    EXPECT_NE(s.view.migration_task->find("Write a database migration with Prisma that changes the table "
                                          "\"app\".\"items\"."),
              std::string::npos);
    // The task carries the statements themselves, so the agent gets the exact change and not just
    // a request in words.
    EXPECT_NE(s.view.migration_task->find("ADD COLUMN \"column_1\" text"), std::string::npos);
    EXPECT_EQ(s.view.notice, "Migration task added to the backlog");
    EXPECT_EQ(s.view.editor.mode, db::EditorMode::closed);
    // Handing over takes the place of running: nothing is left in the queue for the database.
    EXPECT_EQ(db::take_queued_sql(s.view), std::nullopt);
}

TEST(TableEditorView, the_main_button_of_the_columns_tab_and_of_one_column_applies_even_with_a_tool) {
    struct Case {
        db::TableAction action;
        std::string_view button;
    };
    for (const Case& c : {Case{db::ChangeTableAction{"app", "items"}, "Apply changes"},
                          Case{db::AddColumnAction{"app", "items"}, "Add column"}}) {
        EditorScreen s;
        s.view.migration_tool = "Prisma";
        s.open(c.action);
        // The single-column dialog already brings its new column, while the full designer opens
        // without a change, so only the latter needs one added.
        if (s.view.editor.mode == db::EditorMode::full) {
            db::add_column(s.view.editor.edit);
            s.frames.frames(2);
        }
        SCOPED_TRACE(c.button);
        EXPECT_FALSE(s.frames.shows("Hand to an agent"));
        ASSERT_TRUE(s.frames.shows(c.button));
        ASSERT_TRUE(s.click(c.button));
        // Adding a column loses no data, so the press goes straight to the queue without the
        // confirmation that a type change brings.
        EXPECT_TRUE(std::holds_alternative<db::ApplyQueued>(s.view.editor.apply_state));
        EXPECT_FALSE(s.view.migration_task);
    }
}

TEST(TableEditorView, the_review_tab_offers_both_ways_when_a_tool_is_known) {
    EditorScreen s;
    s.view.migration_tool = "Prisma";
    s.open(db::ChangeTableAction{"app", "items"});
    db::add_column(s.view.editor.edit);
    s.frames.frames(2);  // the dialog grows by the new row
    ASSERT_TRUE(s.click("Review"));
    EXPECT_TRUE(s.frames.shows("How to make the change"));
    // Choosing this way also changes the footer: its main button now reads "Apply changes" where
    // it offered the hand-off before.
    ASSERT_TRUE(s.click("Apply directly"));
    EXPECT_EQ(s.view.editor.how, db::ApplyHow::directly);
    EXPECT_TRUE(s.frames.shows("Migrations will be out of sync"));
    ASSERT_TRUE(s.click("Apply changes"));
    EXPECT_TRUE(std::holds_alternative<db::ApplyQueued>(s.view.editor.apply_state));
}

TEST(TableEditorView, the_drop_dialog_drops_only_the_typed_table) {
    EditorScreen s;
    s.open(db::DropTableAction{"app", "items"});
    for (const char* text : {"Drop table items?", "This deletes the table and all of its rows for good",
                             "About 1.2k rows are in it. There is no undo.", "Also drop what depends on it",
                             "Show SQL", "Drop table", "Cancel"})
        EXPECT_TRUE(s.frames.shows(text)) << text;
    EXPECT_FALSE(s.frames.shows("Hand to an agent")) << "no migration tool is known";
    // The button is drawn but stays off until the typed name matches, so the click is found and
    // the state remains idle.
    ASSERT_TRUE(s.click("Drop table"));
    EXPECT_EQ(s.view.drop->apply_state, db::ApplyState{db::ApplyIdle{}}) << "the name is not typed yet";
    ASSERT_TRUE(s.click("Also drop what depends on it"));
    EXPECT_TRUE(s.view.drop->cascade);
    ASSERT_TRUE(s.click("Show SQL"));
    EXPECT_TRUE(s.view.drop->show_sql);
    s.view.drop->typed = "items";
    s.frames.frames(2);
    ASSERT_TRUE(s.click("Drop table"));
    // CASCADE is in the statement because the switch was turned on above. With the switch
    // untouched, the same dialog ends the statement after the table name.
    ASSERT_EQ(s.view.drop->apply_state, db::ApplyState{db::ApplyQueued{"DROP TABLE \"app\".\"items\" CASCADE;"}});
    db::take_queued_sql(s.view);
    db::set_running_job(s.view, 9);
    s.frames.frames(12);
    EXPECT_TRUE(s.frames.shows("Running…"));
    // The result tells the caller to clear its selection, since the selected table is gone. The
    // dialog itself goes away on success and leaves a notice behind.
    EXPECT_EQ(db::apply_result(s.view, 9, db::SchemaJobSuccess{}).clear_selection, true);
    s.frames.frames(4);
    EXPECT_FALSE(s.view.drop);
    EXPECT_EQ(s.view.notice, "Dropped table items");

    // The snapshot belongs to the test and still lists items after the drop, so the dialog can be
    // opened a second time.
    s.open(db::DropTableAction{"app", "items"});
    ASSERT_TRUE(s.click("Cancel"));
    EXPECT_FALSE(s.view.drop);
}

TEST(TableEditorView, the_review_tab_counts_its_statements_in_a_badge) {
    // Only a count of exactly 1 takes the singular; 0 is plural like 3.
    for (const auto& [n, text] : {std::pair{std::size_t(0), "0 statements"}, std::pair{std::size_t(1), "1 statement"},
                                  std::pair{std::size_t(3), "3 statements"}})
        EXPECT_EQ(db::statement_count_text(n), text);
    EditorScreen s;
    s.open(db::ChangeTableAction{"app", "items"});
    ASSERT_TRUE(s.click("Add column"));
    ASSERT_TRUE(s.click("Review"));
    // Each added column becomes a statement of its own, so one added column counts 1 here and a
    // second one raises it to 2.
    EXPECT_TRUE(s.frames.shows("1 statement")) << "one column added";
    EXPECT_TRUE(s.frames.shows("It runs as one transaction, in this order."));
    ASSERT_TRUE(s.click("Back"));
    ASSERT_TRUE(s.click("Add column"));
    ASSERT_TRUE(s.click("Review"));
    EXPECT_TRUE(s.frames.shows("2 statements")) << "two columns added";
}

// "Also drop what depends on it" says what CASCADE would drop: the foreign
// keys that point at the table, or, with none, what still might depend on it.
TEST(TableEditorView, the_cascade_switch_explains_itself_by_what_points_at_the_table) {
    for (const bool pointed_at : {false, true}) {
        EditorScreen s;
        if (pointed_at) {
            db::TableInfo orders;
            orders.schema = "app";
            orders.name = "orders";
            db::ColumnInfo item;
            item.name = "item_id";
            item.type = "integer";
            orders.columns = {item};
            // The key refers to items by schema and table name, which is what makes orders count
            // as a table that depends on it.
            orders.foreign_keys = {db::ForeignKeyInfo{"orders_item_fk", {"item_id"}, "app", "items", {"id"}}};
            s.snapshot.tables.push_back(orders);
        }
        s.open(db::DropTableAction{"app", "items"});
        EXPECT_EQ(s.frames.shows("Other tables depend on it"), pointed_at);
        const auto at = s.frames.where("Also drop what depends on it");
        ASSERT_TRUE(at);
        // The pointer is put on the switch's label and left there. The tooltip needs some time at
        // rest before it opens, hence the many frames.
        quorl::mouse_move(s.frames.ctx, std::int32_t(at->first), std::int32_t(at->second), 1);
        s.frames.frames(60);
        const quorl::TooltipBubble& bubble = quorl::state<quorl::TooltipBubble>(s.frames.ctx, quorl::kTooltipStateKey);
        // The bubble is compared with the function's text and then with the literal wording, so a
        // change in either the wiring or the words is noticed.
        EXPECT_EQ(bubble.text, db::cascade_explanation(pointed_at));
        EXPECT_EQ(bubble.text, pointed_at ? "CASCADE removes those foreign keys (not those tables' rows)."
                                          : "CASCADE: nothing points here now, but a view might.");
    }
}

TEST(TableEditorView, the_drop_dialog_opens_in_its_name_field) {
    EditorScreen s;
    s.open(db::DropTableAction{"app", "items"});
    // Nothing is clicked first: the text reaches the field only if opening the dialog gave it the
    // focus.
    quorl::text_typed(s.frames.ctx, "items", 0);
    s.frames.frames(2);
    ASSERT_TRUE(s.view.drop);
    EXPECT_EQ(s.view.drop->typed, "items") << "the keys go to the name field at once";
}

TEST(TableEditorView, without_a_schema_the_editor_closes_unless_busy) {
    EditorScreen s;
    s.open(db::ChangeTableAction{"app", "items"});
    // A running job still has a result to deliver, so its sheet stays open even without a
    // snapshot. As soon as the state is idle again, the next frames close it.
    s.view.editor.apply_state = db::ApplyRunning{true, 1};
    s.connected = false;
    s.frames.frames(2);
    EXPECT_EQ(s.view.editor.mode, db::EditorMode::full);
    s.view.editor.apply_state = db::ApplyIdle{};
    s.frames.frames(2);
    EXPECT_EQ(s.view.editor.mode, db::EditorMode::closed);
}

TEST(TableEditorView, a_drop_goes_to_an_agent_only_once_its_name_is_typed) {
    EditorScreen s;
    s.view.migration_tool = "Flyway";
    s.open(db::DropTableAction{"app", "items"});
    // The comparison is exact: a different case and a trailing space both count as not typed, just
    // like an empty field.
    for (const char* typed : {"", "Items", "items "}) {
        SCOPED_TRACE(typed);
        s.view.drop->typed = typed;
        s.frames.frames(2);
        EXPECT_TRUE(s.click("Hand to an agent")) << "the button is drawn, disabled";
        EXPECT_TRUE(s.view.drop.has_value()) << "the sheet stays";
        EXPECT_FALSE(s.view.migration_task.has_value()) << "nothing is handed over";
    }
}

TEST(TableEditorView, the_remaining_buttons_each_do_what_they_say) {
    // One row per button: prepare brings the screen into the state, the button is clicked once,
    // and done judges the result. Both are plain function pointers, so their lambdas cannot
    // capture anything and work only through the screen they are given.
    struct Case {
        std::string what;
        void (*prepare)(EditorScreen&);
        const char* button;
        bool (*done)(const EditorScreen&);
    };
    const std::vector<Case> cases = {
        {"the empty Columns tab adds a column",
         [](EditorScreen& s) {
             s.open(db::NewTableAction{});
             // A new table starts with an id column, so the list has to be cleared to reach the
             // empty state and its differently worded button.
             s.view.editor.edit.columns.clear();
             s.frames.frames(2);
         },
         "Add a column", [](const EditorScreen& s) { return s.view.editor.edit.columns.size() == 1; }},
        {"a second foreign key",
         [](EditorScreen& s) {
             s.open(db::ChangeTableAction{"app", "items"});
             // The key is added before the tab opens, so the tab shows its filled state and the
             // button there adds the second one.
             db::add_foreign_key(s.view.editor.edit);
             s.frames.frames(2);
             s.click("Foreign keys");
         },
         "Add foreign key", [](const EditorScreen& s) { return s.view.editor.edit.foreign_keys.size() == 2; }},
        {"the drop goes to an agent",
         [](EditorScreen& s) {
             s.view.migration_tool = "Flyway";
             s.open(db::DropTableAction{"app", "items"});
             s.view.drop->typed = "items";
             s.frames.frames(2);
         },
         "Hand to an agent",
         [](const EditorScreen& s) {
             // The hand-off closes the dialog and leaves the task behind. The switch was not
             // touched, so the quoted statement has no CASCADE.
             return !s.view.drop && s.view.migration_task &&
                    s.view.migration_task->find("that drops the table \"app\".\"items\".") != std::string::npos &&
                    s.view.migration_task->find("```sql\nDROP TABLE \"app\".\"items\";\n```") != std::string::npos;
         }},
        {"the confirmation is cancelled",
         [](EditorScreen& s) {
             s.open(db::ChangeTableAction{"app", "items"});
             db::remove_column(s.view.editor.edit, 1);
             s.view.editor.apply_state = db::ApplyNeedsConfirmation{};
             s.frames.frames(12);
         },
         "Cancel",
         [](const EditorScreen& s) {
             // The designer beneath has a Cancel of its own. That the mode is still full shows
             // that the confirmation's button took the click.
             return s.view.editor.apply_state == db::ApplyState{db::ApplyIdle{}} &&
                    s.view.editor.mode == db::EditorMode::full;
         }},
        {"a failed drop goes back",
         [](EditorScreen& s) {
             s.open(db::DropTableAction{"app", "items"});
             // The first text is the advice shown to the user, the second the database's own
             // words, which stay folded away.
             s.view.drop->apply_state = db::ApplyFailed{"It is in use.", "lock timeout"};
             s.frames.frames(12);
         },
         "Back", [](const EditorScreen& s) { return s.view.drop && s.view.drop->apply_state == db::ApplyState{db::ApplyIdle{}}; }},
    };
    for (const Case& c : cases) {
        EditorScreen s;
        c.prepare(s);
        ASSERT_TRUE(s.click(c.button)) << c.what << ": no " << c.button;
        EXPECT_TRUE(c.done(s)) << c.what;
    }
}

namespace {

// Where a sheet of this title laid out a widget of its own in the last frame.
quorl::Rect sheet_rect(quorl::Ctx& ctx, std::string_view title, std::string_view label) {
    quorl::push_label_id(ctx, title);
    const std::uint32_t id = quorl::id_from_label(ctx, label);
    quorl::pop_id(ctx);
    return quorl::rect_of(ctx, id);
}

// A frame runs between press and release so that the key is seen going down, and two more draw the
// outcome. One call closes one layer at most, which the test of Esc depends on.
void press_esc(views::test::Frames& frames) {
    quorl::key_press(frames.ctx, quorl::kKeyEscape, 0);
    frames.frame();
    quorl::key_release(frames.ctx, quorl::kKeyEscape, 0);
    frames.frames(2);
}

// Leaves two sheets open at once, the designer and the question on top of it. Removing the column
// at index 1 takes qty, so the edit has one column left.
void lossy_change(EditorScreen& s) {
    s.open(db::ChangeTableAction{"app", "items"});
    db::remove_column(s.view.editor.edit, 1);
    s.view.editor.apply_state = db::ApplyNeedsConfirmation{};
    s.frames.frames(2);
}

}  // namespace

TEST(TableEditorView, the_designer_stands_at_the_right_edge_and_its_questions_in_the_centre) {
    struct Case {
        std::string_view title;
        void (*prepare)(EditorScreen&);
        float width;
        bool centred;
    };
    // The lossy change is listed twice because both of its sheets are on screen together; the
    // title decides which panel is measured.
    const std::vector<Case> cases = {
        {"New table", [](EditorScreen& s) { s.open(db::NewTableAction{}); }, 800, false},
        {"Add a column to items", [](EditorScreen& s) { s.open(db::AddColumnAction{"app", "items"}); }, 560, false},
        {"Change items", lossy_change, 800, false},
        {"Apply changes that can lose data?", lossy_change, 620, true},
        {"Drop table items?", [](EditorScreen& s) { s.open(db::DropTableAction{"app", "items"}); }, 620, true},
        {"Drop table items?",
         [](EditorScreen& s) {
             s.open(db::DropTableAction{"app", "items"});
             s.view.drop->apply_state = db::ApplyFailed{"It is in use.", "lock timeout"};
             s.frames.frames(2);
         },
         620, true},
    };
    for (const Case& c : cases) {
        EditorScreen s;
        s.frames.ctx.window_height = 900;
        c.prepare(s);
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(s.frames.shows(c.title));
        const quorl::Rect panel = sheet_rect(s.frames.ctx, c.title, "panel");
        const float width = s.frames.ctx.window_width, height = s.frames.ctx.window_height;
        EXPECT_EQ(panel.width, c.width);
        // A question is centred to within 1 unit, which leaves room for rounding. The designer
        // keeps 8 units free at the right, the top and the bottom: in this window of 900 its panel
        // runs from 8 to 892 and is 884 high.
        if (c.centred) {
            EXPECT_NEAR(panel.x + panel.width / 2, width / 2, 1);
            EXPECT_NEAR(panel.y + panel.height / 2, height / 2, 1);
        } else {
            EXPECT_EQ(panel.x + panel.width, width - 8);
            EXPECT_EQ(panel.y, 8);
            EXPECT_EQ(panel.height, height - 16);
        }
    }
}

TEST(TableEditorView, the_tab_content_keeps_room_for_the_buttons_and_never_below_160) {
    struct Case {
        float window;
        bool refused;
        float height;
    };
    // The body gets the window's height less 285, or less 395 when a refusal is shown, and never
    // less than 160. So 900 gives 615 or 505; 445 and 555 land exactly on 160; and 400 would give
    // 115 but is raised to 160.
    for (const Case c : {Case{900, false, 615}, Case{900, true, 505}, Case{445, false, 160}, Case{400, false, 160},
                         Case{555, true, 160}})
        EXPECT_EQ(db::designer_body_height(c.window, c.refused), c.height) << c.window << (c.refused ? " refused" : "");
    EditorScreen s;
    // The same lower limit in a drawn frame, so the sheet is shown to use the function's result
    // and not a height of its own.
    s.frames.ctx.window_height = 400;
    s.open(db::NewTableAction{});
    EXPECT_EQ(sheet_rect(s.frames.ctx, "New table", "tbl-body").height, 160);
}

TEST(TableEditorView, esc_closes_the_confirmation_first_and_then_the_designer) {
    EditorScreen s;
    lossy_change(s);
    ASSERT_TRUE(s.frames.shows("Apply changes that can lose data?"));
    press_esc(s.frames);
    EXPECT_FALSE(s.frames.shows("Apply changes that can lose data?"));
    EXPECT_EQ(s.view.editor.apply_state, db::ApplyState{db::ApplyIdle{}});
    EXPECT_EQ(s.view.editor.mode, db::EditorMode::full) << "the designer stays under it";
    EXPECT_EQ(s.view.editor.edit.columns.size(), 1u) << "with its edit";
    // With the question gone, the same key now reaches the designer, which closes and drops the
    // edit without asking.
    press_esc(s.frames);
    EXPECT_EQ(s.view.editor.mode, db::EditorMode::closed);
}

TEST(TableEditorView, a_click_beside_the_designer_discards_it_unless_it_is_saving) {
    for (const bool saving : {false, true}) {
        EditorScreen s;
        s.open(db::ChangeTableAction{"app", "items"});
        if (saving) s.view.editor.apply_state = db::ApplyRunning{true, 3};
        ASSERT_TRUE(s.click("Columns")) << "a click inside keeps it";
        EXPECT_EQ(s.view.editor.mode, db::EditorMode::full);
        // The panel is 800 wide with 8 free at its right, so its left edge lies 808 from the
        // window's right side. The point at 40 is on the backdrop as long as the window is wider
        // than 848.
        s.frames.click_at(40, 400);  // the backdrop left of the 800-unit panel
        s.frames.frames(2);
        EXPECT_EQ(s.view.editor.mode, saving ? db::EditorMode::full : db::EditorMode::closed) << saving;
    }
}

namespace {

// One column card over one column, with the designer's type choices.
struct ColumnCard {
    views::test::Frames frames;
    db::EditColumn column;
    std::vector<std::string> types{"text", "integer", "bigint", "boolean", "bigint identity", "varchar(255)"};
    // The column's name in the database, or nothing for a new column; the rename note compares the
    // current name with it.
    std::optional<std::string> stored;
    explicit ColumnCard(db::EditColumn c, std::optional<std::string> stored_name = std::nullopt)
        : column(std::move(c)), stored(std::move(stored_name)) {
        // The arguments are built anew in each frame and point at this object's own list, so a
        // test can change the column between frames and see the card follow. The captured this
        // means that a card must not be copied or moved.
        frames.view = [this] {
            db::ColumnRowArgs args;
            args.types = &types;
            args.stored_name = stored;
            db::column_row(frames.ctx, column, args);
        };
        frames.frames(2);
    }
    bool click(std::string_view text) {
        const bool found = frames.click(text);
        frames.frames(2);
        return found;
    }
};

db::EditColumn edit_column(std::string name, std::string type) {
    db::EditColumn c;
    c.name = std::move(name);
    c.type = std::move(type);
    return c;
}

}  // namespace

TEST(ColumnCardView, a_type_in_other_spelling_selects_its_choice_and_an_unknown_one_comes_first) {
    // Case is ignored when looking for the choice, and the card shows the list's spelling. A type
    // that is not in the list, such as varchar(40) below, is shown as it was written.
    ColumnCard capitals(edit_column("n", "INTEGER"));
    EXPECT_TRUE(capitals.frames.shows("integer"));
    EXPECT_FALSE(capitals.frames.shows("INTEGER"));
    ColumnCard own(edit_column("code", "varchar(40)"));
    EXPECT_TRUE(own.frames.shows("varchar(40)"));
}

TEST(ColumnCardView, an_identity_type_switches_nullable_off_and_a_key_keeps_it_off) {
    db::EditColumn c = edit_column("id", "bigint identity");
    db::choose_type(c, "bigint identity");
    EXPECT_FALSE(c.nullable);
    // Leaving the identity type does not bring nullable back: the earlier value is not remembered,
    // so the user has to switch it on again.
    db::choose_type(c, "text");
    EXPECT_FALSE(c.nullable) << "choosing text again leaves nullable off";
    ColumnCard card(edit_column("id", "integer"));
    ASSERT_TRUE(card.click("Primary key"));
    EXPECT_TRUE(card.column.primary_key);
    EXPECT_FALSE(card.column.nullable);
    ASSERT_TRUE(card.click("Nullable"));
    EXPECT_FALSE(card.column.nullable) << "the switch is off while the column is a key";
}

TEST(ColumnCardView, a_boolean_with_no_default_offers_false_and_true_until_one_is_typed) {
    ColumnCard card(edit_column("done", "boolean"));
    EXPECT_TRUE(card.frames.shows("Default to"));
    // Clicking a suggestion writes it into the default. The suggestions are offered only for an
    // empty default, so they disappear with the click.
    ASSERT_TRUE(card.click("true"));
    EXPECT_EQ(card.column.default_value, "true");
    EXPECT_FALSE(card.frames.shows("Default to"));
}

TEST(ColumnCardView, the_rename_note_shows_only_while_the_name_differs) {
    ColumnCard renamed(edit_column("amount", "integer"), "qty");
    EXPECT_TRUE(renamed.frames.shows("Renamed from qty"));
    // The note follows the current name, not the fact that it was edited: typing the old name
    // again removes it.
    renamed.column.name = "qty";
    renamed.frames.frames(2);
    EXPECT_FALSE(renamed.frames.shows("Renamed from qty"));
    // A column without a stored name has nothing to be compared with, so no note appears whatever
    // it is called.
    ColumnCard fresh(edit_column("column_1", "text"));
    EXPECT_FALSE(fresh.frames.shows("Renamed from column_1"));
}

namespace {

// Three shapes of target: a two-column key whose order differs from the column order, a table
// without a key, and a table without columns. In pairs, a stands first but has key position 2, so
// b leads the key.
std::vector<db::TableInfo> key_targets() {
    db::TableInfo pair;
    pair.schema = "app";
    pair.name = "pairs";
    db::ColumnInfo a, b;
    a.name = "a";
    a.key_position = 2;
    b.name = "b";
    b.key_position = 1;
    pair.columns = {a, b};
    db::TableInfo plain;
    plain.schema = "app";
    plain.name = "logs";
    db::ColumnInfo line;
    line.name = "line";
    plain.columns = {line};
    db::TableInfo empty;
    empty.schema = "app";
    empty.name = "empty";
    return {pair, plain, empty};
}

struct KeyCard {
    views::test::Frames frames;
    db::EditForeignKey key;
    std::vector<db::EditColumn> columns{edit_column("owner", "integer"), edit_column("note", "text")};
    std::vector<db::TableInfo> tables = key_targets();
    bool removed = false;
    explicit KeyCard(db::EditForeignKey k) : key(std::move(k)) {
        // The foreign key refers to columns by id, so the ids have to be set before the first
        // frame draws the card; the composite test reaches owner and note through 1 and 2.
        columns[0].id = 1;
        columns[1].id = 2;
        frames.view = [this] {
            db::ForeignKeyRowArgs args;
            args.columns = &columns;
            args.tables = &tables;
            // The row reports a removal only in the frame of the click, so the flag is kept from
            // then on. The call has to stand left of the ||: the other way round, a flag already
            // set would skip the call and the card would no longer be drawn.
            removed = db::foreign_key_row(frames.ctx, key, args) || removed;
        };
        frames.frames(2);
    }
};

}  // namespace

TEST(ForeignKeyCardView, a_target_points_at_the_first_column_of_its_primary_key) {
    struct Case {
        std::size_t table;
        std::vector<std::string> columns;
    };
    const std::vector<db::TableInfo> tables = key_targets();
    // The key position decides, not the column order, so pairs gives b. Without a key the first
    // column is taken, which is line, and a table without columns gives an empty list instead of
    // failing.
    for (const Case& c : {Case{0, {"b"}}, Case{1, {"line"}}, Case{2, {}}})
        EXPECT_EQ(db::first_key_column(tables[c.table]), c.columns) << tables[c.table].name;
}

TEST(ForeignKeyCardView, keep_as_it_is_is_offered_only_for_a_key_in_the_database) {
    db::EditForeignKey stored;
    stored.columns = {1};
    stored.ref_schema = "app";
    stored.ref_table = "logs";
    stored.ref_columns = {"line"};
    // The stored name marks the key as one that exists in the database. Only such a key can leave
    // its action alone, so the new key below is offered real actions and starts at "No action".
    stored.stored_name = "items_owner_fkey";
    stored.on_delete = db::OnDelete::unchanged;
    KeyCard old_key(stored);
    EXPECT_TRUE(old_key.frames.shows("Keep as it is"));
    EXPECT_TRUE(old_key.frames.shows("The action it has now stays."));
    KeyCard new_key(db::EditForeignKey{});
    EXPECT_FALSE(new_key.frames.shows("Keep as it is"));
    EXPECT_TRUE(new_key.frames.shows("No action"));
    EXPECT_TRUE(new_key.frames.shows("Deleting a referenced row fails (checked at the end of the statement)."));
}

TEST(ForeignKeyCardView, a_composite_key_shows_both_lists_and_can_only_be_dropped) {
    db::EditForeignKey composite;
    composite.columns = {1, 2};
    composite.ref_schema = "app";
    composite.ref_table = "pairs";
    composite.ref_columns = {"a", "b"};
    composite.stored_name = "k";
    KeyCard card(composite);
    EXPECT_TRUE(card.frames.shows("composite"));
    // The ids 1 and 2 are turned into the names owner and note, and each list keeps its own order,
    // so owner pairs with a and note with b.
    EXPECT_TRUE(card.frames.shows("(owner, note) → app.pairs (a, b)"));
    EXPECT_TRUE(card.frames.shows("A key over several columns is kept as it is; drop it to replace it."));
    ASSERT_TRUE(card.frames.click("\xEE\x86\x8E"));
    EXPECT_TRUE(card.removed);
}

// The wording for the other two values, unchanged and no_action, is checked through the drawn card
// above.
TEST(ForeignKeyCardView, each_on_delete_action_says_what_it_does) {
    EXPECT_EQ(db::on_delete_explanation(db::OnDelete::cascade), "Deleting a referenced row deletes the rows that point to it.");
    EXPECT_EQ(db::on_delete_explanation(db::OnDelete::set_null), "Deleting a referenced row sets the column to NULL here.");
    EXPECT_EQ(db::on_delete_explanation(db::OnDelete::restrict_), "Deleting a referenced row fails at once.");
}

namespace {

// The side of the painted square drawn just before the text (a spinner
// beside its label), or nothing.
std::optional<float> spinner_before(const quorl::Ctx& ctx, std::string_view text) {
    for (std::size_t i = 0; i < ctx.nodes.size(); ++i) {
        const quorl::Node& n = ctx.nodes[i];
        if (!(n.flags & quorl::kTextNode) || std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) != text)
            continue;
        for (std::size_t j = 0; j < ctx.nodes.size(); ++j) {
            const quorl::Node& m = ctx.nodes[j];
            if (m.next_sibling == static_cast<std::int32_t>(i) && !(m.flags & quorl::kTextNode) &&
                m.paint_callback >= 0 && m.w == m.h)
                return m.w;
        }
    }
    return std::nullopt;
}

}  // namespace

TEST(TableEditorView, saving_and_running_turn_a_spinner_beside_their_label) {
    struct Case {
        std::string_view what;
        void (*prepare)(EditorScreen&);
        std::string_view label;
        float spinner;
    };
    const std::vector<Case> cases = {
        {"the designer saves",
         [](EditorScreen& s) {
             s.open(db::ChangeTableAction{"app", "items"});
             db::add_column(s.view.editor.edit);
             // The running state is set by hand, so no SQL is queued and no job has to be reported
             // for the label to appear.
             s.view.editor.apply_state = db::ApplyRunning{true, 4};
         },
         "Saving…", 14},
        {"the drop runs",
         [](EditorScreen& s) {
             s.open(db::DropTableAction{"app", "items"});
             s.view.drop->apply_state = db::ApplyRunning{true, 4};
         },
         "Running…", 16},
    };
    for (const Case& c : cases) {
        EditorScreen s;
        c.prepare(s);
        s.frames.frames(3);
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(s.frames.shows(c.label));
        // The helper returns an optional, so a missing spinner fails this comparison like a wrong
        // size does and is never dereferenced.
        EXPECT_EQ(spinner_before(s.frames.ctx, c.label), c.spinner);
    }
}

TEST(TableEditorView, the_name_row_counts_columns_and_keys_and_a_new_table_starts_in_its_name) {
    struct Count {
        std::size_t columns, keys;
        std::string_view text;
    };
    for (const Count c : {Count{0, 0, "0 columns · 0 foreign keys"}, Count{1, 1, "1 column · 1 foreign key"},
                          Count{2, 7, "2 columns · 7 foreign keys"}})
        EXPECT_EQ(db::designer_counts_text(c.columns, c.keys), c.text);

    struct Case {
        db::TableAction action;
        std::string_view count;
        std::string typed_name;  // what the name holds after typing "s"
    };
    // The new table's name is empty and has the focus, so typing s makes it "s". For the existing
    // table the same key must leave "items" untouched, not turn it into "itemss".
    for (const Case& c : {Case{db::NewTableAction{}, "1 column · 0 foreign keys", "s"},
                          Case{db::ChangeTableAction{"app", "items"}, "2 columns · 0 foreign keys", "items"}}) {
        EditorScreen s;
        s.open(c.action);
        SCOPED_TRACE(c.count);
        EXPECT_TRUE(s.frames.shows(c.count));
        quorl::text_typed(s.frames.ctx, "s", 0);
        s.frames.frames(2);
        EXPECT_EQ(s.view.editor.edit.name, c.typed_name) << "only a new table's designer opens in its name";
    }
}

TEST(TableEditorView, the_databases_own_message_waits_under_a_disclosure) {
    struct Case {
        std::string_view what;
        void (*prepare)(EditorScreen&);
    };
    const std::vector<Case> cases = {
        {"the designer",
         [](EditorScreen& s) {
             s.open(db::ChangeTableAction{"app", "items"});
             db::add_column(s.view.editor.edit);
             // The advice and the database's text are separate fields. The second one spans
             // several lines and ends with the SQLSTATE, and it is compared as one piece below.
             s.view.editor.apply_state = db::ApplyFailed{"It is in use.", "lock timeout\n\nSQLSTATE 55P03"};
         }},
        {"the drop",
         [](EditorScreen& s) {
             s.open(db::DropTableAction{"app", "items"});
             s.view.drop->apply_state = db::ApplyFailed{"It is in use.", "lock timeout\n\nSQLSTATE 55P03"};
         }},
    };
    for (const Case& c : cases) {
        EditorScreen s;
        c.prepare(s);
        s.frames.frames(3);
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(s.frames.shows("The database refused this"));
        // The advice is visible from the start, while the raw message is drawn only after its
        // disclosure has been opened.
        EXPECT_FALSE(s.frames.shows("lock timeout\n\nSQLSTATE 55P03")) << "closed at first";
        ASSERT_TRUE(s.click("The database's own message"));
        ASSERT_TRUE(s.frames.shows("lock timeout\n\nSQLSTATE 55P03"));
        for (const quorl::Node& n : s.frames.ctx.nodes) {
            const std::string_view text = std::string_view(s.frames.ctx.text_arena).substr(n.text_start, n.text_length);
            // The match by prefix picks the database's message and leaves the advice out, since
            // that one begins with other words and is not bound to the monospace face.
            if ((n.flags & quorl::kTextNode) && text.starts_with("lock")) {
                EXPECT_EQ(n.font, quorl::kFontMono) << "the database's words in the monospace face";
            }
        }
    }
}
