/*
 * Builds PostgreSQL statements from a TableEdit by comparing it with the stored table it came
 * from. create_table_sql writes a new table as one statement; alter_table_sql walks foreign keys,
 * primary key and columns and emits an action per difference, ordered so that later statements can
 * rely on earlier ones. Columns are tied to their stored originals by index and to foreign keys by
 * id, so a rename is not mistaken for a drop and an add. No state is kept between calls.
 */
#include "space/db/ddl.h"

#include <algorithm>
#include <utility>

#include "core/text.h"
#include "core/utf8.h"

namespace db {

namespace {

constexpr std::string_view identity_suffix = " identity";

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

std::string quoted_list(const std::vector<std::string>& names) {
    std::vector<std::string> quoted;
    quoted.reserve(names.size());
    for (const auto& name : names) quoted.push_back(quote_ident(name));
    return joined(quoted, ", ");
}

// Runs of white space (space, tab, line breaks) become one space.
std::string collapse_spaces(std::string_view text) {
    std::string out;
    bool pending = false;
    for (char c : text) {
        if (core::is_ascii_space(c)) {
            // Leading space is dropped because out is still empty, trailing space because a
            // pending one is written only before a further character.
            pending = !out.empty();
            continue;
        }
        if (pending) out += ' ';
        pending = false;
        out += c;
    }
    return out;
}

// The lookup is exact, so the name must already be lower case, single-spaced and without
// parameters, as normalize_type passes it. An unlisted name comes back unchanged.
std::string canonical_type_name(std::string name) {
    static constexpr std::pair<std::string_view, std::string_view> aliases[] = {
        {"int", "integer"},
        {"int4", "integer"},
        {"int8", "bigint"},
        {"int2", "smallint"},
        {"bool", "boolean"},
        {"bpchar", "char"},
        {"character", "char"},
        {"float8", "double precision"},
        {"float4", "real"},
        {"decimal", "numeric"},
        {"character varying", "varchar"},
        {"time with time zone", "timetz"},
        {"time without time zone", "time"},
        {"timestamp with time zone", "timestamptz"},
        {"timestamp without time zone", "timestamp"},
    };
    for (const auto& [alias, canonical] : aliases)
        if (name == alias) return std::string(canonical);
    return name;
}

const EditColumn* column_by_id(const TableEdit& edit, std::uint32_t id) {
    for (const auto& column : edit.columns)
        if (column.id == id) return &column;
    return nullptr;
}

// An added column has no stored_index, and an empty optional never equals a number, so it cannot
// match.
const EditColumn* column_at_stored(const TableEdit& edit, std::size_t stored_index) {
    for (const auto& column : edit.columns)
        if (column.stored_index == stored_index) return &column;
    return nullptr;
}

// The current name of the stored column called `stored_name`, through the
// edit column that points at it; absent when the edit dropped it.
std::optional<std::string> current_name_of_stored(const TableEdit& edit, std::string_view stored_name) {
    // Needs edit.stored to be set; alter_table_sql returns early without it.
    const auto& columns = edit.stored->columns;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name != stored_name) continue;
        if (const auto* column = column_at_stored(edit, i)) return column->name;
        return std::nullopt;
    }
    return std::nullopt;
}

// An id that no column carries is skipped, so the result can be shorter than ids.
std::vector<std::string> names_of_ids(const TableEdit& edit, const std::vector<std::uint32_t>& ids) {
    std::vector<std::string> names;
    for (auto id : ids)
        if (const auto* column = column_by_id(edit, id)) names.push_back(column->name);
    return names;
}

// Names come in display order, since the edit keeps a flag per column and no key position.
std::vector<std::string> primary_key_names(const TableEdit& edit) {
    std::vector<std::string> names;
    for (const auto& column : edit.columns)
        if (column.primary_key) names.push_back(column.name);
    return names;
}

std::string trimmed(std::string_view text) { return std::string(core::trim(text)); }

}  // namespace

std::string replace_char(std::string_view text, char character, std::string_view replacement) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == character)
            out += replacement;
        else
            out += c;
    }
    return out;
}

std::string quote_ident(std::string_view name) { return "\"" + replace_char(name, '"', "\"\"") + "\""; }

std::string quote_qualified(std::string_view schema, std::string_view name) {
    return quote_ident(schema) + "." + quote_ident(name);
}

