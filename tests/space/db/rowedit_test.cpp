/*
 * Checks the rules for editing table rows: which cells identify a row, when a cell may be opened
 * and in what form, and what a new row's fields start with and accept. The tests share one table,
 * one list of enum types and one order of shown columns, and mostly run tables of cases. A row's
 * cells follow the shown order, not the table's, so the code under test has to match them by
 * column name.
 */
#include "space/db/rowedit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using db::CellKind;
using db::NewRowMode;

// The defaults describe a plain nullable column outside the key. An empty {} for an optional
// argument means absent, whereas "" as the default value would mean that the column has one.
db::ColumnInfo column(std::string name, std::string type, bool nullable = true,
                      std::optional<std::uint32_t> key = std::nullopt,
                      std::optional<std::string> default_value = std::nullopt,
                      std::optional<std::string> user_type = std::nullopt) {
    db::ColumnInfo c;
    c.name = std::move(name);
    c.type = std::move(type);
    c.nullable = nullable;
    c.key_position = key;
    c.default_value = std::move(default_value);
    c.user_type = std::move(user_type);
    return c;
}

// "app"."visits": a two-column key (day second, shop first), a flag, a mood,
// a JSON body and a note.
db::TableInfo visits() {
    db::TableInfo table;
    table.schema = "app";
    table.name = "visits";
    table.columns = {column("day", "date", false, 2),         column("shop", "integer", false, 1),
                     column("paid", "boolean"),               column("mood", "USER-DEFINED", true, {}, {}, "app.mood"),
                     column("body", "jsonb"),                 column("note", "text")};
    return table;
}

// Two types share the name mood, so a lookup that ignored the schema could return the wrong
// labels.
const std::vector<db::EnumType> enums = {{"public", "mood", {"x"}}, {"app", "mood", {"happy", "sad"}}};
// Differs from the table's own order on purpose: reading cells by table position would take the
// note for the day.
const std::vector<std::string> shown = {"note", "shop", "day", "paid", "mood", "body"};

}  // namespace

TEST(RowKey, is_the_key_columns_in_key_order) {
    // Table order and shown order both differ in places from the key: shop has key position 1 and
    // day 2, so shop comes first although the table lists day first.
    EXPECT_EQ(db::row_key(visits(), shown, {"n", "7", "2026-11-29", "t", "happy", "{}"}),
              (std::vector<db::KeyPart>{{"shop", "integer", "7"}, {"day", "date", "2026-11-29"}}));
    struct Case {
        std::string what;
        db::TableInfo table;
        std::vector<std::string> shown;
        db::RowCells cells;
    };
    db::TableInfo keyless = visits();
    for (auto& c : keyless.columns) c.key_position.reset();
    // Without a complete key the row cannot be told from others, so the result is nothing rather
    // than a partial key. In the short row shop is present but the day would be at index 2 of two
    // cells, which must not be read.
    for (const Case& c : std::vector<Case>{
             {"no key", keyless, shown, {"n", "7", "2026-11-29", "t", "happy", "{}"}},
             {"a key column hidden", visits(), {"note", "shop"}, {"n", "7"}},
             {"a key cell NULL", visits(), shown, {"n", std::nullopt, "2026-11-29", "t", "happy", "{}"}},
             {"a short row", visits(), shown, {"n", "7"}},
         })
        EXPECT_EQ(db::row_key(c.table, c.shown, c.cells), std::nullopt) << c.what;
}

TEST(CellEdit, refuses_what_it_cannot_edit) {
    const db::RowCells cells = {"n", "7", "2026-11-29", "t", "happy", "{}"};
    struct Case {
        std::vector<std::string> shown;
        db::RowCells cells;
        std::string column, message;
    };
    // The cases also fix which message wins. With nothing shown the key is missing too, yet the
    // answer is that the column is not shown; the key message comes once the column itself is
    // visible. Showing day without shop is not enough, as both key parts are needed.
    for (const Case& c : std::vector<Case>{
             {shown, cells, "ghost", "No such column"},
             {{"shop", "day"}, {"7", "2026-11-29"}, "note", "That column is not shown"},
             {{}, {}, "note", "That column is not shown"},
             {{"note", "day"}, {"n", "2026-11-29"}, "note",
              "Show the primary key columns (and keep them not NULL) to edit this row"},
         }) {
        const auto opened = db::open_cell_edit(visits(), enums, c.shown, 3, c.cells, c.column);
        ASSERT_FALSE(opened.has_value()) << c.column;
        EXPECT_EQ(opened.error(), c.message);
    }
}

