#include "space/db/ddl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using db::EditColumn;
using db::EditForeignKey;
using db::OnDelete;
using db::TableEdit;
using Lines = std::vector<std::string>;

db::ColumnInfo stored_column(std::string name, std::string type, bool nullable = true,
                             std::optional<std::uint32_t> key = std::nullopt,
                             std::optional<std::string> default_value = std::nullopt) {
    db::ColumnInfo column;
    column.name = std::move(name);
    column.type = std::move(type);
    column.nullable = nullable;
    column.key_position = key;
    column.default_value = std::move(default_value);
    return column;
}

// The stored table "shop"."orders": id (key), customer_id, note, and a key
// from customer_id to "shop"."customers"(id).
db::TableInfo orders_table() {
    db::TableInfo table;
    table.schema = "shop";
    table.name = "orders";
    table.columns = {stored_column("id", "bigint", false, 1), stored_column("customer_id", "integer", false),
                     stored_column("note", "text", true, std::nullopt, "''::text")};
    table.foreign_keys = {{"orders_customer_id_fkey", {"customer_id"}, "shop", "customers", {"id"}}};
    table.primary_key_name = "orders_pkey";
    return table;
}

// The edit of a stored table as the editor makes it: every column and key as
// the database has it.
TableEdit edit_of(const db::TableInfo& table) {
    TableEdit edit;
    edit.schema = table.schema;
    edit.name = table.name;
    edit.stored = table;
    std::uint32_t id = 1;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const auto& column = table.columns[i];
        edit.columns.push_back({i, column.name, column.type, column.default_value.value_or(""), id++, column.nullable,
                                column.key_position.has_value()});
    }
    for (const auto& key : table.foreign_keys) {
        EditForeignKey edit_key;
        for (const auto& name : key.columns)
            for (const auto& column : edit.columns)
                if (column.name == name) edit_key.columns.push_back(column.id);
        edit_key.ref_schema = key.ref_schema;
        edit_key.ref_table = key.ref_table;
        edit_key.ref_columns = key.ref_columns;
        edit_key.stored_name = key.name;
        edit_key.id = id++;
        edit_key.on_delete = OnDelete::unchanged;
        edit.foreign_keys.push_back(edit_key);
    }
    edit.next_id = id;
    return edit;
}

EditColumn* column_named(TableEdit& edit, const std::string& name) {
    for (auto& column : edit.columns)
        if (column.name == name) return &column;
    return nullptr;
}

}  // namespace

TEST(DdlQuoting, doubles_inner_quotes_and_changes_nothing_else) {
    struct Case {
        std::string name, quoted;
    };
    for (const Case& c : std::vector<Case>{{"orders", "\"orders\""},
                                           {"a\"b", "\"a\"\"b\""},
                                           {"", "\"\""},
                                           {"\"", "\"\"\"\""},
                                           {"x'; DROP TABLE t;--", "\"x'; DROP TABLE t;--\""},
                                           {"Größe ok", "\"Größe ok\""}})
        EXPECT_EQ(db::quote_ident(c.name), c.quoted) << c.name;
    EXPECT_EQ(db::quote_qualified("my schema", "a\"b"), "\"my schema\".\"a\"\"b\"");
}

TEST(DdlTypes, normalize_type_gives_the_canonical_spelling) {
    struct Case {
        std::string type, normal;
    };
    for (const Case& c : std::vector<Case>{{"Character Varying(255)", "varchar(255)"},
                                           {"timestamp(3) with time zone", "timestamptz(3)"},
                                           {"INT4 [ ]", "integer[]"},
                                           {"  int  ", "integer"},
                                           {"int8", "bigint"},
                                           {"bool", "boolean"},
                                           {"bpchar", "char"},
                                           {"double   precision", "double precision"},
                                           {"float4", "real"},
                                           {"decimal(12, 2)", "numeric(12,2)"},
                                           {"time without time zone", "time"},
                                           {"timestamp without time zone", "timestamp"},
                                           {"mood", "mood"},
                                           {")(", ")("}})
        EXPECT_EQ(db::normalize_type(c.type), c.normal) << c.type;
}