// Splits off the array part, then the parameters, so that only the bare name meets the alias
// table. Text after the parentheses rejoins the name: "Timestamp(3) with time zone" splits into
// "timestamp with time zone" and "(3)", giving "timestamptz(3)". Likewise "DECIMAL(10, 2)[]" gives
// "numeric(10,2)[]".
std::string normalize_type(std::string_view type) {
    const std::string text = core::ascii_lower(core::trim(type));
    std::string_view base = text;
    std::string suffix;
    if (auto bracket = text.find('['); bracket != std::string::npos) {
        base = core::trim(std::string_view(text).substr(0, bracket));
        suffix = replace_char(std::string_view(text).substr(bracket), ' ', "");
    }
    std::string name(base);
    std::string parameters;
    const auto open = base.find('(');
    const auto close = base.find(')');
    if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
        name = std::string(base.substr(0, open)) + " " + std::string(base.substr(close + 1));
        parameters = replace_char(base.substr(open, close - open + 1), ' ', "");
    }
    return canonical_type_name(collapse_spaces(name)) + parameters + suffix;
}

bool is_auto_type(std::string_view type) {
    const std::string text = core::ascii_lower(core::trim(type));
    return text == "serial" || text == "bigserial" || text == "smallserial" || text.ends_with(identity_suffix);
}

// "bigint identity" becomes "bigint GENERATED BY DEFAULT AS IDENTITY". An enum's name, bare or
// with its schema, becomes the quoted qualified name, which does not depend on the search path; if
// two schemas share a bare name, the first in enum_types wins. Other types pass through trimmed.
std::string column_type_sql(std::string_view type, const std::vector<EnumType>& enum_types) {
    const std::string_view text = core::trim(type);
    if (text.ends_with(identity_suffix))
        return trimmed(text.substr(0, text.size() - identity_suffix.size())) + " GENERATED BY DEFAULT AS IDENTITY";
    for (const auto& enum_type : enum_types)
        if (text == enum_type.name || text == enum_type.schema + "." + enum_type.name)
            return quote_qualified(enum_type.schema, enum_type.name);
    return std::string(text);
}

std::string column_definition(const EditColumn& column, const std::vector<EnumType>& enum_types) {
    std::string out = quote_ident(column.name) + " " + column_type_sql(column.type, enum_types);
    // In PostgreSQL serial and identity columns bring their own value source and are NOT NULL
    // already, so a DEFAULT here would clash with it.
    if (is_auto_type(column.type)) return out;
    if (const auto value = core::trim(column.default_value); !value.empty()) out += " DEFAULT " + std::string(value);
    if (!column.nullable) out += " NOT NULL";
    return out;
}

std::string foreign_key_clause(std::string_view name, const std::vector<std::string>& column_names,
                               const EditForeignKey& foreign_key) {
    std::string out = "CONSTRAINT " + quote_ident(name) + " FOREIGN KEY (" + quoted_list(column_names) +
                      ") REFERENCES " + quote_qualified(foreign_key.ref_schema, foreign_key.ref_table) + " (" +
                      quoted_list(foreign_key.ref_columns) + ")";
    switch (foreign_key.on_delete) {
        case OnDelete::cascade: out += " ON DELETE CASCADE"; break;
        case OnDelete::set_null: out += " ON DELETE SET NULL"; break;
        case OnDelete::restrict_: out += " ON DELETE RESTRICT"; break;
        case OnDelete::no_action:
        case OnDelete::unchanged: break;
    }
    return out;
}

// Table orders with column user_id gives orders_user_id_fkey. A name over the limit keeps its
// front and its ending: 58 bytes plus the 5 of "_fkey" make 63.
std::string foreign_key_name(const TableEdit& edit, const std::vector<std::uint32_t>& column_ids) {
    constexpr std::size_t kept_bytes = max_identifier_bytes - 5;  // room for "_fkey"
    std::string name = edit.name + "_" + joined(names_of_ids(edit, column_ids), "_") + "_fkey";
    if (name.size() <= max_identifier_bytes) return name;
    // A cut inside a multi-byte character would leave invalid UTF-8, so it moves back: if a
    // two-byte character starts at offset 57, cut goes from 58 to 57 and the name ends up 62 bytes
    // long.
    std::size_t cut = kept_bytes;
    while (cut > 0 && !core::is_char_boundary(name, cut)) --cut;
    return name.substr(0, cut) + "_fkey";
}

std::vector<std::string> create_table_sql(const TableEdit& edit) {
    std::vector<std::string> lines;
    for (const auto& column : edit.columns) lines.push_back("  " + column_definition(column, edit.enum_types));
    if (const auto key = primary_key_names(edit); !key.empty())
        lines.push_back("  CONSTRAINT " + quote_ident(edit.name + "_pkey") + " PRIMARY KEY (" + quoted_list(key) +
                        ")");
    for (const auto& foreign_key : edit.foreign_keys)
        lines.push_back("  " + foreign_key_clause(foreign_key_name(edit, foreign_key.columns),
                                                  names_of_ids(edit, foreign_key.columns), foreign_key));
    return {"CREATE TABLE " + quote_qualified(edit.schema, edit.name) + " (\n" + joined(lines, ",\n") + "\n);"};
}

