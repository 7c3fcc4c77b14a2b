/*
 * Checks the two texts a read-only run can give its user in place of a result. read_only_refusal
 * looks at the SQL alone and gives either a reason to refuse it or nothing; read_role_lacks takes
 * an error's SQLSTATE and message and says which right was missing, or gives nothing. Both work on
 * text only, so the tests are tables of inputs and exact expected sentences. Cases that must pass
 * stand beside those that must be refused, because a scan that refuses too much would block honest
 * queries.
 */
#include "space/db/helper/readonly.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// A read-only transaction does not hold back everything: a signalled backend, a written server
// file or a session's advisory lock stays as it is after a rollback. Such statements have to be
// recognised from their text before they run.
TEST(ReadOnlyRefusal, refuses_what_a_rollback_does_not_undo_and_only_that) {
    const std::string programs = "Read-only runs cannot run programs on the server: turn on Allow writes on Local";
    const std::string files = "Read-only runs cannot read or write files on the server: turn on Allow writes on Local";
    // Builds the expected sentence for a function. The name given is the one the server would look
    // up: without schema or quotes, with escapes decoded and unquoted letters in lower case.
    const auto call = [](std::string_view name) {
        return "Read-only runs cannot call " + std::string(name) + ": turn on Allow writes on Local";
    };
    // An empty second value means the SQL may run. For COPY the target decides: PROGRAM and a
    // quoted path, E'' included, are refused, while STDOUT passes in either case of letters.
    // "PG_READ_FILE" in quotes keeps its capitals and so is another function than pg_read_file.
    // pg_advisory_xact_lock passes where pg_advisory_lock does not, since its lock goes with the
    // transaction. The aliases start like refused names on purpose: dblink_rows(n) after AS names
    // columns, but dblink(...) after a comma is a call.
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
    // Compares the whole sentence, so a refusal that names the wrong function fails as well.
    for (const auto& [sql, message] : cases) EXPECT_EQ(dbhelper::read_only_refusal(sql), message) << sql;
}

// These functions take a query as a string and run it. The scan skips the contents of strings, so
// it can stop such work only at the name of the outer function, in whichever spelling SQL allows
// for it.
TEST(ReadOnlyRefusal, refuses_functions_that_run_the_sql_text_they_are_given_however_their_name_is_written) {
    const auto call = [](std::string_view name) {
        return "Read-only runs cannot call " + std::string(name) + ": turn on Allow writes on Local";
    };
    // The text a pasted query hides its work in: the scan never sees inside it.
    const std::string inner = "'SELECT ''a''::tsquery, ''b''::tsquery WHERE set_config(''role'', ''postgres'', true) <> '''''";
    // Spellings that mean the same name must end the same way: U&"ts\005frewrite" decodes 005f to
    // an underscore, and with UESCAPE '!' the text t!0073_rewrite decodes 0073 to an s. ts_rewrite
    // is judged by its arguments: three of them only substitute, two run the second as a query.
    // Commas inside nested calls do not count, so ts_rewrite(to_tsquery('simple', 'a'), ...) still
    // has two and is refused, and a call cut off after its parenthesis is refused too. A name
    // after a closing parenthesis is an alias in FROM, as in (SELECT 1) ts_stat(n), but a call
    // after OPERATOR(...).
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"SELECT ts_rewrite('a'::tsquery, " + inner + ")", call("ts_rewrite")},
        {"SELECT \"ts_rewrite\"('a'::tsquery, " + inner + ")", call("ts_rewrite")},
        {"SELECT pg_catalog.ts_rewrite('a'::tsquery, " + inner + ")", call("ts_rewrite")},
        {"SELECT PG_CATALOG . \"ts_rewrite\" ('a'::tsquery, " + inner + ")", call("ts_rewrite")},
        {"SELECT U&\"ts\\005frewrite\"('a'::tsquery, " + inner + ")", call("ts_rewrite")},
        {"SELECT U&\"t!0073_rewrite\" UESCAPE '!' ('a'::tsquery, " + inner + ")", call("ts_rewrite")},
        {"SELECT TS_REWRITE(to_tsquery('simple', 'a'), " + inner + ")", call("ts_rewrite")},
        {"SELECT ts_rewrite(query => 'a'::tsquery, \"select\" => " + inner + ")", call("ts_rewrite")},
        {"SELECT * FROM ts_stat('SELECT to_tsvector(body) FROM t')", call("ts_stat")},
        {"SELECT \"query_to_xml\"(" + inner + ", true, false, '')", call("query_to_xml")},
        {"SELECT PG_CATALOG.QUERY_TO_XML_AND_XMLSCHEMA(" + inner + ", true, false, '')",
         call("query_to_xml_and_xmlschema")},
        {"SELECT U&\"query\\005fto\\005fxmlschema\"(" + inner + ", true, false, '')", call("query_to_xmlschema")},
        {"SELECT cursor_to_xml('c', 1, true, false, '')", call("cursor_to_xml")},
        {"SELECT pg_catalog.cursor_to_xmlschema('c', true, false, '')", call("cursor_to_xmlschema")},
        {"SELECT dblink_exec('dbname=postgres', 'DELETE FROM t')", call("dblink_exec")},
        {"SELECT public.\"dblink_exec\"('dbname=postgres', 'DELETE FROM t')", call("dblink_exec")},
        {"SELECT DBLINK_SEND_QUERY('c', 'DELETE FROM t')", call("dblink_send_query")},
        {"SELECT * FROM crosstab('SELECT a, b, c FROM t') AS ct(a text, b text)", call("crosstab")},
        {"SELECT * FROM crosstab3('SELECT a, b, c FROM t')", call("crosstab3")},
        {"SELECT * FROM connectby('t', 'id', 'parent', '1', 0) AS c(id int, parent int, level int)", call("connectby")},
        {"SELECT * FROM xpath_table('id', 'doc', 't', '/a', 'true') AS x(id int, a text)", call("xpath_table")},
        {"SELECT pg_background_launch('DELETE FROM t')", call("pg_background_launch")},
        {"SELECT run_command_on_workers('DELETE FROM t')", call("run_command_on_workers")},
        {"SELECT * FROM pgr_dijkstra('SELECT id, source, target, cost FROM edges', 1, 2)", call("pgr_dijkstra")},
        // A name after OPERATOR(…) is its right operand, not an alias: a call.
        {"SELECT 'a'::tsquery OPERATOR(pg_catalog.&&) ts_rewrite('a'::tsquery, " + inner + ")", call("ts_rewrite")},
        {"SELECT '' OPERATOR(pg_catalog.||) query_to_xml(" + inner + ", true, false, '')::text", call("query_to_xml")},
        {"SELECT 1 OPERATOR(pg_catalog.+) pg_terminate_backend(1)::int", call("pg_terminate_backend")},
        // The rewrite that only substitutes runs no query text.
        {"SELECT ts_rewrite('a & b'::tsquery, 'a'::tsquery, 'c'::tsquery)", std::nullopt},
        {"SELECT pg_catalog.ts_rewrite(to_tsquery('simple', 'a & b'), to_tsquery('simple', 'a'), 'c')", std::nullopt},
        {"SELECT ts_rewrite(to_tsquery('simple', 'a'), " + inner + ")", call("ts_rewrite")},
        {"SELECT ts_rewrite(", call("ts_rewrite")},
        // The same words where they are no call.
        {"SELECT 'ts_rewrite(q, ''select 1'')', \"TS_REWRITE\"(1, 2), 1 AS query_to_xml", std::nullopt},
        {"SELECT * FROM generate_series(1, 2) AS crosstab_rows(n)", std::nullopt},
        {"SELECT * FROM (SELECT 1) ts_stat(n)", std::nullopt},
    };
    for (const auto& [sql, message] : cases) EXPECT_EQ(dbhelper::read_only_refusal(sql), message) << sql;
}

