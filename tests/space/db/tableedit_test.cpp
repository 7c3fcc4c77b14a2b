/*
 * Checks the table-editing model without drawing anything: which dialog an action opens, how an
 * edit is built from a stored table or from nothing, and how its columns and foreign keys change.
 * Two helpers build the tables and the schema snapshot, and each test passes them to the db
 * functions and compares the state that comes out. Within an edit, columns and foreign keys draw
 * their ids from one counter and a key refers to its columns by id, so the order of the calls
 * decides the ids a test expects.
 */
#include "space/db/tableedit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The foreign key names a column, gone, that the table lacks, so loading this table as an edit has
// to leave a name out. A test that needs a consistent key overwrites both column lists.
db::TableInfo table_in(std::string schema, std::string name, std::uint8_t kind = db::table_kind_ordinary) {
    db::TableInfo table;
    table.schema = std::move(schema);
    table.name = std::move(name);
    table.kind = kind;
    db::ColumnInfo id;
    id.name = "id";
    id.type = "integer";
    id.nullable = false;
    id.key_position = 1;
    db::ColumnInfo owner;
    owner.name = "owner_id";
    owner.type = "integer";
    owner.default_value = "0";
    table.columns = {id, owner};
    table.foreign_keys = {{"t_owner_fkey", {"owner_id", "gone"}, "app", "users", {"id", "x"}}};
    table.row_estimate = 12;
    return table;
}

// Both enum types are called mood and differ only in schema, so a count of 2 after opening means
// that equal names are not merged.
db::SchemaSnapshot snapshot_of(std::vector<db::TableInfo> tables) {
    db::SchemaSnapshot snapshot;
    snapshot.tables = std::move(tables);
    snapshot.enum_types = {{"public", "mood", {"ok"}}, {"app", "mood", {"ok"}}};
    return snapshot;
}

}  // namespace

TEST(TableEditorOpen, a_new_table_starts_in_public_else_the_first_schema) {
    struct Case {
        std::vector<db::TableInfo> tables;
        std::string schema;
    };
    // public wins over app although app stands first. In the second case app is expected although
    // billing stands first, so the choice does not follow snapshot order. An empty snapshot still
    // gives public.
    for (const Case& c : std::vector<Case>{{{table_in("app", "a"), table_in("public", "b")}, "public"},
                                           {{table_in("billing", "a"), table_in("app", "b")}, "app"},
                                           {{}, "public"}}) {
        db::SchemaEditing view;
        db::open_table_action(view, db::NewTableAction{}, snapshot_of(c.tables));
        EXPECT_EQ(view.editor.mode, db::EditorMode::full);
        EXPECT_EQ(view.editor.edit.schema, c.schema);
        EXPECT_EQ(view.editor.edit.enum_types.size(), 2u);
        EXPECT_FALSE(view.editor.edit.stored);
    }
}

TEST(TableEditorOpen, each_action_opens_its_dialog_with_a_fresh_state) {
    const auto snapshot = snapshot_of({table_in("app", "t")});
    db::SchemaEditing view;
    // Leftovers from earlier use. The mode is still closed, so the open is accepted, and it has to
    // reset all three.
    view.editor.tab = db::EditorTab::review;
    view.editor.how = db::ApplyHow::directly;
    view.editor.apply_state = db::ApplyFailed{"x", "y"};
    db::open_table_action(view, db::ChangeTableAction{"app", "t"}, snapshot);
    EXPECT_EQ(view.editor.mode, db::EditorMode::full);
    EXPECT_EQ(view.editor.tab, db::EditorTab::columns);
    EXPECT_EQ(view.editor.how, db::ApplyHow::agent);
    EXPECT_EQ(view.editor.apply_state, db::ApplyState{db::ApplyIdle{}});
    EXPECT_EQ(view.editor.edit.stored, snapshot.tables[0]);

    // An open dialog refuses further actions, so the view is emptied before the next one.
    view = {};
    db::open_table_action(view, db::AddColumnAction{"app", "t"}, snapshot);
    EXPECT_EQ(view.editor.mode, db::EditorMode::add_column);
    // The focus is an index, not an id: the table has two columns, so the added one sits at index
    // 2.
    EXPECT_EQ(view.editor.focus_column, 2u);
    EXPECT_EQ(view.editor.edit.columns[2].name, "column_1");

    view = {};
    db::open_table_action(view, db::DropTableAction{"app", "t"}, snapshot);
    ASSERT_TRUE(view.drop);
    EXPECT_EQ(view.editor.mode, db::EditorMode::closed);
    EXPECT_EQ(view.drop->name, "t");
    EXPECT_EQ(view.drop->row_estimate, 12);
    EXPECT_EQ(view.drop->typed, "");
    EXPECT_FALSE(view.drop->cascade);
    EXPECT_EQ(view.drop->apply_state, db::ApplyState{db::ApplyIdle{}});
}