TEST(DdlTypes, auto_types_and_their_sql) {
    const std::vector<db::EnumType> enums = {{"app", "mood", {"ok", "sad"}}};
    struct Case {
        std::string type;
        bool is_auto;
        std::string sql;
    };
    for (const Case& c : std::vector<Case>{
             {"serial", true, "serial"},
             {" BigSerial ", true, "BigSerial"},
             {"integer identity", true, "integer GENERATED BY DEFAULT AS IDENTITY"},
             {"bigint identity ", true, "bigint GENERATED BY DEFAULT AS IDENTITY"},
             // The rewrite looks for lower case only; the auto test does not.
             {"Integer Identity", true, "Integer Identity"},
             {"mood", false, "\"app\".\"mood\""},
             {"app.mood", false, "\"app\".\"mood\""},
             {"Mood", false, "Mood"},
             {"varchar(20)", false, "varchar(20)"},
         }) {
        EXPECT_EQ(db::is_auto_type(c.type), c.is_auto) << c.type;
        EXPECT_EQ(db::column_type_sql(c.type, enums), c.sql) << c.type;
    }
}

TEST(DdlColumns, column_definition_writes_default_then_not_null_but_never_on_auto_types) {
    struct Case {
        EditColumn column;
        std::string sql;
    };
    for (const Case& c : std::vector<Case>{
             {{{}, "n", "serial", "1", 1, false, false}, "\"n\" serial"},
             {{{}, "n", "bigint identity", "", 1, false, true}, "\"n\" bigint GENERATED BY DEFAULT AS IDENTITY"},
             {{{}, "n", "text", "  'x'  ", 1, false, false}, "\"n\" text DEFAULT 'x' NOT NULL"},
             {{{}, "n", "text", "   ", 1, true, false}, "\"n\" text"},
             {{{}, "at", "timestamptz", "now()", 1, true, false}, "\"at\" timestamptz DEFAULT now()"},
         })
        EXPECT_EQ(db::column_definition(c.column, {}), c.sql) << c.sql;
}

TEST(DdlCreate, a_new_table_is_one_create_statement) {
    TableEdit edit;
    edit.schema = "public";
    edit.name = "orders";
    edit.columns = {{{}, "id", "bigint identity", "", 1, false, true},
                    {{}, "customer_id", "integer", "", 2, false, false},
                    {{}, "note", "text", "''", 3, true, false}};
    edit.foreign_keys = {{{2}, "public", "customers", {"id"}, {}, 4, OnDelete::cascade}};
    EXPECT_EQ(db::create_table_sql(edit),
              Lines{"CREATE TABLE \"public\".\"orders\" (\n"
                    "  \"id\" bigint GENERATED BY DEFAULT AS IDENTITY,\n"
                    "  \"customer_id\" integer NOT NULL,\n"
                    "  \"note\" text DEFAULT '',\n"
                    "  CONSTRAINT \"orders_pkey\" PRIMARY KEY (\"id\"),\n"
                    "  CONSTRAINT \"orders_customer_id_fkey\" FOREIGN KEY (\"customer_id\") REFERENCES "
                    "\"public\".\"customers\" (\"id\") ON DELETE CASCADE\n"
                    ");"});
    // No stored table: the alter form is the create form.
    EXPECT_EQ(db::alter_table_sql(edit), db::create_table_sql(edit));
}

TEST(DdlCreate, enum_columns_composite_keys_and_every_delete_action) {
    TableEdit edit;
    edit.schema = "app";
    edit.name = "a\"b";
    edit.enum_types = {{"app", "mood", {"ok"}}};
    edit.columns = {{{}, "x", "integer", "", 1, false, true},
                    {{}, "y", "integer", "", 2, false, true},
                    {{}, "m", "mood", "'ok'", 3, true, false}};
    edit.foreign_keys = {{{1, 2}, "app", "p", {"px", "py"}, {}, 4, OnDelete::set_null},
                         {{1}, "app", "q", {"id"}, {}, 5, OnDelete::restrict_},
                         {{2}, "app", "r", {"id"}, {}, 6, OnDelete::no_action}};
    EXPECT_EQ(db::create_table_sql(edit),
              Lines{"CREATE TABLE \"app\".\"a\"\"b\" (\n"
                    "  \"x\" integer NOT NULL,\n"
                    "  \"y\" integer NOT NULL,\n"
                    "  \"m\" \"app\".\"mood\" DEFAULT 'ok',\n"
                    "  CONSTRAINT \"a\"\"b_pkey\" PRIMARY KEY (\"x\", \"y\"),\n"
                    "  CONSTRAINT \"a\"\"b_x_y_fkey\" FOREIGN KEY (\"x\", \"y\") REFERENCES \"app\".\"p\" (\"px\", "
                    "\"py\") ON DELETE SET NULL,\n"
                    "  CONSTRAINT \"a\"\"b_x_fkey\" FOREIGN KEY (\"x\") REFERENCES \"app\".\"q\" (\"id\") ON DELETE "
                    "RESTRICT,\n"
                    "  CONSTRAINT \"a\"\"b_y_fkey\" FOREIGN KEY (\"y\") REFERENCES \"app\".\"r\" (\"id\")\n"
                    ");"});
}

