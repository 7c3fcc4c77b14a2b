// The DDL against a real server: the test programs' PostgreSQL, with psql
// to run the statements.

#include <gtest/gtest.h>

#include <chrono>

#include "plat/captured.h"
#include "space/db/ddl.h"
#include "tests/space/db/pgserver.h"

namespace {

using Lines = std::vector<std::string>;

// The outcome of one psql run. The code is psql's exit code, or -1 when it could not be run or
// reached the time limit.
struct Ran {
    int code = -1;
    std::string output;
    std::string error;
};

// The test programs' shared server; each test works in a database of its own.
class DdlOnServer : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        server_ = testpg::shared_server(reason);
        if (!server_) GTEST_SKIP() << reason;
        if (server_->bin.empty()) GTEST_SKIP() << "psql is not here to run the statements (a server started elsewhere)";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The database is named after the test, so one left by an earlier run is dropped before it
        // is created afresh.
        database_ = std::string("ddl_") + info->name();
        // Connects to "postgres" because a session cannot drop the database it is in. The single
        // transaction is turned off because PostgreSQL refuses CREATE DATABASE and DROP DATABASE
        // inside one.
        const Ran made = psql("postgres", "DROP DATABASE IF EXISTS " + db::quote_ident(database_) + ";\n" +
                                              "CREATE DATABASE " + db::quote_ident(database_) + ";",
                              false);
        ASSERT_EQ(made.code, 0) << made.error;
    }

    // The SQL, as one transaction that stops at the first error; errors carry their SQLSTATE.
    Ran psql(const std::string& database, const std::string& sql, bool one_transaction = true) const {
        plat::CapturePlan plan;
        plan.program = (server_->bin / "psql").string();
        // -X skips the user's psqlrc, which could change the output; -q and -At leave bare rows
        // with "|" between fields, the form the tests compare. ON_ERROR_STOP makes a failed
        // statement give a nonzero exit code, and "-f -" reads the SQL from standard input.
        plan.args = {"-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-v", "VERBOSITY=verbose", "-h", "127.0.0.1",
                     "-p", std::to_string(server_->port), "-U", "postgres", "-d", database, "-f", "-"};
        if (one_transaction) plan.args.push_back("-1");
        plan.env = {{"PGPASSWORD", server_->password}};
        plan.input = sql;
        // The limit only ends a psql that hangs.
        auto done = plat::run_captured(plan, std::chrono::minutes(2));
        if (!done) return {-1, {}, done.error().message};
        return {done->timed_out ? -1 : done->exit_code, done->output, done->error};
    }
    Ran sql(const std::string& text) const { return psql(database_, text); }
    Ran statements(const Lines& list) const { return sql(db::join_statements(list)); }

    const testpg::Server* server_ = nullptr;
    std::string database_;
};

// A column's values are its index in the stored table (none for a new column), name, type,
// default, id, nullable and primary key. Ids 1 and 2 are used, so next_id is 3.
db::TableEdit customers_edit() {
    db::TableEdit edit;
    edit.schema = "shop";
    edit.name = "customers";
    edit.columns = {{{}, "id", "bigint identity", "", 1, false, true}, {{}, "name", "text", "''", 2, false, false}};
    edit.next_id = 3;
    return edit;
}

db::TableEdit orders_edit() {
    db::TableEdit edit;
    edit.schema = "shop";
    // The quote in the name must be doubled in each quoted identifier, so this table also tests
    // the quoting.
    edit.name = "or\"ders";
    edit.enum_types = {{"shop", "mood", {"ok", "sad"}}};
    // PostgreSQL refuses a serial column that also has a DEFAULT, so creating this table works
    // only if the "1" given for n is left out of the SQL.
    edit.columns = {{{}, "id", "integer identity", "", 1, false, true},
                    {{}, "customer_id", "bigint", "", 2, false, false},
                    {{}, "mood", "mood", "'ok'", 3, true, false},
                    {{}, "at", "timestamptz", "now()", 4, false, false},
                    {{}, "n", "serial", "1", 5, false, false}};
    // The {2} is a column id, not a position: it means customer_id. Columns and keys share one run
    // of ids, so the key takes 6 and next_id is 7.
    edit.foreign_keys = {{{2}, "shop", "customers", {"id"}, {}, 6, db::OnDelete::cascade}};
    edit.next_id = 7;
    return edit;
}

db::ColumnInfo stored(std::string name, std::string type, bool nullable, std::optional<std::uint32_t> key = {},
                      std::optional<std::string> default_value = {}) {
    db::ColumnInfo column;
    column.name = std::move(name);
    column.type = std::move(type);
    column.nullable = nullable;
    column.key_position = key;
    column.default_value = std::move(default_value);
    return column;
}

