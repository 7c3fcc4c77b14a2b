/*
 * Turns a cell of a shown row into an edit record and a column into a new-row field, and checks
 * such fields before they are saved. open_cell_edit goes from the column name to its shown
 * position to the row's key and stops with a message at the first step that fails, so a CellEdit
 * it returns carries the whole key. Nullability and defaults are read from ColumnInfo, labels from
 * the enum types passed in. The functions keep no state between calls.
 */
#include "space/db/rowedit.h"

#include <algorithm>

#include "space/db/writejob.h"

namespace db {

namespace {

std::optional<std::size_t> shown_index(const std::vector<std::string>& shown_columns, std::string_view name) {
    const auto found = std::find(shown_columns.begin(), shown_columns.end(), name);
    if (found == shown_columns.end()) return std::nullopt;
    return static_cast<std::size_t>(found - shown_columns.begin());
}

std::optional<std::string> null_refusal(const NewRowField& field) {
    if (field.column.nullable) return std::nullopt;
    return "This column cannot be NULL";
}

// Characters of UTF-8 text: every byte but continuation bytes.
std::size_t character_count(std::string_view text) {
    // The top two bits tell the bytes apart: "é" is C3 A9, where C3 masks to C0 and counts while
    // A9 masks to 80 and does not, giving 1.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::optional<std::vector<KeyPart>> row_key(const TableInfo& table, const std::vector<std::string>& shown_columns,
                                            const RowCells& cells) {
    // These point into table.columns, so the table must not change until the key is built.
    std::vector<const ColumnInfo*> key_columns;
    for (const auto& column : table.columns)
        if (column.key_position) key_columns.push_back(&column);
    if (key_columns.empty()) return std::nullopt;
    // Key order may differ from table order: column a at place 2 and column b at place 1 give the
    // key b, a.
    std::stable_sort(key_columns.begin(), key_columns.end(),
                     [](const ColumnInfo* a, const ColumnInfo* b) { return *a->key_position < *b->key_position; });
    std::vector<std::string> names;
    for (const auto* column : key_columns) names.push_back(column->name);
    const KeyValues values = key_values(names, shown_columns, cells);
    if (values.failed) return std::nullopt;
    std::vector<KeyPart> key;
    // Values pair with key_columns by index and are dereferenced unchecked, which is why the
    // failed test comes first.
    for (std::size_t i = 0; i < key_columns.size(); ++i)
        key.push_back({key_columns[i]->name, key_columns[i]->type, *values.values[i]});
    return key;
}

std::vector<std::string> enum_labels(const std::vector<EnumType>& enum_types, const ColumnInfo& column) {
    if (!column.user_type) return {};
    // The first match wins, whether the column gives the bare name or schema.name.
    for (const auto& enum_type : enum_types)
        if (*column.user_type == enum_type.name || *column.user_type == enum_type.schema + "." + enum_type.name)
            return enum_type.labels;
    return {};
}

std::expected<CellEdit, std::string> open_cell_edit(const TableInfo& table, const std::vector<EnumType>& enum_types,
                                                    const std::vector<std::string>& shown_columns,
                                                    std::int32_t row, const RowCells& cells,
                                                    std::string_view column_name) {
    const auto column = std::find_if(table.columns.begin(), table.columns.end(),
                                     [&](const ColumnInfo& c) { return c.name == column_name; });
    if (column == table.columns.end()) return std::unexpected("No such column");
    const auto index = shown_index(shown_columns, column_name);
    if (!index) return std::unexpected("That column is not shown");
    auto key = row_key(table, shown_columns, cells);
    if (!key) return std::unexpected("Show the primary key columns (and keep them not NULL) to edit this row");

    CellEdit edit;
    edit.key = std::move(*key);
    edit.column = *column;
    edit.labels = enum_labels(enum_types, *column);
    edit.kind = cell_kind(column->type, !edit.labels.empty());
    edit.row = row;
    // A row with fewer cells than shown columns reads as NULL at its missing end instead of being
    // indexed past it.
    if (*index >= cells.size() || !cells[*index]) {
        edit.value = {"", true};
    } else {
        edit.value.text = *cells[*index];
        // "t" and "true" become "true"; any other text, such as "f", becomes "false".
        if (edit.kind == CellKind::Bool)
            edit.value.text = edit.value.text == "t" || edit.value.text == "true" ? "true" : "false";
    }
    // JSON is multi-line at any length. For Other, 120 characters on one line stay single-line,
    // while 121, or one newline, do not. The remaining kinds keep the default false.
    if (edit.kind == CellKind::Json)
        edit.multi_line = true;
    else if (edit.kind == CellKind::Other)
        edit.multi_line =
            edit.value.text.find('\n') != std::string::npos || character_count(edit.value.text) > max_single_line_characters;
    return edit;
}

NewRowField new_row_field(const ColumnInfo& column, const std::vector<std::string>& labels) {
    NewRowField field;
    field.column = column;
    field.labels = labels;
    field.kind = cell_kind(column.type, !labels.empty());
    // A column that can be left out of the insert starts that way; one that is NOT NULL without a
    // default has to start with a value.
    if (column.default_value || column.nullable) {
        field.mode = NewRowMode::UseDefault;
    } else {
        field.mode = NewRowMode::SetValue;
        field.value.text = initial_value(field.kind, labels);
    }
    return field;
}

std::optional<std::string> check_new_row_field(const NewRowField& field) {
    switch (field.mode) {
        case NewRowMode::UseDefault:
            if (field.column.nullable || field.column.default_value) return std::nullopt;
            return "Required";
        case NewRowMode::SetNull: return null_refusal(field);
        case NewRowMode::SetValue:
            if (field.value.null) return null_refusal(field);
            // Empty text counts as missing except for kind Other, where an empty string goes on to
            // check_cell as a value.
            if (!field.column.nullable && !field.column.default_value && field.value.text.empty() &&
                field.kind != CellKind::Other)
                return "Required";
            return check_cell(field.kind, field.value);
    }
    return std::nullopt;
}

}  // namespace db