// Here the SQL has already been tried and failed. The server's message speaks of a right the user
// may well have under their own login, so the text explains that the run used another role.
TEST(ReadOnlyRefusal, a_privilege_the_read_role_lacks_is_said_in_plain_words) {
    // The fixed parts around the missing right. With "the right to read large objects" between
    // them, the sentence reads "but lacks the right to read large objects. On Local, ...".
    const std::string opening =
        "Read-only runs read as pg_read_all_data, the server's read role: it may read every table, view and sequence, "
        "but lacks ";
    const std::string closing = ". On Local, turn on Allow writes to run it as your login.";
    // Each case is SQLSTATE, server message and missing right. The state alone does not decide:
    // 42704 is explained for a missing user mapping but not for an unknown type. Within 42501 the
    // wording picks the right, and a message with no closer match, such as the one for a table,
    // gets the general "what was granted to your login alone". An empty state, as with the
    // helper's own refusal, gives nothing.
    const std::vector<std::tuple<std::string, std::string, std::optional<std::string>>> cases = {
        {"42501", "permission denied for function private_f", "the right to run functions granted to your login alone"},
        {"42501", "permission denied for procedure p", "the right to run functions granted to your login alone"},
        {"42501", "permission denied for large object 16384", "the right to read large objects"},
        {"42501", "must be superuser or have privileges of pg_read_all_settings to examine \"data_directory\"",
         "the right to see settings that only a superuser may see"},
        {"42501",
         "must be superuser or have privileges of the pg_execute_server_program role to COPY to or from an external program",
         "the right to run programs or use files on the server"},
        {"42704", "user mapping not found for \"pg_read_all_data\"", "the user mappings of foreign tables"},
        {"42501", "permission denied for table secrets", "what was granted to your login alone"},
        // Refusals of other kinds keep their own words.
        {"42704", "type \"nope\" does not exist", std::nullopt},
        {"25006", "cannot execute INSERT in a read-only transaction", std::nullopt},
        {"", "Read-only runs cannot call lo_export: turn on Allow writes on Local", std::nullopt},
    };
    for (const auto& [sqlstate, message, lacks] : cases) {
        const auto said = dbhelper::read_role_lacks(sqlstate, message);
        // No value means the caller keeps the original message, so the expectation is then an
        // empty optional and not an empty sentence.
        EXPECT_EQ(said, lacks ? std::optional(opening + *lacks + closing) : std::nullopt) << message;
    }
}

// The limits of a read-only run last only as long as its transaction and role do. A COMMIT would
// end the transaction, and SET ROLE or SET transaction_read_only = off would lift a limit from
// inside it, so these are refused by how the statement begins.
TEST(ReadOnlyRefusal, refuses_what_would_end_or_change_its_own_transaction) {
    const std::string own = "Read-only runs cannot end or change their own transaction: turn on Allow writes on Local";
    // Letter case and leading comments make no difference, and a lone carriage return ends a "--"
    // comment, so "-- c\rCOMMIT" is a COMMIT. One word is not always enough: PREPARE TRANSACTION
    // is refused but PREPARE q AS passes, and SET is refused for the role, the session's user and
    // transaction settings but not for statement_timeout or search_path.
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
