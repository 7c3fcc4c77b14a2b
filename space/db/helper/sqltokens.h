#pragma once
// SQL text cut into the tokens the server would see, so that checks on a
// statement look at its words and never at what sits inside a string, a
// quoted name, a dollar quote or a comment. Read as the server reads text
// with standard_conforming_strings on.

#include <string>
#include <string_view>
#include <vector>

namespace dbhelper {

enum class SqlTokenKind {
    word,         // a keyword or plain name, lower-cased as the server folds it
    quoted_name,  // "Name" or U&"Name", unquoted, its case kept
    string,       // any string or dollar-quoted text; its content is not kept
    number,
    parameter,    // $1
    symbol,       // one punctuation character: ( ) , ; . and operator characters
};

struct SqlToken {
    SqlTokenKind kind = SqlTokenKind::symbol;
    std::string text;
    bool operator==(const SqlToken&) const = default;
};

std::vector<SqlToken> tokenize_sql(std::string_view sql);

// A word or a quoted name: the forms a name can be written in.
bool is_name(const SqlToken& token);

}  // namespace dbhelper
