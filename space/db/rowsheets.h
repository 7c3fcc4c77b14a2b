#pragma once
// The Data tab's sheets over the page: a long value's edit, the new row's
// fields, the delete's confirmation and progress, and a cell's whole value.
// Each exists exactly while its record in the page state does.

#include <string>
#include <string_view>
#include <vector>

#include "space/db/pageframe.h"

namespace db {

// The viewer for a cell's whole value: JSON when the type names json, or the
// trimmed value is enclosed in braces or brackets and parses.
ValueViewer view_whole_value(std::string column, std::string type, std::string text);

// "Delete this row?" or "Delete {n} rows?".
std::string delete_title(std::size_t rows);
// The progress of a running delete: "Deleting…" or "Deleting {i} of {n}…".
std::string delete_progress(std::size_t at, std::size_t rows);
// A row statement as the sheet shows it: its WHERE and each AND of it on a
// line of their own, so that a key of several columns fits the sheet's
// width. Quoted names and values are never split.
std::string statement_by_clause(std::string_view statement);

// The most columns the Columns sheet lets the grid show.
inline constexpr std::size_t max_chosen_columns = 32;
// The chosen-columns list the Columns sheet's ticks give: the ticked names
// in table order, at most 32; empty (all) when every column is ticked and
// there are at most 32; with nothing ticked the first 32, or all.
std::vector<std::string> column_choice(const std::vector<std::string>& names, const std::vector<std::uint8_t>& ticks);
// "{n} chosen." or "{n} chosen: the first 32 are shown.".
std::string chosen_hint(std::size_t ticked);
// Opens the Columns sheet with a tick for each shown column.
void open_columns_sheet(DbPage& page);

// Draws the sheets in their order and applies their answers; each frame
// after the tab's body, before the pump (the page begins the frame's sheets).
void draw_row_sheets(quorl::Ctx& ctx, TabFrame& frame);

}  // namespace db