TEST(TableEditorOpen, refuses_views_missing_tables_an_open_dialog_and_prod) {
    const auto snapshot = snapshot_of({table_in("app", "t"), table_in("app", "v", db::table_kind_view),
                                       table_in("app", "m", db::table_kind_materialized_view),
                                       table_in("app", "p", db::table_kind_partitioned)});
    // Names match exactly, schema included: app.T and public.t both miss app.t. A partitioned
    // table is refused for dropping, although a foreign key may point at one.
    for (const db::TableAction& action : std::vector<db::TableAction>{
             db::ChangeTableAction{"app", "v"}, db::ChangeTableAction{"app", "m"}, db::DropTableAction{"app", "p"},
             db::AddColumnAction{"app", "v"}, db::ChangeTableAction{"app", "T"}, db::ChangeTableAction{"public", "t"}}) {
        db::SchemaEditing view;
        db::open_table_action(view, action, snapshot);
        EXPECT_EQ(view.editor.mode, db::EditorMode::closed) << action.index();
        EXPECT_FALSE(view.drop) << action.index();
    }
    // A new table needs nothing from the snapshot, so the flag alone causes this refusal.
    db::SchemaEditing prod;
    prod.staging_or_prod = true;
    db::open_table_action(prod, db::NewTableAction{}, snapshot);
    EXPECT_EQ(prod.editor.mode, db::EditorMode::closed);

    db::SchemaEditing open;
    db::open_table_action(open, db::NewTableAction{}, snapshot);
    // A copy, so that a later action replacing the edit would show up as a difference.
    const db::TableEdit first = open.editor.edit;
    db::open_table_action(open, db::ChangeTableAction{"app", "t"}, snapshot);
    db::open_table_action(open, db::DropTableAction{"app", "t"}, snapshot);
    EXPECT_EQ(open.editor.edit, first);
    EXPECT_FALSE(open.drop);

    db::SchemaEditing dropping;
    db::open_table_action(dropping, db::DropTableAction{"app", "t"}, snapshot);
    db::open_table_action(dropping, db::NewTableAction{}, snapshot);
    EXPECT_EQ(dropping.editor.mode, db::EditorMode::closed);
}

TEST(TableEdits, from_a_table_and_from_nothing) {
    const db::TableEdit edit = db::edit_from_table(table_in("app", "t"), {});
    ASSERT_EQ(edit.columns.size(), 2u);
    // The first field is the column's position in the stored table, which is empty for a new
    // column; the fifth is its id within the edit.
    EXPECT_EQ(edit.columns[0], (db::EditColumn{0, "id", "integer", "", 1, false, true}));
    EXPECT_EQ(edit.columns[1], (db::EditColumn{1, "owner_id", "integer", "0", 2, true, false}));
    ASSERT_EQ(edit.foreign_keys.size(), 1u);
    // A column name that matches no column is left out.
    EXPECT_EQ(edit.foreign_keys[0].columns, std::vector<std::uint32_t>{2});
    EXPECT_EQ(edit.foreign_keys[0].stored_name, "t_owner_fkey");
    EXPECT_EQ(edit.foreign_keys[0].on_delete, db::OnDelete::unchanged);
    // The two columns took ids 1 and 2, so the key gets 3 and the counter stands at 4.
    EXPECT_EQ(edit.foreign_keys[0].id, 3u);
    EXPECT_EQ(edit.next_id, 4u);
    // Loaded unchanged, the edit writes nothing.
    db::TableInfo plain = table_in("app", "t");
    // Both lists are cut to one matching entry, so that loading has nothing to leave out and the
    // edit equals what is stored.
    plain.foreign_keys[0].columns = {"owner_id"};
    plain.foreign_keys[0].ref_columns = {"id"};
    EXPECT_EQ(db::alter_table_sql(db::edit_from_table(plain, {})), std::vector<std::string>{});

    const db::TableEdit fresh = db::new_table_edit("app", {});
    EXPECT_EQ(fresh.name, "");
    EXPECT_EQ(fresh.columns, (std::vector<db::EditColumn>{{std::nullopt, "id", "bigint identity", "", 1, false, true}}));
    EXPECT_EQ(fresh.next_id, 2u);
}