TEST(DdlNames, a_long_generated_key_name_is_cut_on_a_character_boundary) {
    TableEdit edit;
    edit.name = std::string(40, 't');
    edit.columns = {{{}, std::string(30, 'c'), "integer", "", 7, true, false}};
    const std::string name = db::foreign_key_name(edit, {7, 99});  // 99 names no column
    EXPECT_EQ(name, std::string(40, 't') + "_" + std::string(17, 'c') + "_fkey");
    EXPECT_EQ(name.size(), 63u);

    // "é" is two bytes; byte 58 would fall inside one.
    edit.name = std::string(57, 'a') + "é";
    edit.columns[0].name = "c";
    EXPECT_EQ(db::foreign_key_name(edit, {7}), std::string(57, 'a') + "_fkey");
    edit.name = "short";
    EXPECT_EQ(db::foreign_key_name(edit, {7}), "short_c_fkey");
}

// Each change to the stored table, alone, and the statements it gives.
TEST(DdlAlter, each_change_writes_its_one_action) {
    struct Case {
        std::string what;
        void (*change)(TableEdit&);
        Lines sql;
    };
    const std::vector<Case> cases = {
        {"nothing", [](TableEdit&) {}, {}},
        {"a type spelt otherwise", [](TableEdit& e) { e.columns[1].type = "int4"; }, {}},
        {"a type that changes",
         [](TableEdit& e) { e.columns[1].type = "bigint"; },
         {"ALTER TABLE \"shop\".\"orders\" ALTER COLUMN \"customer_id\" TYPE bigint USING \"customer_id\"::bigint;"}},
        {"a column renamed",
         [](TableEdit& e) { e.columns[2].name = "remark"; },
         {"ALTER TABLE \"shop\".\"orders\" RENAME COLUMN \"note\" TO \"remark\";"}},
        // The key on customer_id stays: only the column's name changes.
        {"a key's column renamed",
         [](TableEdit& e) { e.columns[1].name = "buyer_id"; },
         {"ALTER TABLE \"shop\".\"orders\" RENAME COLUMN \"customer_id\" TO \"buyer_id\";"}},
        {"a default changed",
         [](TableEdit& e) { e.columns[2].default_value = "'none'"; },
         {"ALTER TABLE \"shop\".\"orders\" ALTER COLUMN \"note\" SET DEFAULT 'none';"}},
        {"a default removed",
         [](TableEdit& e) { e.columns[2].default_value = " "; },
         {"ALTER TABLE \"shop\".\"orders\" ALTER COLUMN \"note\" DROP DEFAULT;"}},
        {"a column made required",
         [](TableEdit& e) { e.columns[2].nullable = false; },
         {"ALTER TABLE \"shop\".\"orders\" ALTER COLUMN \"note\" SET NOT NULL;"}},
        {"a column made optional",
         [](TableEdit& e) { e.columns[1].nullable = true; },
         {"ALTER TABLE \"shop\".\"orders\" ALTER COLUMN \"customer_id\" DROP NOT NULL;"}},
        {"a column dropped",
         [](TableEdit& e) { e.columns.erase(e.columns.begin() + 2); },
         {"ALTER TABLE \"shop\".\"orders\" DROP COLUMN \"note\";"}},
        // Dropping the column drops its key with it.
        {"a key's column dropped",
         [](TableEdit& e) {
             e.columns.erase(e.columns.begin() + 1);
             e.foreign_keys.clear();
         },
         {"ALTER TABLE \"shop\".\"orders\" DROP COLUMN \"customer_id\";"}},
        {"a column added",
         [](TableEdit& e) { e.columns.push_back({{}, "paid", "boolean", "false", 9, false, false}); },
         {"ALTER TABLE \"shop\".\"orders\" ADD COLUMN \"paid\" boolean DEFAULT false NOT NULL;"}},
        {"a key removed",
         [](TableEdit& e) { e.foreign_keys.clear(); },
         {"ALTER TABLE \"shop\".\"orders\" DROP CONSTRAINT \"orders_customer_id_fkey\";"}},
        {"a key's delete action set",
         [](TableEdit& e) { e.foreign_keys[0].on_delete = OnDelete::no_action; },
         {"ALTER TABLE \"shop\".\"orders\" DROP CONSTRAINT \"orders_customer_id_fkey\";",
          "ALTER TABLE \"shop\".\"orders\" ADD CONSTRAINT \"orders_customer_id_fkey\" FOREIGN KEY (\"customer_id\") "
          "REFERENCES \"shop\".\"customers\" (\"id\");"}},
        {"a key added",
         [](TableEdit& e) { e.foreign_keys.push_back({{1}, "shop", "ids", {"id"}, {}, 9, OnDelete::cascade}); },
         {"ALTER TABLE \"shop\".\"orders\" ADD CONSTRAINT \"orders_id_fkey\" FOREIGN KEY (\"id\") REFERENCES "
          "\"shop\".\"ids\" (\"id\") ON DELETE CASCADE;"}},
        {"the primary key moved",
         [](TableEdit& e) {
             e.columns[0].primary_key = false;
             e.columns[1].primary_key = true;
         },
         {"ALTER TABLE \"shop\".\"orders\" DROP CONSTRAINT \"orders_pkey\";",
          "ALTER TABLE \"shop\".\"orders\" ADD CONSTRAINT \"orders_pkey\" PRIMARY KEY (\"customer_id\");"}},
        {"the primary key removed",
         [](TableEdit& e) { e.columns[0].primary_key = false; },
         {"ALTER TABLE \"shop\".\"orders\" DROP CONSTRAINT \"orders_pkey\";"}},
        {"the table renamed, a column added",
         [](TableEdit& e) {
             e.name = "purchases";
             e.columns.push_back({{}, "x", "text", "", 9, true, false});
         },
         {"ALTER TABLE \"shop\".\"orders\" RENAME TO \"purchases\";",
          "ALTER TABLE \"shop\".\"purchases\" ADD COLUMN \"x\" text;"}},
    };
    for (const Case& c : cases) {
        TableEdit edit = edit_of(orders_table());
        c.change(edit);
        EXPECT_EQ(db::alter_table_sql(edit), c.sql) << c.what;
    }
}

