/*
 * Writes names and values as SQL text, and counts the statements of a script by scanning its
 * characters, without a full parse. quote_table() builds on quote_name() and passes its error on.
 * The scan has to recognise comments, quoted text and dollar quotes, because a semicolon inside
 * them separates nothing.
 */
#include "space/db/helper/quote.h"

namespace dbhelper {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
// Bytes from 0x80 up count as letters, so UTF-8 names pass whole; the cast is needed where char is
// signed and such bytes are negative.
bool is_tag_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

std::expected<std::string, std::string> quote_name(std::string_view name) {
    // SQL travels as NUL-ended text, so a NUL in a name would cut the statement short.
    if (name.find('\0') != std::string_view::npos) return std::unexpected(std::string("A name holds a NUL character."));
    std::string out = "\"";
    for (char c : name) {
        // Doubling keeps the mark inside the name: a"b becomes "a""b".
        if (c == '"') out += "\"\"";
        else out.push_back(c);
    }
    out += '"';
    return out;
}

std::expected<std::string, std::string> quote_table(std::string_view schema, std::string_view name) {
    auto s = quote_name(schema);
    if (!s) return s;
    auto n = quote_name(name);
    if (!n) return n;
    return *s + "." + *n;
}

std::string shown_literal(const std::optional<std::string>& value) {
    // Bare NULL stands for an absent value; the text NULL comes out in quotes.
    if (!value) return "NULL";
    std::string out = "'";
    for (char c : *value) {
        if (c == '\'') out += "''";
        else out.push_back(c);
    }
    out += '\'';
    return out;
}

std::size_t count_statements(std::string_view sql) {
    std::size_t count = 0;
    bool content = false;  // the current piece holds more than space and comments
    std::size_t i = 0;
    const std::size_t n = sql.size();
    int paren = 0;
    while (i < n) {
        const char c = sql[i];
        if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            // The server ends a line comment at either line break.
            while (i < n && sql[i] != '\n' && sql[i] != '\r') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            // Block comments nest.
            int depth = 1;
            i += 2;
            while (i < n && depth > 0) {
                if (sql[i] == '/' && i + 1 < n && sql[i + 1] == '*') {
                    ++depth;
                    i += 2;
                } else if (sql[i] == '*' && i + 1 < n && sql[i + 1] == '/') {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            }
            continue;
        }
        if (is_space(c)) {
            ++i;
            continue;
        }
        // Semicolons in parentheses do not split, as in a rule with several actions. Empty pieces
        // are not counted: "select 1; ; select 2" gives 2.
        if (c == ';' && paren == 0) {
            if (content) ++count;
            content = false;
            ++i;
            continue;
        }
        content = true;
        if (c == '(') ++paren;
        else if (c == ')' && paren > 0) --paren;
        if (c == '\'' || c == '"') {
            // A quote ends at its lone closing mark; a doubled one stays inside.
            // E'' strings also take backslash escapes.
            const bool escapes = c == '\'' && i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') &&
                                 (i < 2 || !is_tag_char(sql[i - 2]));
            ++i;
            while (i < n) {
                if (escapes && sql[i] == '\\') {
                    // Steps over the escaped character, so \' does not end the string. This may
                    // pass the end of the text, which the loop conditions allow for.
                    i += 2;
                    continue;
                }
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            continue;
        }
        // A dollar sign right after a name character belongs to that name, as in a$b. A tag cannot
        // start with a digit, so the parameter $1 opens no quote.
        if (c == '$' && (i == 0 || !is_tag_char(sql[i - 1]))) {
            std::size_t end = i + 1;
            while (end < n && is_tag_char(sql[end]) && !(sql[end] >= '0' && sql[end] <= '9' && end == i + 1)) ++end;
            if (end < n && sql[end] == '$') {
                const std::string_view tag = sql.substr(i, end - i + 1);
                const std::size_t close = sql.find(tag, end + 1);
                // The search starts behind the opening tag, so that tag cannot match itself; an
                // unclosed quote takes the rest of the text.
                i = close == std::string_view::npos ? n : close + tag.size();
                continue;
            }
        }
        ++i;
    }
    // The last statement may lack its semicolon.
    if (content) ++count;
    return count;
}

}  // namespace dbhelper
