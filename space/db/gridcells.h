#pragma once
// One value of a database grid, drawn the same in the Data tab's rows and
// the SQL tab's results: a NULL is marked, a boolean column's t and f read
// true and false, and a long or JSON-like value is cut, with a button that
// opens it whole in the value sheet.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "space/db/rowedit.h"
#include "space/db/wire.h"
#include "ui/quorl.h"
#include "ui/widgets/grid.h"

namespace db {

enum class CellShow : std::uint8_t { Null, Short, Long };

struct CellDisplay {
    CellShow show = CellShow::Short;
    std::string text;  // as shown: on one line, cut to 80 characters
};

CellDisplay cell_display(std::string_view type, const std::optional<std::string>& value);

// Draws the next cell of the open grid row: column `column` (its name and
// type) holding `value`. An interactive cell (a writable table's) lays its
// content in a box of its own; the others are the grid's plain cells. A
// click on the open button of a long value fills `opened`.
void draw_cell(quorl::Ctx& ctx, std::size_t column, std::string_view name, std::string_view type,
               const std::optional<std::string>& value, bool interactive, std::optional<ValueViewer>& opened);

// A result column's starting width: the type's and the header's, or wider
// when a value of the first rows needs it to show whole (under the login's
// own DateStyle a date or a timestamp may be longer than its type's form),
// up to the widest a column starts.
float shown_column_width(quorl::Ctx& ctx, const ResultColumn& column, std::size_t index,
                         const std::vector<ResultRow>& rows);

// The grid of a finished query's rows, in the order `order` gives
// (positions into `rows`); a value asked to be opened whole fills `opened`.
void sql_results_grid(quorl::Ctx& ctx, std::string_view label, std::span<const quorl::GridColumn> grid_columns,
                      const quorl::GridOptions& options, const std::vector<std::size_t>& order,
                      const std::vector<ResultRow>& rows, const std::vector<ResultColumn>& columns,
                      std::optional<ValueViewer>& opened);

}  // namespace db