TEST(DdlAlter, statements_come_in_their_fixed_order) {
    TableEdit edit = edit_of(orders_table());
    edit.name = "o";
    edit.foreign_keys[0].on_delete = OnDelete::cascade;
    edit.columns[0].primary_key = false;
    column_named(edit, "customer_id")->primary_key = true;
    edit.columns.erase(edit.columns.begin() + 2);  // note
    edit.columns.push_back({{}, "n", "text", "", 9, true, false});
    edit.columns[1].type = "bigint";
    EXPECT_EQ(db::alter_table_sql(edit),
              (Lines{"ALTER TABLE \"shop\".\"orders\" RENAME TO \"o\";",
                     "ALTER TABLE \"shop\".\"o\" DROP CONSTRAINT \"orders_customer_id_fkey\";",
                     "ALTER TABLE \"shop\".\"o\" DROP CONSTRAINT \"orders_pkey\";",
                     "ALTER TABLE \"shop\".\"o\" DROP COLUMN \"note\";",
                     "ALTER TABLE \"shop\".\"o\" ALTER COLUMN \"customer_id\" TYPE bigint USING \"customer_id\"::bigint;",
                     "ALTER TABLE \"shop\".\"o\" ADD COLUMN \"n\" text;",
                     "ALTER TABLE \"shop\".\"o\" ADD CONSTRAINT \"o_pkey\" PRIMARY KEY (\"customer_id\");",
                     "ALTER TABLE \"shop\".\"o\" ADD CONSTRAINT \"orders_customer_id_fkey\" FOREIGN KEY "
                     "(\"customer_id\") REFERENCES \"shop\".\"customers\" (\"id\") ON DELETE CASCADE;"}));
}

