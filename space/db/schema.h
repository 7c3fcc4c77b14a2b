#pragma once
// One connection's schema as the database helper reads it: its tables and
// views with their columns and keys, the schema names and the enum types.
// The helper fills these, the table editor, row editing and the schema
// diagram read them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace db {

struct ColumnInfo {
    std::string name;
    std::string type;                        // as the database writes it: integer, character varying(40), …
    std::optional<std::string> default_value;
    std::optional<std::string> user_type;    // a user-defined type: name or schema.name
    std::optional<std::uint32_t> key_position;  // present: part of the primary key, at this place (1-based)
    bool nullable = true;
    bool operator==(const ColumnInfo&) const = default;
};

struct ForeignKeyInfo {
    std::string name;  // the constraint's name
    std::vector<std::string> columns;
    std::string ref_schema;
    std::string ref_table;
    std::vector<std::string> ref_columns;  // paired with columns by position
    bool operator==(const ForeignKeyInfo&) const = default;
};

// Kinds of a TableInfo.
inline constexpr std::uint8_t table_kind_ordinary = 0;
inline constexpr std::uint8_t table_kind_view = 1;
inline constexpr std::uint8_t table_kind_materialized_view = 2;
inline constexpr std::uint8_t table_kind_partitioned = 3;

struct TableInfo {
    std::string schema;
    std::string name;
    std::vector<ColumnInfo> columns;
    std::vector<ForeignKeyInfo> foreign_keys;
    std::int64_t row_estimate = -1;  // negative: the database has no estimate
    std::uint8_t kind = table_kind_ordinary;
    // The primary key constraint's own name, as the database has it; it is
    // "{table}_pkey" only when nobody named it otherwise.
    std::optional<std::string> primary_key_name;
    bool operator==(const TableInfo&) const = default;
};

inline bool is_view(const TableInfo& table) {
    return table.kind == table_kind_view || table.kind == table_kind_materialized_view;
}

struct EnumType {
    std::string schema;
    std::string name;
    std::vector<std::string> labels;
    bool operator==(const EnumType&) const = default;
};

struct SchemaSnapshot {
    std::vector<TableInfo> tables;
    std::vector<std::string> schemas;
    std::vector<EnumType> enum_types;
    bool operator==(const SchemaSnapshot&) const = default;
};

}  // namespace db
