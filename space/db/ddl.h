#pragma once
// A table edit, the editor's working copy of one table, and the PostgreSQL
// DDL that turns the stored table into it. Pure text work: nothing here
// touches the database.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/db/schema.h"

namespace db {

// The delete action of a foreign key. `unchanged` is carried only by keys
// loaded from the database, whose own action is not read; it writes no clause.
enum class OnDelete : std::uint8_t { no_action = 0, cascade = 1, set_null = 2, restrict_ = 3, unchanged = 255 };

struct EditColumn {
    std::optional<std::size_t> stored_index;  // position in the stored table's columns; absent: added here
    std::string name;
    std::string type;           // as typed or picked: varchar(255), bigint identity, an enum's name
    std::string default_value;  // SQL expression; empty: no default
    std::uint32_t id = 0;       // stable within the edit; foreign keys refer to columns by it
    bool nullable = true;
    bool primary_key = false;
    bool operator==(const EditColumn&) const = default;
};

struct EditForeignKey {
    std::vector<std::uint32_t> columns;  // column ids, in order
    std::string ref_schema;
    std::string ref_table;
    std::vector<std::string> ref_columns;
    std::optional<std::string> stored_name;  // the constraint it was loaded from
    std::uint32_t id = 0;
    OnDelete on_delete = OnDelete::no_action;
    bool operator==(const EditForeignKey&) const = default;
};

struct TableEdit {
    std::string schema;
    std::string name;
    std::vector<EditColumn> columns;  // display order, also the order of CREATE TABLE and ADD COLUMN
    std::vector<EditForeignKey> foreign_keys;
    std::vector<EnumType> enum_types;
    std::optional<TableInfo> stored;  // absent for a new table
    std::uint32_t next_id = 1;        // one counter for columns and foreign keys
    bool operator==(const TableEdit&) const = default;
};

// PostgreSQL's identifier limit in bytes.
inline constexpr std::size_t max_identifier_bytes = 63;

// Every occurrence of `character` replaced by `replacement`.
std::string replace_char(std::string_view text, char character, std::string_view replacement);

// The name between double quotes, inner double quotes doubled.
std::string quote_ident(std::string_view name);
std::string quote_qualified(std::string_view schema, std::string_view name);

// Canonical spelling of a type, to compare types and pick defaults; never
// written into SQL.
std::string normalize_type(std::string_view type);
// Serial and identity types.
bool is_auto_type(std::string_view type);
std::string column_type_sql(std::string_view type, const std::vector<EnumType>& enum_types);
std::string column_definition(const EditColumn& column, const std::vector<EnumType>& enum_types);

std::vector<std::string> create_table_sql(const TableEdit& edit);
// The statements that turn the stored table into the edit, one action each;
// a new table's CREATE TABLE when the edit has no stored table.
std::vector<std::string> alter_table_sql(const TableEdit& edit);

std::string foreign_key_clause(std::string_view name, const std::vector<std::string>& column_names,
                               const EditForeignKey& foreign_key);
std::string foreign_key_name(const TableEdit& edit, const std::vector<std::uint32_t>& column_ids);

std::string drop_table_sql(std::string_view schema, std::string_view name, bool cascade);
// True when the statements can lose data (a dropped column or table, a type change).
bool is_destructive(const std::vector<std::string>& statements);
// "schema.table (columns)" for every foreign key elsewhere that points at the table.
std::vector<std::string> dependents_of(const std::vector<TableInfo>& tables, std::string_view schema,
                                       std::string_view name);
std::vector<std::string> default_suggestions(std::string_view type);

// The statements joined as they are shown and run: one blank line between.
std::string join_statements(const std::vector<std::string>& statements);

}  // namespace db
