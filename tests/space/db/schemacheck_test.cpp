/*
 * Holds the table editor's rules to their exact wording: which names, columns and foreign keys are
 * refused, which problem is told first, what a change is warned about and how a database error is
 * put into words. The helpers build a TableEdit, for a new table or a stored one, a case alters
 * it, and check_edit or edit_warnings judges the result, with no page or database involved.
 * Whether the edit carries a stored table decides much of the outcome, since a new table has no
 * rows to lose and no columns to convert. Sentences are compared whole, so a reworded message has
 * to be changed here as well.
 */
#include "space/db/schemacheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using db::EditColumn;
using db::EditForeignKey;
using db::TableEdit;
using Problem = std::optional<std::string>;

// The columns are all plain integers, which is enough for checks that look tables and columns up
// by name. A test that needs a key or a required column sets it on the result.
db::TableInfo table(std::string schema, std::string name, std::vector<std::string> columns) {
    db::TableInfo info;
    info.schema = std::move(schema);
    info.name = std::move(name);
    for (auto& column : columns) {
        db::ColumnInfo c;
        c.name = std::move(column);
        c.type = "integer";
        info.columns.push_back(c);
    }
    return info;
}

// Leaves stored empty, which is what makes this a new table. Its one column is a valid identity
// key, so the edit has no problems or warnings until a case adds one.
TableEdit new_edit(std::string name) {
    TableEdit edit;
    edit.schema = "public";
    edit.name = std::move(name);
    // The first field is the column's position in the stored table, empty for a new column. After
    // the name, type and default come the column's id within the edit, whether it may be NULL and
    // whether it is in the key. next_id must stay above the ids in use.
    edit.columns = {{{}, "id", "bigint identity", "", 1, false, true}};
    edit.next_id = 2;
    return edit;
}

// The stored "public"."items" (id key integer, qty integer nullable) as the editor opens it.
TableEdit stored_edit() {
    // The edit's columns repeat the stored ones exactly, key and nullability included. Any
    // difference would count as a change and bring warnings into tests that did not ask for them.
    // Positions in the stored table start at 0, while the edit's ids start at 1.
    db::TableInfo items = table("public", "items", {"id", "qty"});
    items.columns[0].key_position = 1;
    items.columns[0].nullable = false;
    TableEdit edit;
    edit.schema = "public";
    edit.name = "items";
    edit.stored = items;
    edit.columns = {{0, "id", "integer", "", 1, false, true}, {1, "qty", "integer", "", 2, true, false}};
    edit.next_id = 3;
    return edit;
}

}  // namespace

// The limit of 63 is in bytes, as in PostgreSQL: 32 letters of two bytes make 64 and are refused,
// and one letter less makes 62 and passes. A bad first character is told before the rest, so " id"
// gets the sentence about the start. Letters outside ASCII are allowed, and a dollar sign may
// stand inside a name but not begin it.
TEST(SchemaNames, check_name_tells_the_first_rule_broken) {
    struct Case {
        std::string name;
        Problem problem;
    };
    const std::string two_byte_letters = [] {
        std::string s;
        for (int i = 0; i < 32; ++i) s += "ж";
        return s;
    }();
    for (const Case& c : std::vector<Case>{
             {"", "Give it a name"},
             {std::string(63, 'a'), std::nullopt},
             {std::string(64, 'a'), "At most 63 characters"},
             {two_byte_letters, "At most 63 characters"},
             {two_byte_letters.substr(2), std::nullopt},
             {"_id", std::nullopt},
             {"ünits", std::nullopt},
             {"a$b", std::nullopt},
             {"v2", std::nullopt},
             {"1st", "Start with a letter or an underscore"},
             {"$a", "Start with a letter or an underscore"},
             {" id", "Start with a letter or an underscore"},
             {"a-b", "Use letters, digits and underscores only"},
             {"a b", "Use letters, digits and underscores only"},
             {"a\"b", "Use letters, digits and underscores only"},
         })
        EXPECT_EQ(db::check_name(c.name), c.problem) << c.name;
}

// A name is taken only by a table in the same schema and in the same case, since PostgreSQL keeps
// the case of quoted names: "Orders" may stand beside "orders".
TEST(SchemaChecks, table_name_problems) {
    const std::vector<db::TableInfo> tables = {table("public", "orders", {"id"}), table("app", "items", {"id"})};
    struct Case {
        std::string what;
        TableEdit edit;
        Problem problem;
    };
    TableEdit renamed = stored_edit();
    renamed.name = "orders";
    TableEdit kept = stored_edit();
    for (const Case& c : std::vector<Case>{
             {"empty", new_edit(""), "Give it a name"},
             {"taken", new_edit("orders"), "A table with this name already exists"},
             {"taken in another schema", new_edit("items"), std::nullopt},
             {"case differs", new_edit("Orders"), std::nullopt},
             {"renamed onto another", renamed, "A table with this name already exists"},
             {"keeps its own name", kept, std::nullopt},
         }) {
        std::vector<db::TableInfo> snapshot = tables;
        // A stored table is in the snapshot under its own name, as it would be when read from the
        // database. The check must leave it out, or no table could be saved without renaming it.
        if (c.edit.stored) snapshot.push_back(*c.edit.stored);
        EXPECT_EQ(db::check_edit(c.edit, snapshot).name_problem, c.problem) << c.what;
    }
}

