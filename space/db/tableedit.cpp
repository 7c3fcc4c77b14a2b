/*
 * Builds and changes the in-memory model behind the table editor; nothing here talks to the
 * database. open_table_action is the way in: it looks the table up in the snapshot and fills
 * either the editor or the drop request of SchemaEditing. The other functions work on a TableEdit,
 * where columns and foreign keys draw their ids from one counter, next_id. Foreign keys name their
 * own columns by id, so renaming or moving a column does not break them.
 */
#include "space/db/tableedit.h"

#include <algorithm>

namespace db {

namespace {

// The pointer leads into the snapshot and is good only while its tables stay unchanged. Names must
// match exactly, case included; null means no such table.
const TableInfo* find_table(const SchemaSnapshot& snapshot, const std::string& schema, const std::string& name) {
    for (const auto& table : snapshot.tables)
        if (table.schema == schema && table.name == name) return &table;
    return nullptr;
}

// Views and partitioned tables are changed with SQL, not in the editor.
bool editable(const TableInfo& table) { return table.kind == table_kind_ordinary; }

// "public" wins if any table is in it, otherwise the first schema in byte order: tables in "sales"
// and "audit" give "audit". A snapshot without tables gives "public".
std::string new_table_schema(const SchemaSnapshot& snapshot) {
    std::optional<std::string> first;
    for (const auto& table : snapshot.tables) {
        if (table.schema == "public") return "public";
        if (!first || table.schema < *first) first = table.schema;
    }
    return first.value_or("public");
}

// Resets everything left from the previous session, focus_column included, so a caller that wants
// another focus must set it afterwards.
void open_editor(SchemaEditing& view, TableEdit edit, EditorMode mode) {
    view.editor.edit = std::move(edit);
    view.editor.mode = mode;
    view.editor.apply_state = ApplyIdle{};
    view.editor.tab = EditorTab::columns;
    view.editor.how = ApplyHow::agent;
    view.editor.show_detail = false;
    view.editor.show_sql = false;
    view.editor.focus_column = 0;
}

}  // namespace

bool is_busy(const ApplyState& state) {
    return std::holds_alternative<ApplyQueued>(state) || std::holds_alternative<ApplyRunning>(state) ||
           std::holds_alternative<ApplyFailed>(state);
}

// Does nothing while the editor or a drop is open, or on Staging or Prod, so work in progress is
// never overwritten.
void open_table_action(SchemaEditing& view, const TableAction& action, const SchemaSnapshot& snapshot) {
    if (view.editor.mode != EditorMode::closed || view.drop || view.staging_or_prod) return;
    if (std::holds_alternative<NewTableAction>(action)) {
        open_editor(view, new_table_edit(new_table_schema(snapshot), snapshot.enum_types), EditorMode::full);
        return;
    }
    // The empty branch is never taken, as a new table has returned above. It is there because
    // visit needs a result for every alternative, and a new table has no name to read.
    const auto [schema, name] = std::visit(
        [](const auto& a) -> std::pair<std::string, std::string> {
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, NewTableAction>)
                return {};
            else
                return {a.schema, a.name};
        },
        action);
    // The action may name a table that is gone from this snapshot; it is then ignored, as are
    // kinds the editor doesn't handle.
    const TableInfo* table = find_table(snapshot, schema, name);
    if (!table || !editable(*table)) return;
    if (std::holds_alternative<ChangeTableAction>(action)) {
        open_editor(view, edit_from_table(*table, snapshot.enum_types), EditorMode::full);
    } else if (std::holds_alternative<AddColumnAction>(action)) {
        open_editor(view, edit_from_table(*table, snapshot.enum_types), EditorMode::add_column);
        // Must follow open_editor, which moves the edit into the view and sets the focus to 0. The
        // column is added to the edit in its final place, and its index becomes the focus.
        view.editor.focus_column = add_column(view.editor.edit);
    } else {
        // Copies what it needs, so the drop request stays valid after the snapshot is replaced.
        DropTableState drop;
        drop.schema = table->schema;
        drop.name = table->name;
        drop.columns = table->columns;
        drop.foreign_keys = table->foreign_keys;
        drop.row_estimate = table->row_estimate;
        drop.kind = table->kind;
        view.drop = std::move(drop);
    }
}

