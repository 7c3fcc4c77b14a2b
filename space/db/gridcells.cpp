#include "space/db/gridcells.h"

#include <algorithm>

#include "space/db/columns.h"
#include "space/db/datatab.h"
#include "space/db/rowsheets.h"
#include "ui/widgets/button.h"

namespace db {
namespace {

constexpr std::string_view glyph_open = "\xEE\x84\x93";  // U+E113
constexpr std::size_t measured_rows = 200;  // a column's width is read from its first rows
constexpr float long_text_size = 13;
// The open button of a long value and the gap before it.
constexpr float open_button_room = 36;

void null_cell(quorl::Ctx& ctx) { quorl::text(ctx, "NULL", 3, 10.5f, quorl::theme_marker(7), false); }

void long_value_cell(quorl::Ctx& ctx, std::string_view shown, std::string_view name, std::string_view type,
                     const std::string& whole, std::optional<ValueViewer>& opened) {
    quorl::Style cut;
    cut.width = quorl::fill();
    quorl::row(ctx, cut);
    quorl::text(ctx, shown, 0, long_text_size, quorl::theme_marker(5), false);
    quorl::end_container(ctx);
    quorl::ButtonOptions open;
    open.size = quorl::kSizeSmall;
    open.variant = quorl::kButtonGhost;
    open.tooltip = "Open the whole value";
    if (quorl::icon_button(ctx, glyph_open, open)) opened = view_whole_value(std::string(name), std::string(type), whole);
}

}  // namespace

CellDisplay cell_display(std::string_view type, const std::optional<std::string>& value) {
    if (!value) return {CellShow::Null, {}};
    return {is_long_cell(type, *value) ? CellShow::Long : CellShow::Short, shown_cell_text(type, *value)};
}

void draw_cell(quorl::Ctx& ctx, std::size_t column, std::string_view name, std::string_view type,
               const std::optional<std::string>& value, bool interactive, std::optional<ValueViewer>& opened) {
    const CellDisplay display = cell_display(type, value);
    if (!interactive && display.show == CellShow::Short) {
        quorl::grid_cell_text(ctx, display.text);
        return;
    }
    if (!quorl::grid_cell(ctx)) return;
    quorl::push_id(ctx, std::uint32_t(column));
    if (display.show == CellShow::Null) {
        null_cell(ctx);
    } else if (display.show == CellShow::Long) {
        long_value_cell(ctx, display.text, name, type, *value, opened);
    } else {
        quorl::Style line;
        line.width = quorl::fill();
        line.justify = is_numeric_type(type) ? quorl::Justify::End : quorl::Justify::Start;
        quorl::row(ctx, line);
        quorl::text(ctx, display.text, 0, 13, quorl::theme_marker(5), false);
        quorl::end_container(ctx);
    }
    quorl::pop_id(ctx);
}

float shown_column_width(quorl::Ctx& ctx, const ResultColumn& column, std::size_t index,
                         const std::vector<ResultRow>& rows) {
    float width = column_width_for_type(column.type, column.name);
    const bool numeric = is_numeric_type(column.type);
    const std::size_t count = std::min(rows.size(), measured_rows);
    for (std::size_t i = 0; i < count && width < max_column_width; ++i) {
        if (index >= rows[i].size() || !rows[i][index]) continue;  // the NULL mark is narrower than any type's width
        const CellDisplay shown = cell_display(column.type, rows[i][index]);
        float content = quorl::grid_text_width(ctx, shown.text, numeric);
        if (shown.show == CellShow::Long) content += open_button_room;
        width = std::max(width, quorl::grid_cell_width_for(ctx, content));
    }
    return std::min(width, max_column_width);
}

void sql_results_grid(quorl::Ctx& ctx, std::string_view label, std::span<const quorl::GridColumn> grid_columns,
                      const quorl::GridOptions& options, const std::vector<std::size_t>& order,
                      const std::vector<ResultRow>& rows, const std::vector<ResultColumn>& columns,
                      std::optional<ValueViewer>& opened) {
    const auto [first, end] = quorl::data_grid(ctx, label, grid_columns, std::int32_t(rows.size()), options);
    const std::size_t count = std::min(grid_columns.size(), columns.size());
    static const std::optional<std::string> null;
    for (std::int32_t r = std::max(first, 0); r < end; ++r) {
        quorl::grid_row(ctx, r);
        if (std::size_t(r) >= order.size() || order[std::size_t(r)] >= rows.size()) continue;
        const ResultRow& row = rows[order[std::size_t(r)]];
        for (std::size_t k = 0; k < count; ++k)
            draw_cell(ctx, k, columns[k].name, columns[k].type, k < row.size() ? row[k] : null, false, opened);
    }
    quorl::grid_end(ctx, options);
}

}  // namespace db
