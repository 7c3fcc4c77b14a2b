/*
 * Checks how names and values are quoted for SQL and how many statements a text holds. These are
 * plain functions on text, so no server is needed.
 */
#include "space/db/helper/quote.h"

#include <gtest/gtest.h>

namespace {

TEST(HelperQuoting, names_double_their_quotes) {
    EXPECT_EQ(dbhelper::quote_name("plain"), "\"plain\"");
    EXPECT_EQ(dbhelper::quote_name("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(dbhelper::quote_name("x\"; DROP TABLE t;--"), "\"x\"\"; DROP TABLE t;--\"");
    EXPECT_EQ(dbhelper::quote_table("my schema", "T"), "\"my schema\".\"T\"");
    // A name with a zero byte gives no result at all, not a shortened name.
    EXPECT_FALSE(dbhelper::quote_name(std::string("a\0b", 3)).has_value());
    EXPECT_EQ(dbhelper::shown_literal("it's"), "'it''s'");
    EXPECT_EQ(dbhelper::shown_literal(std::nullopt), "NULL");
}

TEST(HelperQuoting, counts_statements_as_the_server_splits_them) {
    // A semicolon counts only outside strings, quoted names, dollar quotes and comments, and empty
    // statements add nothing. In E'\'; the backslash keeps the string open, $$ does not close
    // $tag$, comments nest, and $1 is a parameter and opens no quote.
    const std::vector<std::pair<const char*, std::size_t>> cases = {
        {"", 0},
        {"  -- only a comment\n", 0},
        {";;", 0},
        {"SELECT 1", 1},
        {"SELECT 1;", 1},
        {"SELECT 1; ", 1},
        {"COMMIT; INSERT INTO t VALUES (1)", 2},
        {"SELECT ';' AS x", 1},
        {"SELECT 'it''s; here'", 1},
        {"SELECT E'\\'; DROP TABLE t; --'", 1},
        {"SELECT \"a;b\" FROM t", 1},
        {"SELECT $$;$$, $tag$ ; $$ ; $tag$", 1},
        {"SELECT 1 /* ; /* nested ; */ ; */", 1},
        {"SELECT 1 -- ; \n; SELECT 2", 2},
        {"SELECT $1; SELECT 2", 2},
        {"select 1;/* c */", 1},
        {"-- a comment on a line of its own\rSELECT 1", 1},
        {"SELECT 1 --\r; SELECT 2", 2},
    };
    for (const auto& [sql, count] : cases) EXPECT_EQ(dbhelper::count_statements(sql), count) << sql;
}

}  // namespace
