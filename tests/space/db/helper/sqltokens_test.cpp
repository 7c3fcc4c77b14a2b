/*
 * Runs short SQL statements through tokenize_sql and compares the complete token list with an
 * expected line of text. A missing, extra or reordered token therefore fails a row, as does a
 * wrong kind or text. The function shown does the flattening, and the test is a table of
 * statements fed to it.
 */
#include "space/db/helper/sqltokens.h"

#include <gtest/gtest.h>

namespace {

using dbhelper::SqlTokenKind;

// The tokens as "kind:text" words, to compare a whole statement at once.
std::string shown(std::string_view sql) {
    std::string out;
    for (const dbhelper::SqlToken& token : dbhelper::tokenize_sql(sql)) {
        const char* kind = token.kind == SqlTokenKind::word          ? "w"
                           : token.kind == SqlTokenKind::quoted_name ? "q"
                           : token.kind == SqlTokenKind::string      ? "s"
                           : token.kind == SqlTokenKind::number      ? "n"
                           : token.kind == SqlTokenKind::parameter   ? "p"
                                                                     : "y";
        // A string token prints as a bare "s:" in the table below, because its text is expected to
        // be empty: the contents of a literal must not come through as words.
        out += (out.empty() ? "" : " ") + std::string(kind) + ":" + token.text;
    }
    return out;
}

TEST(SqlTokens, words_are_folded_and_quotes_comments_skipped) {
    // The backslash rows differ only by the E prefix. In E'a\'b' the backslash keeps the quote
    // inside the literal, while in 'a\' it is an ordinary character and the next quote closes the
    // string, so x is a word in both.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"SELECT Pg_Sleep(1)", "w:select w:pg_sleep y:( n:1 y:)"},
        {"select 'pg_sleep(1)'", "w:select s:"},
        {"select 'it''s -- not a comment', x", "w:select s: y:, w:x"},
        {"select E'a\\'b', x", "w:select s: y:, w:x"},
        {"select 'a\\', x", "w:select s: y:, w:x"},
        {"select b'01', X'ff', n'x'", "w:select s: y:, s: y:, s:"},
        {"select \"My\"\"Name\"", "w:select q:My\"Name"},
        {"select U&\"d\\0061t\\+000061\"", "w:select q:data"},
        {"select U&\"d!0061ta\" UESCAPE '!'", "w:select q:data"},
        {"select U&'x'", "w:select s:"},
        {"select $$ a ' b $$, $tag$ $$ x $tag$, $1", "w:select s: y:, s: y:, p:$1"},
        {"select a$b", "w:select w:a$b"},
        {"select 1 -- pg_sleep(1)\n, 2", "w:select n:1 y:, n:2"},
        // A lone carriage return ends a line comment too, as the server reads it.
        {"COPY (SELECT 1) --\rTO PROGRAM 'id'", "w:copy y:( w:select n:1 y:) w:to w:program s:"},
        {"-- first line\rSELECT pg_read_file('x')", "w:select w:pg_read_file y:( s: y:)"},
        {"select /* a /* nested */ pg_sleep(1) */ 3", "w:select n:3"},
        {"select 1.5e3, .5", "w:select n:1.5e3 y:, n:.5"},
        {"x.y", "w:x y:. w:y"},
        {"select 'unclosed", "w:select s:"},
    };
    for (const auto& [sql, tokens] : cases) EXPECT_EQ(shown(sql), tokens) << sql;
}

}  // namespace
