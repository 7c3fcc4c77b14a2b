#pragma once
// The Data tab's sheets over the page: a long value's edit, the new row's
// fields, the delete's confirmation and progress, and a cell's whole value.
// Each exists exactly while its record in the page state does.

#include <string>

#include "space/db/pageframe.h"

namespace db {

// The viewer for a cell's whole value: JSON when the type names json, or the
// trimmed value is enclosed in braces or brackets and parses.
ValueViewer view_whole_value(std::string column, std::string type, std::string text);

// "Delete this row?" or "Delete {n} rows?".
std::string delete_title(std::size_t rows);
// The progress of a running delete: "Deleting…" or "Deleting {i} of {n}…".
std::string delete_progress(std::size_t at, std::size_t rows);

// Draws the sheets in their order and applies their answers; each frame
// after the tab's body, before the pump.
void draw_row_sheets(quorl::Ctx& ctx, TabFrame& frame);

}  // namespace db
