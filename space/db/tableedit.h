#pragma once
// The table editor's state inside the database view: the actions that open
// it (new table, change, add a column, drop), how an edit is made from the
// schema or from nothing, the operations on its columns and foreign keys,
// and the types it offers.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "space/db/ddl.h"

namespace db {

// Where a schema change is on its way to the database.
struct ApplyIdle {
    bool operator==(const ApplyIdle&) const = default;
};
// The user asked to apply a change that can lose data.
struct ApplyNeedsConfirmation {
    bool operator==(const ApplyNeedsConfirmation&) const = default;
};
// Waiting for the database view to send it.
struct ApplyQueued {
    std::string sql;
    bool operator==(const ApplyQueued&) const = default;
};
// Sent; `started` once the job id is known.
struct ApplyRunning {
    bool started = false;
    std::uint32_t job_id = 0;
    bool operator==(const ApplyRunning&) const = default;
};
// The database refused it.
struct ApplyFailed {
    std::string sentence;
    std::string detail;
    bool operator==(const ApplyFailed&) const = default;
};
using ApplyState = std::variant<ApplyIdle, ApplyNeedsConfirmation, ApplyQueued, ApplyRunning, ApplyFailed>;

// Queued, running or failed: the edit is locked and the dialog stays open.
bool is_busy(const ApplyState& state);

enum class EditorMode : std::uint8_t { full = 0, add_column = 1, closed = 2 };
enum class EditorTab : std::int32_t { columns = 0, foreign_keys = 1, review = 2 };
enum class ApplyHow : std::uint32_t { agent = 0, directly = 1 };

struct TableEditorState {
    EditorMode mode = EditorMode::closed;
    std::size_t focus_column = 0;  // the column being added, in add_column mode
    TableEdit edit;
    ApplyState apply_state;
    EditorTab tab = EditorTab::columns;
    ApplyHow how = ApplyHow::agent;
    bool show_detail = false;  // the database's own message is open
    bool show_sql = false;     // the confirmation's SQL is open
};

struct DropTableState {
    std::string schema;
    std::string name;
    std::vector<ColumnInfo> columns;
    std::vector<ForeignKeyInfo> foreign_keys;
    std::int64_t row_estimate = -1;
    std::uint8_t kind = table_kind_ordinary;
    std::string typed;  // the table's name, typed to confirm
    ApplyState apply_state;
    ApplyHow how = ApplyHow::agent;
    bool cascade = false;
    bool show_sql = false;
    bool show_detail = false;  // the database's own message is open
};

// The table editor's part of the database view.
struct SchemaEditing {
    TableEditorState editor;
    std::optional<DropTableState> drop;
    std::optional<std::string> migration_task;  // for the backlog, taken by the database view
    std::optional<std::string> notice;
    std::optional<std::string> migration_tool;  // the tool that keeps the project's migrations
    bool staging_or_prod = false;
};

struct NewTableAction {};
struct ChangeTableAction {
    std::string schema, name;
};
struct DropTableAction {
    std::string schema, name;
};
struct AddColumnAction {
    std::string schema, name;
};
using TableAction = std::variant<NewTableAction, ChangeTableAction, DropTableAction, AddColumnAction>;

// Opens the editor or the drop dialog; refused, silently, while either is
// open, on Staging and Prod, and for views and partitioned tables.
void open_table_action(SchemaEditing& view, const TableAction& action, const SchemaSnapshot& snapshot);

TableEdit edit_from_table(const TableInfo& table, const std::vector<EnumType>& enum_types);
TableEdit new_table_edit(const std::string& schema, const std::vector<EnumType>& enum_types);
// Appends a new column ("column_{n}", text, nullable) and gives its index.
std::size_t add_column(TableEdit& edit);
// Removes the column and every foreign key that uses it.
void remove_column(TableEdit& edit, std::size_t index);
void move_column(TableEdit& edit, std::size_t index, bool up);
void add_foreign_key(TableEdit& edit);
void remove_foreign_key(TableEdit& edit, std::size_t index);
// The built-in types, then the edit's enum types.
std::vector<std::string> type_choices(const TableEdit& edit);

// The tables a foreign key may point at: tables and partitioned tables, in
// the list's order.
std::vector<const TableInfo*> foreign_key_targets(const std::vector<TableInfo>& tables);

}  // namespace db