TEST(CellEdit, opens_the_cell_with_its_kind_and_value) {
    struct Case {
        std::string column;
        std::optional<std::string> cell;
        CellKind kind;
        db::CellValue value;
        bool multi_line;
    };
    // Both spellings of a boolean become "true" or "false", and NULL becomes empty text with the
    // null mark set. Text turns multi-line at a line break or above 120 characters, so 120 stays
    // on one line and 121 does not. JSON is multi-line even at two characters, while an integer
    // stays on one line at 200 digits.
    for (const Case& c : std::vector<Case>{
             {"paid", "t", CellKind::Bool, {"true", false}, false},
             {"paid", "true", CellKind::Bool, {"true", false}, false},
             {"paid", "f", CellKind::Bool, {"false", false}, false},
             {"paid", std::nullopt, CellKind::Bool, {"", true}, false},
             {"body", "{}", CellKind::Json, {"{}", false}, true},
             {"mood", "sad", CellKind::Enum, {"sad", false}, false},
             {"note", std::string(120, 'a'), CellKind::Other, {std::string(120, 'a'), false}, false},
             {"note", std::string(121, 'a'), CellKind::Other, {std::string(121, 'a'), false}, true},
             {"note", "a\nb", CellKind::Other, {"a\nb", false}, true},
             {"shop", std::string(200, '1'), CellKind::Integer, {std::string(200, '1'), false}, false},
         }) {
        db::RowCells cells = {"n", "7", "2026-11-29", "t", "happy", "{}"};
        // Finds the cell by its place in the shown order, then replaces that one value so the rest
        // of the row, with its key, stays usable.
        const std::size_t at = std::find(shown.begin(), shown.end(), c.column) - shown.begin();
        cells[at] = c.cell;
        const auto opened = db::open_cell_edit(visits(), enums, shown, 42, cells, c.column);
        ASSERT_TRUE(opened.has_value()) << opened.error();
        EXPECT_EQ(opened->kind, c.kind) << c.column;
        EXPECT_EQ(opened->value, c.value) << c.column;
        EXPECT_EQ(opened->multi_line, c.multi_line) << c.column << " " << c.cell.value_or("NULL").size();
        EXPECT_EQ(opened->row, 42);
        EXPECT_EQ(opened->column.name, c.column);
        EXPECT_EQ(opened->key.size(), 2u);
    }
    // 120 two-byte characters are one line still.
    std::string wide;
    // That is 240 bytes in UTF-8, so a limit counted in bytes would wrongly make this multi-line.
    for (int i = 0; i < 120; ++i) wide += "é";
    const auto opened = db::open_cell_edit(visits(), enums, shown, 0, {wide, "7", "2026-11-29", "t", "happy", "{}"}, "note");
    ASSERT_TRUE(opened.has_value());
    EXPECT_FALSE(opened->multi_line);
}

TEST(EnumLabels, match_the_user_type_exactly) {
    struct Case {
        std::optional<std::string> user_type;
        std::vector<std::string> labels;
    };
    // Here app.mood gives the labels from app and the bare name those from public. Case counts, so
    // App.mood finds nothing, and a column without a user type has no labels.
    for (const Case& c : std::vector<Case>{{"app.mood", {"happy", "sad"}},
                                           {"mood", {"x"}},
                                           {"App.mood", {}},
                                           {std::nullopt, {}}})
        EXPECT_EQ(db::enum_labels(enums, column("m", "USER-DEFINED", true, {}, {}, c.user_type)), c.labels)
            << c.user_type.value_or("none");
}

TEST(NewRow, fields_start_by_their_column_and_are_checked_before_saving) {
    struct Case {
        std::string what;
        db::ColumnInfo column;
        std::vector<std::string> labels;
        NewRowMode mode;
        std::string start;
        std::optional<std::string> check;
    };
    // A default or permission to be NULL starts the field on UseDefault. Otherwise a value is
    // needed, and it starts as something valid where one is at hand: false, the first label or {}.
    // An integer has no such start and is refused until filled in, but empty text is itself a
    // value and passes.
    for (const Case& c : std::vector<Case>{
             {"required integer", column("n", "integer", false), {}, NewRowMode::SetValue, "", "Required"},
             {"required text", column("t", "text", false), {}, NewRowMode::SetValue, "", std::nullopt},
             {"required boolean", column("b", "boolean", false), {}, NewRowMode::SetValue, "false", std::nullopt},
             {"required enum", column("m", "mood", false), {"happy"}, NewRowMode::SetValue, "happy", std::nullopt},
             {"required json", column("j", "jsonb", false), {}, NewRowMode::SetValue, "{}", std::nullopt},
             {"with a default", column("d", "integer", false, {}, "0"), {}, NewRowMode::UseDefault, "", std::nullopt},
             {"nullable", column("x", "date"), {}, NewRowMode::UseDefault, "", std::nullopt},
         }) {
        const db::NewRowField field = db::new_row_field(c.column, c.labels);
        EXPECT_EQ(field.mode, c.mode) << c.what;
        EXPECT_EQ(field.value, (db::CellValue{c.start, false})) << c.what;
        EXPECT_EQ(db::check_new_row_field(field), c.check) << c.what;
    }
}

TEST(NewRow, the_chosen_mode_decides_the_check) {
    struct Case {
        std::string what;
        db::ColumnInfo column;
        NewRowMode mode;
        std::string text;
        bool null;
        std::optional<std::string> check;
    };
    // NULL is refused on a NOT NULL column whether it comes from the mode or from the value's null
    // mark, even if a default exists. An empty integer that was chosen as a value gets the number
    // message when the column has a default, unlike the "Required" given above to one without.
    for (const Case& c : std::vector<Case>{
             {"NULL where allowed", column("x", "integer"), NewRowMode::SetNull, "", true, std::nullopt},
             {"NULL where not", column("x", "integer", false), NewRowMode::SetNull, "", true, "This column cannot be NULL"},
             {"NULL value where not", column("x", "integer", false, {}, "1"), NewRowMode::SetValue, "", true,
              "This column cannot be NULL"},
             {"default without one", column("x", "integer", false), NewRowMode::UseDefault, "", false, "Required"},
             {"a bad value", column("x", "integer"), NewRowMode::SetValue, "1.5", false, "Enter a whole number"},
             {"an empty value with a default", column("x", "integer", false, {}, "0"), NewRowMode::SetValue, "",
              false, "Enter a whole number"},
             {"a good date", column("x", "date", false), NewRowMode::SetValue, "2026-11-29", false, std::nullopt},
         }) {
        // Starts from the usual field, then overrides mode and value as a user's choice would, so
        // the check cannot lean on the starting state.
        db::NewRowField field = db::new_row_field(c.column, {});
        field.mode = c.mode;
        field.value = {c.text, c.null};
        EXPECT_EQ(db::check_new_row_field(field), c.check) << c.what;
    }
}
