#pragma once
// How the database page shows a column's type and a value: the short type
// name of the headers, a grid column's starting width, whether its cells
// are numbers (right-aligned), and cutting a text to a number of
// characters. Pure functions of their texts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace db {

// The cut lengths the page uses.
inline constexpr std::size_t header_error_characters = 90;
inline constexpr std::size_t cell_characters = 80;
inline constexpr std::size_t chip_value_characters = 24;
inline constexpr std::size_t edit_bar_type_characters = 11;
inline constexpr std::size_t short_type_characters = 18;

// The widest a grid column starts.
inline constexpr float max_column_width = 420;

std::string short_type_name(std::string_view type);
// Whether the column's values are points in time, which the table view reads
// and shows in UTC whatever zone the database or the login sets.
bool shown_in_utc(std::string_view type);
float column_width_for_type(std::string_view type, std::string_view header);
bool is_numeric_type(std::string_view type);
// The first `limit` characters (code points) and "…" when the text is longer.
std::string cut_text(std::string_view text, std::size_t limit);

// A row count in short form: 950, 1.2k, 34k, 5.6M, 7.8B; empty when unknown.
std::string format_approx_count(std::int64_t count);
// Characters (code points) of a UTF-8 text; a stray byte counts as one.
std::size_t character_count(std::string_view text);

}  // namespace db