TEST(DdlAlter, a_key_of_the_same_columns_in_another_order_writes_nothing) {
    db::TableInfo table = orders_table();
    table.columns[0].key_position = 2;
    table.columns[1].key_position = 1;
    TableEdit edit = edit_of(table);
    EXPECT_EQ(db::alter_table_sql(edit), Lines{});
    std::swap(edit.columns[0], edit.columns[1]);
    EXPECT_EQ(db::alter_table_sql(edit), Lines{});
}

TEST(DdlAlter, a_renamed_primary_key_constraint_is_dropped_by_its_own_name) {
    db::TableInfo table = orders_table();
    table.primary_key_name = "orders_main_key";
    TableEdit edit = edit_of(table);
    edit.columns[0].primary_key = false;
    EXPECT_EQ(db::alter_table_sql(edit), Lines{"ALTER TABLE \"shop\".\"orders\" DROP CONSTRAINT \"orders_main_key\";"});
    // Without the name the database's own default spelling stands.
    table.primary_key_name.reset();
    edit = edit_of(table);
    edit.columns[0].primary_key = false;
    EXPECT_EQ(db::alter_table_sql(edit), Lines{"ALTER TABLE \"shop\".\"orders\" DROP CONSTRAINT \"orders_pkey\";"});
}

TEST(DdlDrop, drop_table_with_and_without_cascade) {
    EXPECT_EQ(db::drop_table_sql("shop", "orders", false), "DROP TABLE \"shop\".\"orders\";");
    EXPECT_EQ(db::drop_table_sql("shop", "a\"b", true), "DROP TABLE \"shop\".\"a\"\"b\" CASCADE;");
}

TEST(DdlDrop, destructive_statements_are_told_by_their_text) {
    struct Case {
        Lines statements;
        bool destructive;
    };
    for (const Case& c : std::vector<Case>{
             {{"ALTER TABLE \"t\" ADD COLUMN \"x\" text;", "ALTER TABLE \"t\" RENAME COLUMN \"a\" TO \"b\";"}, false},
             {{"ALTER TABLE \"t\" ALTER COLUMN \"x\" TYPE bigint USING \"x\"::bigint;"}, true},
             {{"alter table t drop column x;"}, true},
             {{"DROP TABLE \"t\";"}, true},
             {{"ALTER TABLE \"t\" ADD COLUMN \"a type b\" text;"}, true},
             {{}, false},
         })
        EXPECT_EQ(db::is_destructive(c.statements), c.destructive) << db::join_statements(c.statements);
}

TEST(DdlDrop, dependents_are_the_keys_of_other_tables_that_point_here) {
    db::TableInfo orders = orders_table();
    db::TableInfo customers;
    customers.schema = "shop";
    customers.name = "customers";
    customers.foreign_keys = {{"self", {"parent_id"}, "shop", "customers", {"id"}}};
    db::TableInfo other;
    other.schema = "other";
    other.name = "refs";
    other.foreign_keys = {{"k", {"a", "b"}, "shop", "customers", {"x", "y"}},
                          {"k2", {"c"}, "other", "customers", {"id"}}};
    EXPECT_EQ(db::dependents_of({orders, customers, other}, "shop", "customers"),
              (Lines{"shop.orders (customer_id)", "other.refs (a, b)"}));
    EXPECT_EQ(db::dependents_of({orders}, "shop", "orders"), Lines{});
}

TEST(DdlDefaults, suggestions_suit_the_type) {
    struct Case {
        std::string type;
        Lines suggestions;
    };
    for (const Case& c : std::vector<Case>{{"int4", {"0"}},
                                           {"numeric(12,2)", {"0"}},
                                           {"double precision", {"0"}},
                                           {"character varying(20)", {"''"}},
                                           {"bool", {"false", "true"}},
                                           {"date", {"CURRENT_DATE"}},
                                           {"timestamp(3) with time zone", {"now()"}},
                                           {"uuid", {"gen_random_uuid()"}},
                                           {"json", {"'{}'::json"}},
                                           {"JSONB", {"'{}'::jsonb"}},
                                           {"integer[]", {}},
                                           {"mood", {}}})
        EXPECT_EQ(db::default_suggestions(c.type), c.suggestions) << c.type;
}