// There is one slot for each column, in the edit's order, and an empty one means no problem. Both
// columns of a repeated name are marked. Serial and identity are refused only for a column that
// has a stored position, so the same type on a new column passes.
TEST(SchemaChecks, column_problems) {
    struct Case {
        std::string what;
        void (*change)(TableEdit&);
        std::vector<Problem> problems;
    };
    const std::vector<Case> cases = {
        {"as loaded", [](TableEdit&) {}, {std::nullopt, std::nullopt}},
        {"used twice", [](TableEdit& e) { e.columns[1].name = "id"; }, {"Used twice", "Used twice"}},
        {"case differs", [](TableEdit& e) { e.columns[1].name = "ID"; }, {std::nullopt, std::nullopt}},
        {"no type", [](TableEdit& e) { e.columns[1].type = "  "; }, {std::nullopt, "Pick a type"}},
        {"a default of two statements",
         [](TableEdit& e) { e.columns[1].default_value = "now();"; },
         {std::nullopt, "The default is one expression: no ;"}},
        {"bad name first",
         [](TableEdit& e) {
             // This column breaks two rules and has one slot, so the name's problem is told and
             // the missing type waits its turn.
             e.columns[1].name = "1x";
             e.columns[1].type = "";
         },
         {std::nullopt, "Start with a letter or an underscore"}},
        {"an existing column becomes serial",
         [](TableEdit& e) { e.columns[1].type = "serial"; },
         {std::nullopt, "An existing column can't become serial or identity: add a new one"}},
        {"an existing column becomes identity",
         [](TableEdit& e) { e.columns[1].type = "bigint identity"; },
         {std::nullopt, "An existing column can't become serial or identity: add a new one"}},
        {"a new serial column",
         [](TableEdit& e) { e.columns.push_back({{}, "n", "serial", "", 3, false, false}); },
         {std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh edit, so one case's change does not carry over into the
        // next.
        TableEdit edit = stored_edit();
        c.change(edit);
        EXPECT_EQ(db::check_edit(edit, {*edit.stored}).column_problems, c.problems) << c.what;
    }
}

// A key lists ids of the edit's own columns, then the schema, table and column names it points to.
// Both lists must be filled and of the same length, which one column pointing to two breaks.
// Target names are matched by case, so "ID" does not find "id".
TEST(SchemaChecks, foreign_key_problems) {
    const std::vector<db::TableInfo> tables = {table("public", "customers", {"id", "code"}),
                                               table("public", "empty", {})};
    struct Case {
        std::string what;
        EditForeignKey key;
        Problem problem;
    };
    for (const Case& c : std::vector<Case>{
             {"complete", {{1}, "public", "customers", {"id"}, {}, 5}, std::nullopt},
             {"no column", {{}, "public", "customers", {"id"}, {}, 5}, "Pick the column and the column it points to"},
             {"no table", {{1}, "public", "", {}, {}, 5}, "Pick the column and the column it points to"},
             {"one to two", {{1}, "public", "customers", {"id", "code"}, {}, 5},
              "Pick the column and the column it points to"},
             {"missing column", {{1}, "public", "customers", {"ID"}, {}, 5}, "The table it points to has no such column"},
             {"table without columns", {{1}, "public", "empty", {"id"}, {}, 5},
              "The table it points to has no such column"},
             {"unknown table", {{1}, "public", "ghosts", {"id"}, {}, 5}, "The table it points to has no such column"},
             {"itself, new", {{1}, "public", "tree", {"id"}, {}, 5}, std::nullopt},
         }) {
        // The new table is itself called tree and is not among the tables given. The last case
        // passes only because a key to the table's own name is checked against the edit's columns.
        TableEdit edit = new_edit("tree");
        edit.foreign_keys = {c.key};
        const auto problems = db::check_edit(edit, tables);
        ASSERT_EQ(problems.foreign_key_problems.size(), 1u);
        EXPECT_EQ(problems.foreign_key_problems[0], c.problem) << c.what;
    }
}

// The problems are added from the last told to the first, so each new one must take over from the
// one before. The empty slot ahead of "col" must be skipped and not taken for the answer.
TEST(SchemaChecks, first_problem_goes_name_table_columns_keys) {
    db::EditProblems problems;
    problems.column_problems = {std::nullopt, "col"};
    problems.foreign_key_problems = {"key"};
    EXPECT_EQ(db::first_problem(problems), "col");
    problems.table_problem = "table";
    EXPECT_EQ(db::first_problem(problems), "table");
    problems.name_problem = "name";
    EXPECT_EQ(db::first_problem(problems), "name");
    EXPECT_EQ(db::first_problem(db::EditProblems{{std::nullopt}, {std::nullopt}, {}, {}}), std::nullopt);

    // A table without columns has no column slot to hold a problem, so it is told for the table as
    // a whole.
    TableEdit empty = new_edit("t");
    empty.columns.clear();
    EXPECT_EQ(db::first_problem(db::check_edit(empty, {})), "Add at least one column");
}

TEST(SchemaWarnings, tell_what_the_change_does_to_the_data) {
    TableEdit only_nullable = new_edit("t");
    only_nullable.columns = {{{}, "a", "text", "", 1, true, false}};
    EXPECT_EQ(db::edit_warnings(only_nullable),
              std::vector<std::string>{"No primary key: the rows of this table can't be edited in tessaloo."});
    // A new table warns of nothing else, a required column without a default included.
    TableEdit fresh = new_edit("t");
    // A new table has no rows that could lack a value, so the required column is fine here, while
    // the same kind of column added to a stored table is warned about below.
    fresh.columns.push_back({{}, "b", "integer", "", 2, false, false});
    EXPECT_EQ(db::edit_warnings(fresh), std::vector<std::string>{});

    // Five columns give three warnings, in column order. The qty column gives two, for its type
    // and for becoming required, and sku gives one. The id gives none because int4 is another name
    // for integer, "at" has a default to fill old rows with, and a serial column fills itself.
    TableEdit edit = stored_edit();
    edit.columns[1].type = "numeric(10,2)";
    edit.columns[1].nullable = false;
    edit.columns[0].type = "int4";  // the same type, spelt otherwise
    edit.columns.push_back({{}, "sku", "text", "", 3, false, false});
    edit.columns.push_back({{}, "at", "timestamptz", "now()", 4, false, false});
    edit.columns.push_back({{}, "n", "serial", "", 5, false, false});
    EXPECT_EQ(db::edit_warnings(edit),
              (std::vector<std::string>{
                  "Changing \"qty\" from integer to numeric(10,2) rewrites the table and fails if a value does not convert.",
                  "\"qty\" becomes required: it fails if a row has NULL there.",
                  "\"sku\" is required and has no default: adding it fails if the table has rows.",
              }));
    edit = stored_edit();
    // Nothing marks a dropped column: it is missing from the edit while the stored table still has
    // it, and that difference is the drop.
    edit.columns.erase(edit.columns.begin() + 1);
    EXPECT_EQ(db::edit_warnings(edit), std::vector<std::string>{"Dropping \"qty\" deletes its data for good."});
}

// A known SQLSTATE gives its sentence whatever the message says, even when it is empty. Codes must
// match whole and in case, so "42p07" and "42P0" count as unknown and fall back to the message's
// first line, as a missing code does.
TEST(SchemaErrors, sqlstates_give_their_sentence_else_the_first_line) {
    struct Case {
        std::optional<std::string> code;
        std::string message, sentence;
    };
    // The first line ends at a carriage return and line feed, and both are cut off. A carriage
    // return with no line feed after it is kept, as "one line\r" shows.
    const std::string multi = "relation \"x\" already exists\r\nDETAIL: more\nHINT: even more";
    for (const Case& c : std::vector<Case>{
             {"42P07", multi, "Something with that name already exists in this schema. Pick another name."},
             {"42710", "", "Something with that name already exists in this schema. Pick another name."},
             {"42701", "", "Two columns have the same name."},
             {"42703", "", "A column named here does not exist (it may have been renamed or dropped already)."},
             {"42P01", "", "The table is not there (it may have been renamed or dropped already)."},
             {"42P16", "", "The table definition is not valid. A table has one primary key; check the columns ticked as the key."},
             {"42830", "", "A foreign key must point to columns that are the primary key or unique in the other table."},
             {"22P02", "", "A value in the table does not fit the new type. Fix or empty those values first, or pick a type they fit."},
             {"22001", "", "A value in the table does not fit the new type. Fix or empty those values first, or pick a type they fit."},
             {"23502", "", "Some rows have NULL in a column that is now required. Fill them in first, or give the column a default."},
             {"23503", "", "Some rows point to rows that do not exist, so the foreign key can't be made. Fix those rows first."},
             {"23505", multi, "Some rows have the same value in a column that must be unique (the primary key). Remove the duplicates first."},
             {"2BP01", "", "Other tables, views or keys depend on this. Tick \"Also drop what depends on it\", or remove them first."},
             {"55P03", "", "The table is in use by another connection. Try again in a moment."},
             {"42501", "", "The database user is not allowed to change this."},
             {"42601", "", "The SQL has a syntax error. Check the default values: they are written as SQL."},
             {"42p07", multi, "relation \"x\" already exists"},
             {"99999", multi, "relation \"x\" already exists"},
             {"42P0", multi, "relation \"x\" already exists"},
             {std::nullopt, multi, "relation \"x\" already exists"},
             {std::nullopt, "one line\r", "one line\r"},
             {std::nullopt, "", ""},
         })
        EXPECT_EQ(db::explain_database_error(c.code, c.message), c.sentence) << c.code.value_or("none");
}
