/*
 * Checks the splitting of Python source into statements, each with the line it starts on, its
 * indent and its text with comments gone and blanks run together. Later code can then match on
 * whole statements without caring how the source was wrapped. An optional list of first words
 * narrows the result to statements that begin with one of them.
 */
#include "space/scan/pysource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "line:indent text" per statement.
std::vector<std::string> shown(const scan::PythonStatements& read) {
    std::vector<std::string> out;
    for (const scan::PythonStatement& s : read.statements)
        out.push_back(std::to_string(s.line) + ":" + std::to_string(s.indent) + " " + std::string(read.text(s)));
    return out;
}

using Lines = std::vector<std::string>;

TEST(PythonStatements, statements_keep_the_line_they_start_on_and_their_indent) {
    struct Case {
        const char* what;
        const char* text;
        Lines statements;
    };
    // A statement that follows a colon or semicolon on the same line gets the indent of the first
    // one plus one, not its own column. After the continuation, b = 3 sits on a line with four
    // blanks, yet reads 2:1 because its statement began at indent 0.
    const Case cases[] = {
        {"a call over several lines is one statement on its first line",
         "@app.post(\n    \"/items\",  # why\n    code=201,\n)\ndef f(): pass\n",
         {"1:0 @app.post( \"/items\", code=201, )", "5:0 def f()", "5:1 pass"}},
        {"a triple-quoted string keeps its lines, and counts them",
         "x = '''a\nb'''\n  y = 1\n", {"1:0 x = '''a\nb'''", "3:2 y = 1"}},
        {"a tab counts as one column", "class C:\n\tdef get(self): ...\n", {"1:0 class C", "2:1 def get(self)", "2:2 ..."}},
        {"blanks run together outside strings, never inside", "a  =\t'x  y'", {"1:0 a = 'x  y'"}},
        {"a continuation joins the next line", "a = 1 + \\\n    2; b = 3\n", {"1:0 a = 1 + 2", "2:1 b = 3"}},
        {"a byte-order mark is no text", "\xEF\xBB\xBF" "a = 1\n", {"1:0 a = 1"}},
        {"an unclosed bracket runs to the end", "f(a,\n  b\n", {"1:0 f(a, b"}},
        {"a comment alone gives nothing", "  # nothing\n\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(scan::python_statements(c.text)), c.statements) << c.what;
}

// The first word must match whole, so imports = 1 and fromage() drop out. The import after x = 2;
// still counts, as it begins a statement of its own.
TEST(PythonStatements, first_words_keep_only_the_statements_that_begin_with_them) {
    static constexpr std::string_view kWords[] = {"import", "from"};
    EXPECT_EQ(shown(scan::python_statements("imports = 1\nimport a\nx = 2; from b import c\nfromage()\n", kWords)),
              (Lines{"2:0 import a", "3:1 from b import c"}));
}

}  // namespace
