// The table editor's dialogs in headless frames: what they show in each
// state, and that each button they draw does what it says.
#include "space/db/tableeditview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/space/views/frames.h"

namespace {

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

struct EditorScreen {
    views::test::Frames frames;
    db::SchemaEditing view;
    db::SchemaSnapshot snapshot;
    bool connected = true;
    EditorScreen() {
        snapshot.tables = {items()};
        frames.ctx.window_height = 1400;  // the Review tab whole, without scrolling
        frames.view = [this] { db::table_editor_frame(frames.ctx, view, connected ? &snapshot : nullptr); };
    }
    void open(const db::TableAction& action) {
        db::open_table_action(view, action, snapshot);
        frames.frames(12);  // the sheet's opening spring settles
    }
    bool click(std::string_view text) {
        const bool clicked = frames.click(text);
        frames.frames(4);
        return clicked;
    }
    // Clicks the first of the texts the frame drew (the first row's).
    bool click_first(std::string_view text) {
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
    EXPECT_FALSE(s.frames.shows("Back"));
    ASSERT_TRUE(s.click("Review"));
    EXPECT_EQ(s.view.editor.tab, db::EditorTab::review);
    EXPECT_TRUE(s.frames.shows("Fix this first"));
    EXPECT_TRUE(s.frames.shows("Give it a name"));
    EXPECT_TRUE(s.frames.shows("It runs as one transaction, in this order."));
    EXPECT_FALSE(s.frames.shows("How to make the change")) << "no migration tool is known";
    ASSERT_TRUE(s.click("Back"));
    EXPECT_EQ(s.view.editor.tab, db::EditorTab::columns);
    ASSERT_TRUE(s.click("Foreign keys"));
    EXPECT_TRUE(s.frames.shows("No foreign keys"));
    ASSERT_TRUE(s.click("Add a foreign key"));
    EXPECT_EQ(s.view.editor.edit.foreign_keys.size(), 1u);
    EXPECT_TRUE(s.frames.shows("On delete"));
    ASSERT_TRUE(s.click("Remove this foreign key"));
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
    ASSERT_TRUE(s.click_first("Move up"));  // the first row's is off
    EXPECT_EQ(names(), (std::vector<std::string>{"id", "qty", "column_1"}));
    ASSERT_TRUE(s.click_first("Move down"));
    EXPECT_EQ(names(), (std::vector<std::string>{"qty", "id", "column_1"}));
    ASSERT_TRUE(s.click_first("Remove this column"));
    EXPECT_EQ(names(), (std::vector<std::string>{"id", "column_1"}));
    ASSERT_TRUE(s.click_first("Nullable"));
    EXPECT_TRUE(s.view.editor.edit.columns[0].nullable);
    ASSERT_TRUE(s.click_first("Primary key"));
    EXPECT_FALSE(s.view.editor.edit.columns[0].primary_key);
    ASSERT_TRUE(s.click_first("0"));  // the first row's default suggestion
    EXPECT_EQ(s.view.editor.edit.columns[0].default_value, "0");
    ASSERT_TRUE(s.click("Cancel"));
    EXPECT_EQ(s.view.editor.mode, db::EditorMode::closed);
    EXPECT_FALSE(s.frames.shows("Change items"));
}

TEST(TableEditorView, a_lossy_change_is_confirmed_then_runs_and_its_refusal_is_shown) {
    EditorScreen s;
    s.open(db::ChangeTableAction{"app", "items"});
    s.view.editor.edit.columns[1].type = "bigint";
    s.frames.frames(2);
    ASSERT_TRUE(s.click("Apply changes"));
    ASSERT_TRUE(std::holds_alternative<db::ApplyNeedsConfirmation>(s.view.editor.apply_state));
    s.frames.frames(12);
    EXPECT_TRUE(s.frames.shows("Apply changes that can lose data?"));
    EXPECT_TRUE(s.frames.shows("A column's type changes. Values that cannot convert make it fail."));
    ASSERT_TRUE(s.click("Show SQL"));
    EXPECT_TRUE(s.view.editor.show_sql);
    ASSERT_TRUE(s.click("Apply"));
    const std::string sql =
        "ALTER TABLE \"app\".\"items\" ALTER COLUMN \"qty\" TYPE bigint USING \"qty\"::bigint;";
    ASSERT_EQ(s.view.editor.apply_state, db::ApplyState{db::ApplyQueued{sql}});
    EXPECT_EQ(db::take_queued_sql(s.view), sql);
    db::set_running_job(s.view, 4);
    s.frames.frames(4);
    EXPECT_TRUE(s.frames.shows("Saving…"));
    ASSERT_TRUE(s.click("Cancel"));
    EXPECT_EQ(s.view.editor.mode, db::EditorMode::full) << "Cancel is off while it runs";

    db::apply_result(s.view, 4, db::SchemaJobFailure{"column \"qty\" cannot be cast", "42804", false});
    s.frames.frames(4);
    EXPECT_TRUE(s.frames.shows("The database refused this"));
    EXPECT_TRUE(s.frames.shows(
        "A value in the table does not fit the new type. Fix or empty those values first, or pick a type they fit."));
    ASSERT_TRUE(s.click("Back"));
    EXPECT_EQ(s.view.editor.apply_state, db::ApplyState{db::ApplyIdle{}});
    EXPECT_EQ(s.view.editor.edit.columns[1].type, "bigint") << "the edit is kept";
}

TEST(TableEditorView, with_a_migration_tool_the_change_goes_to_an_agent) {
    EditorScreen s;
    s.view.migration_tool = "Prisma";
    s.open(db::AddColumnAction{"app", "items"});
    EXPECT_TRUE(s.frames.shows("Add a column to items"));
    EXPECT_FALSE(s.frames.shows("Review")) << "the single column form has no tabs";
    ASSERT_TRUE(s.click("Hand to an agent"));
    ASSERT_TRUE(s.view.migration_task);
    EXPECT_NE(s.view.migration_task->find("Write a database migration with Prisma that changes the table "
                                          "\"app\".\"items\"."),
              std::string::npos);
    EXPECT_NE(s.view.migration_task->find("ADD COLUMN \"column_1\" text"), std::string::npos);
    EXPECT_EQ(s.view.notice, "Migration task added to the backlog");
    EXPECT_EQ(s.view.editor.mode, db::EditorMode::closed);
    EXPECT_EQ(db::take_queued_sql(s.view), std::nullopt);

}

TEST(TableEditorView, the_review_tab_offers_both_ways_when_a_tool_is_known) {
    EditorScreen s;
    s.view.migration_tool = "Prisma";
    s.open(db::ChangeTableAction{"app", "items"});
    db::add_column(s.view.editor.edit);
    s.frames.frames(2);  // the dialog grows by the new row
    ASSERT_TRUE(s.click("Review"));
    EXPECT_TRUE(s.frames.shows("How to make the change"));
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
                             "About 1,234 rows are in it. There is no undo.", "Also drop what depends on it",
                             "Show SQL", "Drop table", "Cancel"})
        EXPECT_TRUE(s.frames.shows(text)) << text;
    ASSERT_TRUE(s.click("Drop table"));
    EXPECT_EQ(s.view.drop->apply_state, db::ApplyState{db::ApplyIdle{}}) << "the name is not typed yet";
    ASSERT_TRUE(s.click("Also drop what depends on it"));
    EXPECT_TRUE(s.view.drop->cascade);
    ASSERT_TRUE(s.click("Show SQL"));
    EXPECT_TRUE(s.view.drop->show_sql);
    s.view.drop->typed = "items";
    s.frames.frames(2);
    ASSERT_TRUE(s.click("Drop table"));
    ASSERT_EQ(s.view.drop->apply_state, db::ApplyState{db::ApplyQueued{"DROP TABLE \"app\".\"items\" CASCADE;"}});
    db::take_queued_sql(s.view);
    db::set_running_job(s.view, 9);
    s.frames.frames(12);
    EXPECT_TRUE(s.frames.shows("Running…"));
    EXPECT_EQ(db::apply_result(s.view, 9, db::SchemaJobSuccess{}).clear_selection, true);
    s.frames.frames(4);
    EXPECT_FALSE(s.view.drop);
    EXPECT_EQ(s.view.notice, "Dropped table items");