// The order matters. Old foreign keys go before the primary key and columns they may rest on,
// columns are dropped before others are renamed or added, and new keys come last, once their
// columns exist under their final names. An edit without differences gives an empty list.
std::vector<std::string> alter_table_sql(const TableEdit& edit) {
    if (!edit.stored) return create_table_sql(edit);
    const TableInfo& stored = *edit.stored;
    const std::string target = quote_qualified(edit.schema, edit.name);
    std::vector<std::string> out;
    auto action = [&](const std::string& text) { out.push_back("ALTER TABLE " + target + " " + text + ";"); };

    // Must come first: target already holds the new name, so the later actions would not find the
    // table without this.
    if (edit.name != stored.name)
        out.push_back("ALTER TABLE " + quote_qualified(stored.schema, stored.name) + " RENAME TO " +
                      quote_ident(edit.name) + ";");

    // Foreign keys that go; an unchanged one is remembered and left alone.
    std::vector<std::uint32_t> unchanged_keys;
    for (const auto& old_key : stored.foreign_keys) {
        std::optional<std::vector<std::string>> current;  // the old columns' current names
        current.emplace();
        // Old columns are looked up under their present names, so a mere rename keeps the
        // constraint: with user_id renamed to owner_id, both lists read owner_id. One dropped
        // column makes current absent.
        for (const auto& column : old_key.columns) {
            auto name = current_name_of_stored(edit, column);
            if (!name) {
                current.reset();
                break;
            }
            current->push_back(*name);
        }
        const auto match = std::find_if(edit.foreign_keys.begin(), edit.foreign_keys.end(),
                                        [&](const EditForeignKey& key) { return key.stored_name == old_key.name; });
        // The key is left alone only if its columns and its target match, in order, and its delete
        // action is still unchanged. Picking an action, even no_action, replaces the key, because
        // the stored action is not known.
        if (match != edit.foreign_keys.end() && match->on_delete == OnDelete::unchanged && current &&
            *current == names_of_ids(edit, match->columns) && match->ref_schema == old_key.ref_schema &&
            match->ref_table == old_key.ref_table && match->ref_columns == old_key.ref_columns) {
            unchanged_keys.push_back(match->id);
            continue;
        }
        // Dropping one of its columns drops the constraint with it.
        if (old_key.columns.empty() || current) action("DROP CONSTRAINT " + quote_ident(old_key.name));
    }

    // The primary key, compared as sorted lists of current names.
    std::vector<const ColumnInfo*> old_key_columns;
    for (const auto& column : stored.columns)
        if (column.key_position) old_key_columns.push_back(&column);
    std::stable_sort(old_key_columns.begin(), old_key_columns.end(),
                     [](const ColumnInfo* a, const ColumnInfo* b) { return *a->key_position < *b->key_position; });
    std::optional<std::vector<std::string>> old_key;
    old_key.emplace();
    for (const auto* column : old_key_columns) {
        auto name = current_name_of_stored(edit, column->name);
        if (!name) {
            old_key.reset();
            break;
        }
        old_key->push_back(*name);
    }
    const std::vector<std::string> new_key = primary_key_names(edit);
    bool key_changes = !old_key;
    if (old_key) {
        // Sorting copies makes order irrelevant: a stored key (b, a) equals the edit's display
        // order (a, b) and is not rebuilt. new_key itself keeps display order for the ADD
        // CONSTRAINT below.
        auto a = *old_key;
        auto b = new_key;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        key_changes = a != b;
    }
    // Goes ahead of the column drops, since PostgreSQL removes the constraint along with a dropped
    // key column and this statement would then fail. The fallback uses the stored table name
    // because renaming a table does not rename its constraints.
    if (key_changes && !old_key_columns.empty())
        action("DROP CONSTRAINT " + quote_ident(stored.primary_key_name.value_or(stored.name + "_pkey")));

    // Drops come before renames, so a name given up here can be taken by another column: drop a,
    // then rename b to a.
    for (std::size_t i = 0; i < stored.columns.size(); ++i)
        if (!column_at_stored(edit, i)) action("DROP COLUMN " + quote_ident(stored.columns[i].name));

    for (const auto& column : edit.columns) {
        // No stored_index means a new column. An index outside the stored columns yields no
        // statement.
        if (!column.stored_index || *column.stored_index >= stored.columns.size()) {
            if (!column.stored_index) action("ADD COLUMN " + column_definition(column, edit.enum_types));
            continue;
        }
        const ColumnInfo& old = stored.columns[*column.stored_index];
        const std::string name = quote_ident(column.name);
        if (old.name != column.name) action("RENAME COLUMN " + quote_ident(old.name) + " TO " + name);
        // Compared in canonical form, so int4 against integer is no change. The USING cast spells
        // out the conversion for pairs PostgreSQL does not convert by itself, such as text to
        // integer.
        if (normalize_type(old.type) != normalize_type(column.type)) {
            const std::string type = column_type_sql(column.type, edit.enum_types);
            action("ALTER COLUMN " + name + " TYPE " + type + " USING " + name + "::" + type);
        }
        // A missing default and an empty one both read as empty text and count as equal. Otherwise
        // the SQL text must match exactly, so now() against NOW() sets the default again.
        const std::string old_default = trimmed(old.default_value.value_or(""));
        const std::string new_default = trimmed(column.default_value);
        if (old_default != new_default) {
            if (new_default.empty())
                action("ALTER COLUMN " + name + " DROP DEFAULT");
            else
                action("ALTER COLUMN " + name + " SET DEFAULT " + new_default);
        }
        if (old.nullable != column.nullable)
            action("ALTER COLUMN " + name + (column.nullable ? " DROP" : " SET") + " NOT NULL");
    }

    // The new constraint is named after the edited table; with no column flagged as key, the table
    // is left without one.
    if (key_changes && !new_key.empty())
        action("ADD CONSTRAINT " + quote_ident(edit.name + "_pkey") + " PRIMARY KEY (" + quoted_list(new_key) + ")");

    // Comes last because a key may point at this very table, whose new primary key must exist
    // first. A replaced key keeps its stored name, free again since the old constraint was dropped
    // above or went with its column.
    for (const auto& foreign_key : edit.foreign_keys) {
        if (std::find(unchanged_keys.begin(), unchanged_keys.end(), foreign_key.id) != unchanged_keys.end()) continue;
        const std::string name = foreign_key.stored_name.value_or(foreign_key_name(edit, foreign_key.columns));
        action("ADD " + foreign_key_clause(name, names_of_ids(edit, foreign_key.columns), foreign_key));
    }
    return out;
}

