#include "space/db/helper/readonly.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadOnlyRefusal, refuses_what_a_rollback_does_not_undo_and_only_that) {
    const std::string programs = "Read-only runs cannot run programs on the server: turn on Allow writes on Local";
    const std::string files = "Read-only runs cannot read or write files on the server: turn on Allow writes on Local";
    const auto call = [](std::string_view name) {
        return "Read-only runs cannot call " + std::string(name) + ": turn on Allow writes on Local";
    };
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"COPY (SELECT 1) TO PROGRAM 'touch /tmp/x'", programs},
        {"copy t from program 'cat /etc/passwd'", programs},
        {"COPY t (a, b) TO '/tmp/t.csv'", files},
        {"COPY t FROM E'/tmp/t.csv'", files},
        {"COPY (SELECT 'x' FROM t) TO STDOUT", std::nullopt},
        {"COPY t TO stdout WITH (FORMAT csv)", std::nullopt},
        {"SELECT pg_terminate_backend(123)", call("pg_terminate_backend")},
        {"SELECT PG_Cancel_Backend (123)", call("pg_cancel_backend")},
        {"SELECT pg_catalog.pg_reload_conf()", call("pg_reload_conf")},
        {"SELECT pg_catalog.\"pg_rotate_logfile\"()", call("pg_rotate_logfile")},
        {"SELECT lo_import('/etc/hostname')", call("lo_import")},
        {"SELECT lo_export(1, '/tmp/x')", call("lo_export")},
        {"SELECT pg_read_file('postgresql.conf')", call("pg_read_file")},
        {"SELECT pg_read_binary_file('x')", call("pg_read_binary_file")},
        {"SELECT * FROM pg_ls_dir('.')", call("pg_ls_dir")},
        {"SELECT pg_file_write('x', 'y', false)", call("pg_file_write")},
        {"SELECT pg_advisory_lock(1)", call("pg_advisory_lock")},
        {"SELECT pg_try_advisory_lock_shared(1, 2)", call("pg_try_advisory_lock_shared")},
        {"SELECT * FROM dblink('host=x', 'select 1') AS t(a int)", call("dblink")},
        {"SELECT query_to_xml('select 1', true, false, '')", call("query_to_xml")},
        {"select U&\"pg\\005fterminate_backend\"(1)", call("pg_terminate_backend")},
        {"DO $$ BEGIN PERFORM pg_terminate_backend(1); END $$", "Read-only runs cannot run DO blocks: turn on Allow writes on Local"},
        // Words that only look like the refused ones.
        {"SELECT 'pg_terminate_backend(1)', $x$lo_import('y')$x$ -- pg_reload_conf()", std::nullopt},
        {"SELECT 1 AS pg_advisory_lock, \"PG_READ_FILE\"(1)", std::nullopt},
        {"SELECT pg_advisory_xact_lock(1), pg_sleep(0)", std::nullopt},
        {"SELECT 'COPY t TO PROGRAM ''x'''", std::nullopt},
        {"SELECT * FROM t WHERE note = 'do'", std::nullopt},
        // A comment that ends at a lone carriage return hides nothing after it.
        {"COPY (SELECT 1) --\rTO PROGRAM 'id'", programs},
        {"SELECT 1 --\r, pg_reload_conf()", call("pg_reload_conf")},
        {"SELECT set_config('role', 'none', true)", call("set_config")},
        // Names of the query's own before "(": aliases with their columns and WITH names.
        {"SELECT * FROM generate_series(1, 3) AS dblink_rows(n)", std::nullopt},
        {"SELECT * FROM generate_series(1, 3) pg_ls_rows(n)", std::nullopt},
        {"WITH pg_ls_summary(n) AS (SELECT 1) SELECT n FROM pg_ls_summary", std::nullopt},
        {"WITH RECURSIVE a AS (SELECT 1), dblink_x(n) AS MATERIALIZED (SELECT 2) SELECT * FROM dblink_x", std::nullopt},
        {"WITH a AS (SELECT pg_read_file('x')) SELECT * FROM a", call("pg_read_file")},
        {"SELECT * FROM t, dblink('host=x', 'delete from t') AS (a int)", call("dblink")},
        {"SELECT x FROM t WITH ORDINALITY AS pg_ls(a, b)", std::nullopt},
    };
    for (const auto& [sql, message] : cases) EXPECT_EQ(dbhelper::read_only_refusal(sql), message) << sql;
}

TEST(ReadOnlyRefusal, refuses_what_would_end_or_change_its_own_transaction) {
    const std::string own = "Read-only runs cannot end or change their own transaction: turn on Allow writes on Local";
    for (const char* sql :
         {"COMMIT", "commit work", "END", "ROLLBACK", "rollback to savepoint a", "ABORT", "BEGIN", "begin read write",
          "START TRANSACTION READ WRITE", "SAVEPOINT a", "RELEASE SAVEPOINT a", "PREPARE TRANSACTION 'x'",
          "SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE", "SET default_transaction_read_only = off",
          "set session default_transaction_read_only to off", "SET TRANSACTION READ WRITE",
          "SET transaction_read_only = off", "SET LOCAL ROLE postgres", "RESET ROLE", "SET SESSION AUTHORIZATION x",
          "RESET SESSION AUTHORIZATION", "/* c */ COMMIT", "-- c\rCOMMIT"})
        EXPECT_EQ(dbhelper::read_only_refusal(sql), own) << sql;
    // Words that start honest statements, or sit in other places.
    for (const char* sql : {"SELECT 1 AS commit", "SET statement_timeout = 5", "SHOW transaction_read_only",
                            "SELECT * FROM begin_end", "PREPARE q AS SELECT 1", "SET search_path = public"})
        EXPECT_EQ(dbhelper::read_only_refusal(sql), std::nullopt) << sql;
}

}  // namespace
