// The data grid: a bordered, scrolling table with a header that stays at the
// top, resizable columns, sort requests, check-box row selection, keyboard
// navigation over rows and columns (the view follows the current cell) and
// row virtualisation. The caller owns the rows: it builds
// only the range data_grid returns, with grid_row and the cell calls, and
// closes the grid with grid_end.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/quorl.h"

namespace quorl {

constexpr std::size_t kMaxGridColumns = 32;
// The shown columns and, past them, one fixed end column (a row's actions).
constexpr std::size_t kGridColumnSlots = kMaxGridColumns + 1;
constexpr float kGridHeaderHeight = 40;
constexpr float kGridCheckWidth = 44;
constexpr float kGridMinColumn = 60, kGridMaxColumn = 900;
constexpr std::uint32_t kGridScrollKey = 0x5C011;
constexpr std::uint32_t kGridHeaderKey = 0x4EAD;
constexpr std::uint32_t kGridSelectAllKey = 0xA11;
constexpr std::uint32_t kGridRowCheckKey = 0xC4E;
constexpr std::uint32_t kGridRowSalt = 0x811C9FCE;
constexpr std::uint32_t kGridHeaderSalt = 0x811C9924;
constexpr std::uint32_t kGridHandleSalt = 0x811C9A20;

struct GridColumn {
    std::string_view label;
    float width = 0;            // 0 or less: 150
    std::uint8_t alignment = 0; // 0 start, 1 centre, 2 end (tabular digits)
    bool sortable = false;
    bool fixed = false; // no resize handle
};

struct SortState {
    std::int32_t column = -1;
    bool descending = false;
};

struct GridOptions {
    float width = 0;
    std::uint8_t width_kind = 0; // 0: fill; else a SizeKind + 1
    float height = 0;
    std::uint8_t height_kind = 0;
    std::vector<std::uint8_t>* selection = nullptr; // one flag per row; check boxes when given
    SortState* sort = nullptr;
    std::int32_t* current_row = nullptr;
    std::int32_t* current_column = nullptr; // moved by Left and Right
    float row_height = 0; // 0 or less: 40
    bool striped = false;
    // A column that stays at the left edge when the rows scroll sideways
    // (the one that names a row); -1: none.
    std::int32_t pinned_column = -1;
};

struct GridState {
    std::array<float, kGridColumnSlots> widths{};
    std::int32_t resizing = -1;
    float drag_start_x = 0, drag_start_width = 0;
    std::int32_t current = -1, anchor = -1;
    std::int32_t current_column = -1;
    bool initialised = false;
};

// The open grid, between data_grid and grid_end.
struct GridContext {
    bool open = false;
    std::size_t columns = 0;
    std::array<std::uint8_t, kGridColumnSlots> alignment{};
    std::array<float, kGridColumnSlots> widths{};
    std::vector<std::uint8_t> selection;
    bool has_selection = false;
    std::size_t next_cell = 0;
    std::uint32_t id = 0;
    std::int32_t rows = 0;
    float row_height = 40;
    float content_width = 0, extra_width = 0;
    // The pinned column: where it starts in the row, how far it is moved to
    // stay in view, and how much of each other column it covers.
    std::int32_t pinned = -1;
    float pinned_left = 0, pinned_shift = 0;
    std::array<float, kGridColumnSlots> covered{};
    // Columns far enough out of the view sideways that their cells' content
    // is not built: the cell keeps its width, the row its length.
    std::array<bool, kGridColumnSlots> out_of_view{};
    // The row's open cell, and the cell that neighbouring out-of-view cells
    // widen instead of each making one of their own (-1: none).
    bool cell_open = false;
    std::int32_t merged_cell = -1;
    bool bar_band = false; // the sideways bar shows under the last row
    Colour row_background = 0;
    std::int32_t first = 0, end = 0;
    std::int32_t row = -1, current_row = -1, current_column = -1;
    std::int32_t clicked_column = -1; // of the row grid_row last reported clicked
    bool striped = false, row_open = false, focused = false, focus_visible = false;
};

// The id of index i among the ids of one kind (rows, header cells, handles).
std::uint32_t grid_index_id(std::uint32_t grid, std::uint32_t salt, std::uint32_t index);

// Returns the rows to build: [first, end).
std::pair<std::int32_t, std::int32_t> data_grid(Ctx& ctx, std::string_view label, std::span<const GridColumn> columns,
                                                std::int32_t rows, const GridOptions& options = {});
bool grid_row(Ctx& ctx, std::int32_t row);
// The column under the click that grid_row just reported; -1 outside the
// value columns (the tick column) or when the row was not clicked.
std::int32_t grid_clicked_column(Ctx& ctx);
// Opens the row's next cell; false when its column is out of view sideways,
// where what the caller would put in it would not show.
bool grid_cell(Ctx& ctx);
void grid_cell_text(Ctx& ctx, std::string_view text);
// The width a cell needs to show this much content whole: its padding
// around it. `grid_text_width` is the width grid_cell_text's text takes.
float grid_cell_width_for(const Ctx& ctx, float content_width);
float grid_text_width(Ctx& ctx, std::string_view text, bool tabular);
void grid_end(Ctx& ctx, const GridOptions& options = {});

} // namespace quorl