// Numbers columns first, then foreign keys: two columns and one key get ids 1, 2 and 3, leaving
// next_id at 4. Each column also keeps its position in the stored table, which added columns lack.
TableEdit edit_from_table(const TableInfo& table, const std::vector<EnumType>& enum_types) {
    TableEdit edit;
    edit.schema = table.schema;
    edit.name = table.name;
    edit.stored = table;
    edit.enum_types = enum_types;
    std::uint32_t id = 1;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const ColumnInfo& column = table.columns[i];
        edit.columns.push_back({i, column.name, column.type, column.default_value.value_or(""), id++, column.nullable,
                                column.key_position.has_value()});
    }
    for (const auto& key : table.foreign_keys) {
        EditForeignKey edit_key;
        for (const auto& name : key.columns) {
            const auto column = std::find_if(edit.columns.begin(), edit.columns.end(),
                                             [&](const EditColumn& c) { return c.name == name; });
            if (column != edit.columns.end()) edit_key.columns.push_back(column->id);
        }
        edit_key.ref_schema = key.ref_schema;
        edit_key.ref_table = key.ref_table;
        edit_key.ref_columns = key.ref_columns;
        edit_key.stored_name = key.name;
        edit_key.id = id++;
        // A stored key starts as unchanged, while one added in the editor starts as no_action.
        edit_key.on_delete = OnDelete::unchanged;
        edit.foreign_keys.push_back(std::move(edit_key));
    }
    edit.next_id = id;
    return edit;
}

// Starts with one column, a non-null identity "id" in the primary key. It takes id 1, so the
// counter goes on from 2.
TableEdit new_table_edit(const std::string& schema, const std::vector<EnumType>& enum_types) {
    TableEdit edit;
    edit.schema = schema;
    edit.enum_types = enum_types;
    edit.columns = {{std::nullopt, "id", "bigint identity", "", 1, false, true}};
    edit.next_id = 2;
    return edit;
}

// Takes the lowest free number: beside column_1 and column_3 the new one is column_2. The returned
// index holds until columns are moved or removed.
std::size_t add_column(TableEdit& edit) {
    std::string name;
    for (std::size_t n = 1;; ++n) {
        name = "column_" + std::to_string(n);
        const bool taken = std::any_of(edit.columns.begin(), edit.columns.end(),
                                       [&](const EditColumn& c) { return c.name == name; });
        if (!taken) break;
    }
    edit.columns.push_back({std::nullopt, name, "text", "", edit.next_id++, true, false});
    return edit.columns.size() - 1;
}

// The id is read before the erase, since the index then means another column. A key that uses the
// column goes as a whole, even if it spans others.
void remove_column(TableEdit& edit, std::size_t index) {
    if (index >= edit.columns.size()) return;
    const std::uint32_t id = edit.columns[index].id;
    edit.columns.erase(edit.columns.begin() + static_cast<std::ptrdiff_t>(index));
    std::erase_if(edit.foreign_keys, [&](const EditForeignKey& key) {
        return std::find(key.columns.begin(), key.columns.end(), id) != key.columns.end();
    });
}

void move_column(TableEdit& edit, std::size_t index, bool up) {
    if (index >= edit.columns.size()) return;
    // Checked before the subtraction, which would wrap around for an unsigned 0.
    if (up && index == 0) return;
    const std::size_t other = up ? index - 1 : index + 1;
    if (other >= edit.columns.size()) return;
    std::swap(edit.columns[index], edit.columns[other]);
}

// The key starts with no columns and no target; only its id and delete rule are set.
void add_foreign_key(TableEdit& edit) {
    EditForeignKey key;
    key.id = edit.next_id++;
    key.on_delete = OnDelete::no_action;
    edit.foreign_keys.push_back(std::move(key));
}

void remove_foreign_key(TableEdit& edit, std::size_t index) {
    if (index < edit.foreign_keys.size())
        edit.foreign_keys.erase(edit.foreign_keys.begin() + static_cast<std::ptrdiff_t>(index));
}

std::vector<std::string> type_choices(const TableEdit& edit) {
    std::vector<std::string> types = {"text",          "varchar(255)",     "char(1)",        "integer",
                                      "bigint",        "smallint",         "numeric(12,2)",  "real",
                                      "double precision", "boolean",       "uuid",           "timestamptz",
                                      "timestamp",     "date",             "time",           "interval",
                                      "jsonb",         "json",             "bytea",          "serial",
                                      "bigserial",     "smallserial",      "integer identity", "bigint identity",
                                      "smallint identity"};
    // Enum types outside public carry their schema, as in "sales.status"; those in public go by
    // name alone.
    for (const auto& enum_type : edit.enum_types)
        types.push_back(enum_type.schema == "public" ? enum_type.name : enum_type.schema + "." + enum_type.name);
    return types;
}

// The pointers lead into `tables` and die with any change to that vector. Partitioned tables are
// offered as targets although the editor won't open them; views are not, since a foreign key can't
// reference one.
std::vector<const TableInfo*> foreign_key_targets(const std::vector<TableInfo>& tables) {
    std::vector<const TableInfo*> targets;
    for (const TableInfo& table : tables)
        if (table.kind == table_kind_ordinary || table.kind == table_kind_partitioned) targets.push_back(&table);
    return targets;
}

}  // namespace db