// "shop"."or""ders" as the schema reads it after orders_edit() was created.
db::TableInfo orders_as_stored() {
    // Written by hand to match orders_edit(), so the two must change together. Types are in the
    // server's own spelling: timestamptz becomes "timestamp with time zone", and serial becomes an
    // integer with a nextval default.
    db::TableInfo table;
    table.schema = "shop";
    table.name = "or\"ders";
    table.columns = {stored("id", "integer", false, 1), stored("customer_id", "bigint", false),
                     stored("mood", "shop.mood", true, {}, "'ok'::shop.mood"),
                     stored("at", "timestamp with time zone", false, {}, "now()"),
                     stored("n", "integer", false, {}, "nextval('shop.\"or\"\"ders_n_seq\"'::regclass)")};
    table.foreign_keys = {{"or\"ders_customer_id_fkey", {"customer_id"}, "shop", "customers", {"id"}}};
    table.primary_key_name = "or\"ders_pkey";
    return table;
}

// Builds an edit that changes nothing yet. Each column keeps its index in the stored table, which
// still ties it to its origin after a rename. For the orders table the columns get ids 1 to 5, the
// key 6, and next_id ends at 7.
db::TableEdit edit_of(const db::TableInfo& table) {
    db::TableEdit edit;
    edit.schema = table.schema;
    edit.name = table.name;
    edit.stored = table;
    std::uint32_t id = 1;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const auto& c = table.columns[i];
        edit.columns.push_back({i, c.name, c.type, c.default_value.value_or(""), id++, c.nullable,
                                c.key_position.has_value()});
    }
    for (const auto& key : table.foreign_keys) {
        db::EditForeignKey k;
        // Turns the key's column names into column ids, so customer_id becomes 2. The key then
        // still points at the right column when a test renames it.
        for (const auto& name : key.columns)
            for (const auto& c : edit.columns)
                if (c.name == name) k.columns.push_back(c.id);
        k.ref_schema = key.ref_schema;
        k.ref_table = key.ref_table;
        k.ref_columns = key.ref_columns;
        k.stored_name = key.name;
        k.id = id++;
        k.on_delete = db::OnDelete::unchanged;
        edit.foreign_keys.push_back(k);
    }
    edit.next_id = id;
    return edit;
}

const char* const setup = "CREATE SCHEMA shop; CREATE TYPE shop.mood AS ENUM ('ok', 'sad');";

const char* const columns_query =
    "SELECT column_name || ' ' || data_type || ' ' || is_nullable || ' ' || coalesce(column_default, '-') "
    "FROM information_schema.columns WHERE table_schema = 'shop' AND table_name = '%s' ORDER BY ordinal_position;";

// The table name goes into a string literal, not an identifier, so single quotes are doubled and a
// double quote stays as it is.
std::string columns_of(const std::string& table) {
    std::string query = columns_query;
    query.replace(query.find("%s"), 2, db::replace_char(table, '\'', "''"));
    return query;
}

}  // namespace

TEST_F(DdlOnServer, created_tables_take_rows_with_identity_enum_and_defaults) {
    ASSERT_EQ(sql(setup).code, 0);
    // customers comes first because the other table's foreign key refers to it. The enum type both
    // the setup and the edit name must exist by then as well.
    const Ran created = statements({db::create_table_sql(customers_edit())[0], db::create_table_sql(orders_edit())[0]});
    ASSERT_EQ(created.code, 0) << created.error;
    const Ran rows = sql(
        "INSERT INTO shop.customers (name) VALUES ('a');"
        "INSERT INTO shop.\"or\"\"ders\" (customer_id) VALUES (1);"
        "SELECT id, customer_id, mood, n, at IS NOT NULL FROM shop.\"or\"\"ders\";");
    ASSERT_EQ(rows.code, 0) << rows.error;
    // Only customer_id was given. The 1 for id comes from the identity, "ok" from the enum
    // default, the 1 for n from its sequence, and "t" says that now() filled the time.
    EXPECT_EQ(rows.output, "1|1|ok|1|t\n");
    // The delete action came with the key.
    const Ran cascade = sql("DELETE FROM shop.customers; SELECT count(*) FROM shop.\"or\"\"ders\";");
    ASSERT_EQ(cascade.code, 0) << cascade.error;
    EXPECT_EQ(cascade.output, "0\n");
}

