#pragma once
// The simple statements of a Python source as the language reads them: a
// UTF-8 byte-order mark skipped, comments dropped, strings (triple-quoted
// ones and those with prefixes) kept whole, lines joined inside brackets and
// after a backslash, and a logical line cut at ";" and at the ":" of a
// compound statement's header ("if x: import y" gives "if x" and
// "import y"). Not a parser: what the statements mean is the caller's.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scan {

struct PythonStatement {
    std::uint32_t from = 0, size = 0;  // its text in PythonStatements::buffer, trimmed
    std::uint64_t line = 0;            // where it starts, from 1
    // Columns before the logical line it belongs to (a tab counts as one);
    // a statement after ";" or ":" on that line has the line's indent + 1.
    std::uint32_t indent = 0;
};

struct PythonStatements {
    std::string buffer;  // the statements' text, white space runs outside strings as one blank
    std::vector<PythonStatement> statements;
    std::string_view text(const PythonStatement& statement) const {
        return std::string_view(buffer).substr(statement.from, statement.size);
    }
};

// All statements, or with `first_words`, only those that begin with one of
// them as a whole word (the others are read, not kept).
PythonStatements python_statements(std::string_view text, std::span<const std::string_view> first_words = {});

}  // namespace scan
