#pragma once
// The records behind the table view's editor sheets: one cell of a shown row
// and the fields of a new row, with what identifies a row in the database.
// No SQL is built here; the helper binds the values.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/db/cells.h"
#include "space/db/schema.h"

namespace db {

// One primary key column of a row; its value is never NULL.
struct KeyPart {
    std::string column;
    std::string type;
    std::string value;
    bool operator==(const KeyPart&) const = default;
};

struct CellEdit {
    std::vector<KeyPart> key;  // in primary key order
    ColumnInfo column;
    std::vector<std::string> labels;  // the column's enum labels, if any
    CellValue value;
    std::int32_t row = 0;  // the view's own row number, handed back unchanged
    bool multi_line = false;
    CellKind kind = CellKind::Other;
    bool operator==(const CellEdit&) const = default;
};

enum class NewRowMode : std::uint8_t { UseDefault, SetNull, SetValue };

struct NewRowField {
    ColumnInfo column;
    std::vector<std::string> labels;
    CellValue value;
    NewRowMode mode = NewRowMode::UseDefault;
    CellKind kind = CellKind::Other;
    bool operator==(const NewRowField&) const = default;
};

// A cell's whole value, shown in a sheet of its own.
struct ValueViewer {
    std::string column;
    std::string type;
    std::string text;
    bool json = false;
    bool operator==(const ValueViewer&) const = default;
};

// A text cell longer than this opens in a multi-line field.
inline constexpr std::size_t max_single_line_characters = 120;

// A shown row's cells, one per shown column; absent is NULL.
using RowCells = std::vector<std::optional<std::string>>;

std::expected<CellEdit, std::string> open_cell_edit(const TableInfo& table, const std::vector<EnumType>& enum_types,
                                                    const std::vector<std::string>& shown_columns,
                                                    std::int32_t row, const RowCells& cells,
                                                    std::string_view column_name);
// The row's key parts in key order; nothing when the key is not shown whole
// or holds a NULL.
std::optional<std::vector<KeyPart>> row_key(const TableInfo& table, const std::vector<std::string>& shown_columns,
                                            const RowCells& cells);
std::vector<std::string> enum_labels(const std::vector<EnumType>& enum_types, const ColumnInfo& column);
NewRowField new_row_field(const ColumnInfo& column, const std::vector<std::string>& labels);
// Nothing when the field may be saved, else the message shown with it.
std::optional<std::string> check_new_row_field(const NewRowField& field);

}  // namespace db
