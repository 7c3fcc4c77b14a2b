#pragma once
// The table editor's dialogs, drawn with quorl once per frame: the editor
// (the table name, the Columns, Foreign keys and Review tabs), the single
// column form, the drop dialog and the confirmation of a change that can
// lose data. What their buttons ask for is applied through applyschema.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/db/applyschema.h"
#include "space/db/sheetframe.h"
#include "ui/quorl.h"

namespace db {

// Draws the editor when it is open (a level-1 sheet at the window's right
// edge, its confirmation centred above it), then the drop dialog (centred),
// and applies what the user chose. Without a schema the editor closes
// unless its change is under way.
void table_editor_frame(quorl::Ctx& ctx, SheetCounts& sheets, SchemaEditing& view, const SchemaSnapshot* snapshot);
// The height of the editor's scrolling tab content in a window this high:
// room is kept for the header and the buttons, and for a refusal above it.
float designer_body_height(float window_height, bool refused);

// "2 columns · 1 foreign key": the designer's count beside the name.
std::string designer_counts_text(std::size_t columns, std::size_t foreign_keys);
// The designer's name field, which a new table's designer opens in, and the
// count of its columns and foreign keys.
void table_name_row(quorl::Ctx& ctx, TableEdit& edit, const EditorFrame& frame, bool locked);

// "1 statement", "3 statements": the Review tab's badge.
std::string statement_count_text(std::size_t statements);
// Above the Review tab's SQL: the badge with the number of statements and
// how they run.
void statement_count_line(quorl::Ctx& ctx, std::size_t statements);
// What "Also drop what depends on it" does, for a table that foreign keys
// point at or one that none do.
std::string_view cascade_explanation(bool pointed_at);

// A type chosen for the column: a serial or identity column is never NULL.
void choose_type(EditColumn& column, std::string type);

// The drop dialog's count sentence; an estimate the database has not made
// yet (negative) says so rather than showing a number.
std::string drop_rows_text(std::int64_t estimate);
// "7 foreign keys point here:", the first six one a line, "and 1 more".
std::string dependents_text(const std::vector<std::string>& dependents);
// Why "Drop table" is off: the refusal, else the name not typed exactly.
std::optional<std::string> drop_block_reason(const DropFrame& frame, const DropTableState& drop);

enum class ColumnRowAction : std::uint8_t { none, remove, move_up, move_down };
struct ColumnRowArgs {
    std::size_t index = 0;
    std::size_t count = 0;  // 0: the row stands alone, without moves or removal
    const std::vector<std::string>* types = nullptr;
    std::optional<std::string> problem;
    bool locked = false;
    std::optional<std::string> stored_name;  // the column's name in the database
};
// One column of the edit; at most one action for the editor to apply.
ColumnRowAction column_row(quorl::Ctx& ctx, EditColumn& column, const ColumnRowArgs& args);

// What the foreign key card says an on-delete action does.
std::string_view on_delete_explanation(OnDelete action);
// The column a new key points at in its target: the first column of its
// primary key, else its first column; nothing for a table without columns.
std::vector<std::string> first_key_column(const TableInfo& table);

struct ForeignKeyRowArgs {
    std::optional<std::string> problem;
    bool locked = false;
    const std::vector<EditColumn>* columns = nullptr;
    const std::vector<TableInfo>* tables = nullptr;
};
// One foreign key of the edit, edited in place; true when it is to be removed.
bool foreign_key_row(quorl::Ctx& ctx, EditForeignKey& key, const ForeignKeyRowArgs& args);

void columns_tab(quorl::Ctx& ctx, TableEdit& edit, const EditProblems& problems, bool locked);
void foreign_keys_tab(quorl::Ctx& ctx, TableEdit& edit, const EditProblems& problems,
                      const std::vector<TableInfo>& tables, bool locked);
void review_tab(quorl::Ctx& ctx, TableEditorState& state, const EditorFrame& frame,
                const std::optional<std::string>& tool);
// The choice between handing the change to an agent and applying it here.
void how_to_apply(quorl::Ctx& ctx, std::string_view id, std::string_view tool, ApplyHow& how);

// The confirmation and progress dialog; what the user chose.
ConfirmChoice confirm_dialog(quorl::Ctx& ctx, SheetCounts& sheets, const ConfirmTexts& texts,
                             const ApplyState& state, std::string_view sql, bool& show_sql, bool& show_detail);

}  // namespace db