// Without CASCADE PostgreSQL refuses the drop while foreign keys elsewhere point at the table;
// with it those constraints go too, but the tables holding them stay.
std::string drop_table_sql(std::string_view schema, std::string_view name, bool cascade) {
    return "DROP TABLE " + quote_qualified(schema, name) + (cascade ? " CASCADE" : "") + ";";
}

// Searches the text rather than parsing it: "TYPE bigint USING" after a column name matches " TYPE
// ", while a DROP DEFAULT or DROP CONSTRAINT does not match by itself. One hit marks the whole
// list.
bool is_destructive(const std::vector<std::string>& statements) {
    for (const auto& statement : statements) {
        std::string upper(statement);
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (upper.find("DROP COLUMN") != std::string::npos || upper.find("DROP TABLE") != std::string::npos ||
            upper.find(" TYPE ") != std::string::npos)
            return true;
    }
    return false;
}

std::vector<std::string> dependents_of(const std::vector<TableInfo>& tables, std::string_view schema,
                                       std::string_view name) {
    std::vector<std::string> out;
    for (const auto& table : tables) {
        // A table's reference to itself does not block dropping it, so it is skipped. Another
        // table with two keys to the target is listed twice.
        if (table.schema == schema && table.name == name) continue;
        for (const auto& key : table.foreign_keys)
            if (key.ref_schema == schema && key.ref_table == name)
                out.push_back(table.schema + "." + table.name + " (" + joined(key.columns, ", ") + ")");
    }
    return out;
}

// Works on the canonical name without parameters: "VARCHAR(255)" becomes "varchar(255)", then
// "varchar", and offers ''. Entries are SQL expressions that can serve as a default_value, hence
// the quotes inside them; an unlisted type gets an empty list.
std::vector<std::string> default_suggestions(std::string_view type) {
    std::string base = normalize_type(type);
    if (auto open = base.find('('); open != std::string::npos) base.resize(open);
    if (base == "integer" || base == "bigint" || base == "smallint" || base == "numeric" || base == "real" ||
        base == "double precision")
        return {"0"};
    if (base == "text" || base == "char" || base == "varchar") return {"''"};
    if (base == "boolean") return {"false", "true"};
    if (base == "date") return {"CURRENT_DATE"};
    if (base == "timestamp" || base == "timestamptz") return {"now()"};
    if (base == "uuid") return {"gen_random_uuid()"};
    if (base == "json") return {"'{}'::json"};
    if (base == "jsonb") return {"'{}'::jsonb"};
    return {};
}

std::string join_statements(const std::vector<std::string>& statements) { return joined(statements, "\n\n"); }

}  // namespace db