TEST(TableEdits, new_columns_take_the_first_free_name) {
    db::TableEdit edit = db::new_table_edit("public", {});
    // The return value is the new column's index, 1, and not its id, which is 2.
    EXPECT_EQ(db::add_column(edit), 1u);
    db::add_column(edit);
    db::add_column(edit);
    EXPECT_EQ(edit.columns[3].name, "column_3");
    EXPECT_EQ(edit.columns[3], (db::EditColumn{std::nullopt, "column_3", "text", "", 4, true, false}));

    edit = db::new_table_edit("public", {});
    // With column_2 taken, the first new column gets column_1 and the second skips to column_3.
    edit.columns[0].name = "column_2";
    db::add_column(edit);
    db::add_column(edit);
    EXPECT_EQ(edit.columns[1].name, "column_1");
    EXPECT_EQ(edit.columns[2].name, "column_3");
}

TEST(TableEdits, removing_a_column_removes_its_foreign_keys) {
    db::TableEdit edit = db::new_table_edit("public", {});
    db::add_column(edit);  // id 2
    db::add_column(edit);  // id 3
    db::add_foreign_key(edit);
    edit.foreign_keys[0].columns = {2};
    db::add_foreign_key(edit);
    // Column 1 is only the second member of this key, yet removing it below drops the whole key
    // instead of shortening it.
    edit.foreign_keys[1].columns = {3, 1};
    db::add_foreign_key(edit);
    EXPECT_EQ(edit.foreign_keys[2].id, 6u);
    EXPECT_EQ(edit.foreign_keys[2].on_delete, db::OnDelete::no_action);
    db::remove_column(edit, 0);
    ASSERT_EQ(edit.foreign_keys.size(), 2u);
    EXPECT_EQ(edit.foreign_keys[0].columns, std::vector<std::uint32_t>{2});
    // An index past the end changes nothing, here and for foreign keys below.
    db::remove_column(edit, 9);
    EXPECT_EQ(edit.columns.size(), 2u);
    db::remove_foreign_key(edit, 0);
    db::remove_foreign_key(edit, 5);
    ASSERT_EQ(edit.foreign_keys.size(), 1u);
    // The survivor keeps id 6: removals do not renumber.
    EXPECT_EQ(edit.foreign_keys[0].id, 6u);
}

TEST(TableEdits, moving_swaps_with_the_neighbour_inside_the_list) {
    db::TableEdit edit = db::new_table_edit("public", {});
    db::add_column(edit);
    db::add_column(edit);
    const auto names = [&] {
        std::vector<std::string> out;
        for (const auto& c : edit.columns) out.push_back(c.name);
        return out;
    };
    // True moves towards the front. The first column cannot go further up, the last cannot go
    // down, and index 7 is outside the list, so the order stays.
    db::move_column(edit, 0, true);
    db::move_column(edit, 2, false);
    db::move_column(edit, 7, true);
    EXPECT_EQ(names(), (std::vector<std::string>{"id", "column_1", "column_2"}));
    db::move_column(edit, 0, false);
    EXPECT_EQ(names(), (std::vector<std::string>{"column_1", "id", "column_2"}));
    db::move_column(edit, 2, true);
    EXPECT_EQ(names(), (std::vector<std::string>{"column_1", "column_2", "id"}));
}

TEST(TableEdits, type_choices_end_with_the_enum_types) {
    db::TableEdit edit = db::new_table_edit("public", {{"public", "mood", {}}, {"app", "mood", {}}});
    const auto types = db::type_choices(edit);
    // Indices 0 to 24 are the fixed choices, and the two enum types bring the count to 27. An enum
    // in public is written bare, one elsewhere with its schema in front.
    ASSERT_EQ(types.size(), 27u);
    EXPECT_EQ(types[0], "text");
    EXPECT_EQ(types[6], "numeric(12,2)");
    EXPECT_EQ(types[24], "smallint identity");
    EXPECT_EQ(types[25], "mood");
    EXPECT_EQ(types[26], "app.mood");
}

TEST(TableEdits, foreign_keys_point_at_tables_not_views) {
    const std::vector<db::TableInfo> tables = {table_in("app", "t"), table_in("app", "v", db::table_kind_view),
                                               table_in("app", "p", db::table_kind_partitioned)};
    std::vector<std::string> names;
    for (const db::TableInfo* table : db::foreign_key_targets(tables)) names.push_back(table->schema + "." + table->name);
    EXPECT_EQ(names, (std::vector<std::string>{"app.t", "app.p"}));
}
