// Simple data tables: table_begin opens a bordered frame that scrolls
// sideways, draws the header (sortable cells when the caller keeps a sort
// state), a divider and, for a table of fixed height, the body's own scroll
// area. Rows then alternate table_next_cell with cell contents; the row and
// end steps work on the TableRecord that table_begin pushes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ui/quorl.h"

namespace quorl {

struct TableColumn {
    std::string_view title;
    float width = 0;
    std::uint8_t width_kind = 0; // 0 fill with weight 1, else as LabelOptions' width_kind
    std::uint8_t align = 0;      // Justify of the cell's content
    bool sortable = false;
};

// Owned by the caller, who sorts its rows; the header only changes it.
struct TableSort {
    std::int32_t column = -1;
    bool descending = false;
};

struct TableOptions {
    TableSort* sort = nullptr;
    float height = 0;
    std::uint8_t height_kind = 0; // 0: as tall as the rows
    bool striped = false;
    bool compact = false;
    std::uint8_t row_sense = 0; // interact senses of the rows
};

constexpr std::uint32_t kTableScrollKey = 0x7AB1E5u;
constexpr float kTableHeaderHeight = 38;
constexpr float kTableGuessWidth = 96; // a column that is not fixed, for the preferred width

// Always true; close the table with the table end step.
bool table_begin(Ctx& ctx, std::string_view label, std::span<const TableColumn> columns,
                 const TableOptions& options = {});
// Closes the open cell of the current row and opens the next one.
void table_next_cell(Ctx& ctx);
// The preferred width of a table's content.
float table_content_width(std::span<const TableColumn> columns);

} // namespace quorl
