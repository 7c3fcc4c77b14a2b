#pragma once
// The Data tab's parts that are plain rules of the page state: the grid's
// id and row count, double clicks, ticks and the delete button's text. The
// drawing is data_tab (pageframe.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/db/page.h"

namespace db {

// The most rows the grid counts; a larger count or estimate is cut here.
inline constexpr std::int64_t max_grid_rows = 2147483647;
inline constexpr float data_row_height = 32;
// The edit bar's height, which its place keeps while no cell is edited.
inline constexpr float edit_bar_height = 36;

// "dbgrid:{schema}.{table}:{hash}" with the shown columns' hash in hex, so
// another column set gives the grid fresh widths and scroll.
std::string grid_label(const TableInfo& table, const std::vector<const ColumnInfo*>& shown);
// The shown columns: the table's, limited to the chosen ones when any are.
std::vector<const ColumnInfo*> shown_columns(const TableInfo& table, const std::vector<std::string>& chosen);
// Where a column stands among the shown ones, for the header sort; nothing
// when it is not shown.
std::optional<std::int32_t> sort_position(const TableInfo& table, const std::vector<std::string>& chosen,
                                          std::string_view column);
// The exact count when known, else the estimate, clamped to 0..2^31-1.
std::int32_t grid_row_count(bool count_known, std::uint64_t count, std::int64_t estimate);
std::string row_count_text(bool count_known, std::uint64_t count, std::int64_t estimate);
// What the grid of a table without rows says under "No rows": whether the
// filters in force hide them or the table holds none.
std::string_view empty_grid_detail(std::size_t filters);
// The width of the grey bar that stands for a cell of a row not read yet:
// 24 to 64 pixels by row and column.
float placeholder_width(std::int32_t row, std::size_t column);
// "1,234,567".
std::string grouped(std::uint64_t n);
// Records a click on a cell; true when it completes a double click (the same
// cell, under 0.45 seconds after the first), which a third click does not.
bool note_cell_click(CellClick& last, std::int32_t row, std::int32_t column, double now);
// The column F2 edits: the selected one taken modulo the shown columns;
// nothing when no column is shown.
std::optional<std::int32_t> f2_column(std::int32_t selected, std::size_t shown);
// The order the rows are read in: the user's sort keys, then the primary
// key's columns not among them, so that an updated row keeps its place and
// the windows of one page never overlap or leave a row out.
std::vector<OrderItem> row_order(const TableInfo& table, const std::vector<OrderItem>& sort);
// The shown column that names a row, kept in view when the grid scrolls
// sideways: the first primary key column, else the first; -1 with none.
std::int32_t key_column(const std::vector<const ColumnInfo*>& shown);
// "{n} more columns" (or "1 more column") for the table's columns the grid
// leaves out; empty when it shows them all.
std::string hidden_columns_text(std::size_t table_columns, std::size_t shown);
// "Delete 1 row", or "Delete {n} rows" with n capped at 1000.
std::string delete_label(std::size_t ticked);
// The filter popover's operators, in the order it lists them.
inline constexpr std::size_t filter_operator_count = 9;
// A filter from the popover's inputs; nothing without a column, for an
// operator outside the list, or an empty value where one is needed. The
// value travels as data: the helper binds it.
std::optional<Filter> make_filter(const std::optional<std::string>& column, std::size_t op, const std::string& value);
// "{column} {operator}[ {value cut to 24 characters}]".
std::string filter_label(const Filter& filter);

// A short cell's text: a boolean column's t and f as true and false, any
// other value on one line, cut to 80 characters.
std::string shown_cell_text(std::string_view type, std::string_view value);
// Whether a cell is cut or holds JSON-like text, and so offers its whole
// value: more than 80 characters, or a json column's or a {…} or […] value.
bool is_long_cell(std::string_view type, std::string_view value);

// Keeps one tick per fetched row: grows to `fetched`, never to the estimate.
void fit_ticks(std::vector<std::uint8_t>& ticks, std::size_t fetched);

}  // namespace db
