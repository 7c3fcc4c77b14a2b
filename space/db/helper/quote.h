#pragma once
// The helper's own SQL text pieces: identifiers in double quotes, literals
// for the preview text a user reads (never for text that runs), and the
// count of statements in a text.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace dbhelper {

// "name" with each " doubled; refused when the name holds a NUL byte,
// which no PostgreSQL name can and which would cut the statement short.
std::expected<std::string, std::string> quote_name(std::string_view name);
// "schema"."name".
std::expected<std::string, std::string> quote_table(std::string_view schema, std::string_view name);
// 'text' with each ' doubled, or NULL: for showing a statement only.
std::string shown_literal(const std::optional<std::string>& value);

// The statements of a text: the pieces between top-level semicolons that
// hold more than white space and comments. Quotes, quoted names, dollar
// quotes and comments are read as the server reads them.
std::size_t count_statements(std::string_view sql);

}  // namespace dbhelper