TEST_F(DdlOnServer, every_alter_action_runs_in_one_transaction) {
    ASSERT_EQ(sql(setup).code, 0);
    ASSERT_EQ(statements({db::create_table_sql(customers_edit())[0], db::create_table_sql(orders_edit())[0]}).code, 0);

    db::TableEdit edit = edit_of(orders_as_stored());
    edit.name = "purchases";
    edit.columns[1].name = "buyer_id";               // rename a key's column
    edit.columns[1].type = "int8";                   // the same type, spelt otherwise
    edit.columns[2].default_value = "";              // drop a default
    edit.columns[2].nullable = false;                // set not null
    edit.columns[3].type = "timestamp";              // a type change
    edit.columns[3].default_value = "CURRENT_DATE";  // set a default
    edit.columns[3].nullable = true;                 // drop not null
    edit.columns.erase(edit.columns.begin() + 4);    // drop n
    // A new column has no stored index. Its id, 20, lies clear of the ids 1 to 6 that edit_of gave
    // out.
    edit.columns.push_back({{}, "note", "varchar(20)", "'x'", 20, false, false});
    edit.foreign_keys[0].on_delete = db::OnDelete::restrict_;
    const Lines alter = db::alter_table_sql(edit);
    // The exact count catches a needless statement, which the run alone would not: the server
    // accepts changing a column to the type it already has.
    ASSERT_EQ(alter.size(), 11u) << db::join_statements(alter);
    const Ran ran = statements(alter);
    ASSERT_EQ(ran.code, 0) << ran.error << "\n" << db::join_statements(alter);

    const Ran columns = sql(columns_of("purchases"));
    ASSERT_EQ(columns.code, 0) << columns.error;
    // A "-" stands for no default. The information schema reports an enum as USER-DEFINED and
    // leaves the length of varchar(20) out of data_type.
    EXPECT_EQ(columns.output,
              "id integer NO -\n"
              "buyer_id bigint NO -\n"
              "mood USER-DEFINED NO -\n"
              "at timestamp without time zone YES CURRENT_DATE\n"
              "note character varying NO 'x'::character varying\n");
    // The key is found by its old name, because renaming a table or column does not rename its
    // constraints. The "r" is PostgreSQL's letter for RESTRICT; the table was created with
    // CASCADE.
    const Ran action = sql(
        "SELECT confdeltype FROM pg_constraint WHERE conname = 'or\"ders_customer_id_fkey';");
    EXPECT_EQ(action.output, "r\n");
}

TEST_F(DdlOnServer, a_renamed_primary_key_is_dropped_by_its_own_name) {
    ASSERT_EQ(sql(setup).code, 0);
    ASSERT_EQ(statements({db::create_table_sql(customers_edit())[0], db::create_table_sql(orders_edit())[0]}).code, 0);
    ASSERT_EQ(sql("ALTER TABLE shop.\"or\"\"ders\" RENAME CONSTRAINT \"or\"\"ders_pkey\" TO main_key;").code, 0);

    db::TableInfo table = orders_as_stored();
    table.primary_key_name = "main_key";
    db::TableEdit edit = edit_of(table);
    edit.columns[0].primary_key = false;
    edit.columns[1].primary_key = true;
    // With the default name the database would refuse the drop.
    db::TableEdit guessed = edit;
    // Without a stored name the SQL falls back on the default one, which no longer exists after
    // the rename above. Error 42704 is PostgreSQL's code for an undefined object, so the check
    // excludes other failures.
    guessed.stored->primary_key_name.reset();
    const Ran refused = statements(db::alter_table_sql(guessed));
    EXPECT_NE(refused.code, 0);
    EXPECT_NE(refused.error.find("42704"), std::string::npos) << refused.error;

    // The refused list ran as one transaction and was rolled back whole, so this one starts from
    // the unchanged table.
    const Ran moved = statements(db::alter_table_sql(edit));
    ASSERT_EQ(moved.code, 0) << moved.error;
    const Ran key = sql(
        "SELECT conname || ' ' || pg_get_constraintdef(oid) FROM pg_constraint "
        "WHERE conrelid = 'shop.\"or\"\"ders\"'::regclass AND contype = 'p';");
    // The new key does not inherit "main_key": it gets the default name, the table's name with
    // _pkey.
    EXPECT_EQ(key.output, "or\"ders_pkey PRIMARY KEY (customer_id)\n");
}

TEST_F(DdlOnServer, drop_needs_cascade_while_others_depend_on_the_table) {
    ASSERT_EQ(sql(setup).code, 0);
    ASSERT_EQ(statements({db::create_table_sql(customers_edit())[0], db::create_table_sql(orders_edit())[0]}).code, 0);
    const Ran refused = sql(db::drop_table_sql("shop", "customers", false));
    EXPECT_NE(refused.code, 0);
    // 2BP01 is PostgreSQL's code for a drop refused because other objects depend on the target,
    // here the foreign key from the orders table.
    EXPECT_NE(refused.error.find("2BP01"), std::string::npos) << refused.error;
    const Ran dropped = sql(db::drop_table_sql("shop", "customers", true));
    ASSERT_EQ(dropped.code, 0) << dropped.error;
    const Ran left = sql(
        "SELECT count(*) FROM pg_constraint WHERE contype = 'f';"
        "SELECT count(*) FROM pg_class WHERE relname = 'customers';");
    // Counting foreign keys over the whole database works because each test has its own. CASCADE
    // removed the key but not the table that held it, so that table is still there for the plain
    // drop below.
    EXPECT_EQ(left.output, "0\n0\n");
    const Ran plain = sql(db::drop_table_sql("shop", "or\"ders", false));
    EXPECT_EQ(plain.code, 0) << plain.error;
}