    s.open(db::DropTableAction{"app", "items"});
    ASSERT_TRUE(s.click("Cancel"));
    EXPECT_FALSE(s.view.drop);
}

TEST(TableEditorView, without_a_schema_the_editor_closes_unless_busy) {
    EditorScreen s;
    s.open(db::ChangeTableAction{"app", "items"});
    s.view.editor.apply_state = db::ApplyRunning{true, 1};
    s.connected = false;
    s.frames.frames(2);
    EXPECT_EQ(s.view.editor.mode, db::EditorMode::full);
    s.view.editor.apply_state = db::ApplyIdle{};
    s.frames.frames(2);
    EXPECT_EQ(s.view.editor.mode, db::EditorMode::closed);
}

TEST(TableEditorView, the_remaining_buttons_each_do_what_they_say) {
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
             s.view.editor.edit.columns.clear();
             s.frames.frames(2);
         },
         "Add a column", [](const EditorScreen& s) { return s.view.editor.edit.columns.size() == 1; }},
        {"a second foreign key",
         [](EditorScreen& s) {
             s.open(db::ChangeTableAction{"app", "items"});
             db::add_foreign_key(s.view.editor.edit);
             s.frames.frames(2);
             s.click("Foreign keys");
         },
         "Add foreign key", [](const EditorScreen& s) { return s.view.editor.edit.foreign_keys.size() == 2; }},
        {"the drop goes to an agent",
         [](EditorScreen& s) {
             s.view.migration_tool = "Flyway";
             s.open(db::DropTableAction{"app", "items"});
         },
         "Hand to an agent",
         [](const EditorScreen& s) {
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
             return s.view.editor.apply_state == db::ApplyState{db::ApplyIdle{}} &&
                    s.view.editor.mode == db::EditorMode::full;
         }},
        {"a failed drop goes back",
         [](EditorScreen& s) {
             s.open(db::DropTableAction{"app", "items"});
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
