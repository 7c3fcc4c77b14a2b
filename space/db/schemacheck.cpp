/*
 * Checks a table edit against the known tables and words the results as sentences for the user.
 * check_edit gathers problems through check_name and the helpers for columns and foreign keys, and
 * first_problem reduces them to one. edit_warnings reads the same edit on its own and reports
 * consequences, not errors. explain_database_error comes in once the database has refused. Nothing
 * here keeps state or changes the edit, and an empty optional means that no problem was found.
 */
#include "space/db/schemacheck.h"

#include <algorithm>
#include <utility>

#include "core/alpha.h"
#include "core/text.h"
#include "core/utf8.h"

namespace db {

namespace {

bool is_ascii_digit(std::uint32_t ch) { return ch >= '0' && ch <= '9'; }

// Schema and name must match exactly, case included. The pointer goes into the caller's vector, so
// it holds only while that vector is left unchanged.
const TableInfo* find_table(const std::vector<TableInfo>& tables, std::string_view schema, std::string_view name) {
    for (const auto& table : tables)
        if (table.schema == schema && table.name == name) return &table;
    return nullptr;
}

// Returns the first problem found, so the order of the tests decides which message a column shows:
// name, duplicate, type, default, then a change of type.
std::optional<std::string> check_column(const TableEdit& edit, std::size_t index) {
    const EditColumn& column = edit.columns[index];
    if (auto problem = check_name(column.name)) return problem;
    // The column's own index is skipped, or it would match itself. Both columns of a duplicate
    // pair get the message, since each is compared with all the others.
    for (std::size_t other = 0; other < edit.columns.size(); ++other)
        if (other != index && edit.columns[other].name == column.name) return "Used twice";
    if (core::trim(column.type).empty()) return "Pick a type";
    if (column.default_value.find(';') != std::string::npos) return "The default is one expression: no ;";
    // stored_index ties an edit column to the stored column it came from. It is checked against
    // the stored size before use; a new column has none and skips this test.
    if (edit.stored && column.stored_index && *column.stored_index < edit.stored->columns.size()) {
        const ColumnInfo& old = edit.stored->columns[*column.stored_index];
        // Types are compared in normalized form, so two spellings that normalize alike are no
        // change. A column that already has the automatic type and keeps it passes.
        if (normalize_type(old.type) != normalize_type(column.type) && is_auto_type(column.type))
            return "An existing column can't become serial or identity: add a new one";
    }
    return std::nullopt;
}

std::optional<std::string> check_foreign_key(const TableEdit& edit, const EditForeignKey& key,
                                             const std::vector<TableInfo>& tables) {
    // Columns pair up by position, so both lists need the same length: two columns pointing at one
    // are rejected, as is an empty list.
    if (key.columns.empty() || key.ref_table.empty() || key.columns.size() != key.ref_columns.size())
        return "Pick the column and the column it points to";
    constexpr std::string_view no_such_column = "The table it points to has no such column";
    if (const TableInfo* target = find_table(tables, key.ref_schema, key.ref_table)) {
        if (target->columns.empty()) return std::string(no_such_column);
        for (const auto& name : key.ref_columns) {
            const bool found = std::any_of(target->columns.begin(), target->columns.end(),
                                           [&](const ColumnInfo& column) { return column.name == name; });
            if (!found) return std::string(no_such_column);
        }
        return std::nullopt;
    }
    // A new table may point at itself before it exists.
    if (!edit.stored && key.ref_schema == edit.schema && key.ref_table == edit.name) return std::nullopt;
    // Reached when the target is not in the list, so an unknown table gets the same message as an
    // unknown column.
    return std::string(no_such_column);
}

}  // namespace

std::optional<std::string> check_name(std::string_view name) {
    if (name.empty()) return "Give it a name";
    // size() counts bytes, so a letter that takes two bytes in UTF-8 uses up two of the limit.
    if (name.size() > max_identifier_bytes) return "At most " + std::to_string(max_identifier_bytes) + " characters";
    const core::DecodedChar first = core::decode_utf8(name, 0);
    if (!core::is_alphabetic(first.code) && first.code != '_') return "Start with a letter or an underscore";
    // Starts after the first character and moves on by each character's byte length, so a
    // multi-byte letter is judged whole. Digits and $ are accepted from here on: a$1 passes, while
    // 1a has already failed above.
    for (std::size_t pos = first.length; pos < name.size();) {
        const core::DecodedChar ch = core::decode_utf8(name, pos);
        if (!core::is_alphabetic(ch.code) && !is_ascii_digit(ch.code) && ch.code != '_' && ch.code != '$')
            return "Use letters, digits and underscores only";
        pos += ch.length;
    }
    return std::nullopt;
}

EditProblems check_edit(const TableEdit& edit, const std::vector<TableInfo>& tables) {
    EditProblems problems;
    problems.name_problem = check_name(edit.name);
    // The clash is looked for only when the name is valid in itself. A stored table that keeps its
    // name is left out, as it would find itself in the list.
    if (!problems.name_problem && !tables.empty() && (!edit.stored || edit.stored->name != edit.name) &&
        find_table(tables, edit.schema, edit.name))
        problems.name_problem = "A table with this name already exists";
    // One entry is pushed for each column, empty when it has no problem, so an index in the edit
    // finds its own result. The foreign keys below work the same way.
    for (std::size_t i = 0; i < edit.columns.size(); ++i) problems.column_problems.push_back(check_column(edit, i));
    for (const auto& key : edit.foreign_keys) problems.foreign_key_problems.push_back(check_foreign_key(edit, key, tables));
    if (edit.columns.empty()) problems.table_problem = "Add at least one column";
    return problems;
}

std::optional<std::string> first_problem(const EditProblems& problems) {
    if (problems.name_problem) return problems.name_problem;
    if (problems.table_problem) return problems.table_problem;
    for (const auto& problem : problems.column_problems)
        if (problem) return problem;
    for (const auto& problem : problems.foreign_key_problems)
        if (problem) return problem;
    return std::nullopt;
}

// Pairs columns by stored_index, not by name, so a rename alone gives no warning.
std::vector<std::string> edit_warnings(const TableEdit& edit) {
    std::vector<std::string> warnings;
    // none_of is true for an empty list, so an edit without columns gets this warning too.
    if (std::none_of(edit.columns.begin(), edit.columns.end(), [](const EditColumn& c) { return c.primary_key; }))
        warnings.emplace_back("No primary key: the rows of this table can't be edited in tessaloo.");
    // A new table has no rows to convert or lose, so the rest concerns stored tables only.
    if (!edit.stored) return warnings;
    const auto& stored = edit.stored->columns;
    for (const auto& column : edit.columns) {
        if (column.stored_index && *column.stored_index < stored.size()) {
            const ColumnInfo& old = stored[*column.stored_index];
            if (normalize_type(old.type) != normalize_type(column.type))
                warnings.push_back("Changing \"" + column.name + "\" from " + old.type + " to " + column.type +
                                   " rewrites the table and fails if a value does not convert.");
            // Only the step from nullable to required can meet NULLs already in the rows; the
            // opposite step needs no warning.
            if (old.nullable && !column.nullable)
                warnings.push_back("\"" + column.name + "\" becomes required: it fails if a row has NULL there.");
        } else if (!column.stored_index && !column.nullable && core::trim(column.default_value).empty() &&
                   !is_auto_type(column.type)) {
            // Only a new column gets here. A default of blanks counts as none, and a type that
            // is_auto_type accepts is exempt.
            warnings.push_back("\"" + column.name + "\" is required and has no default: adding it fails if the table has rows.");
        }
    }
    // Looks from the other side for stored columns that the edit no longer refers to. With id,
    // name and age stored and indices 0 and 2 left in the edit, index 1 is unclaimed and name is
    // reported.
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // An empty stored_index equals no number, so a new column with the old name does not count
        // as keeping the old one.
        const bool kept = std::any_of(edit.columns.begin(), edit.columns.end(),
                                      [&](const EditColumn& c) { return c.stored_index == i; });
        if (!kept) warnings.push_back("Dropping \"" + stored[i].name + "\" deletes its data for good.");
    }
    return warnings;
}

std::string explain_database_error(const std::optional<std::string>& sqlstate, std::string_view message) {
    static constexpr std::pair<std::string_view, std::string_view> sentences[] = {
        {"42P07", "Something with that name already exists in this schema. Pick another name."},
        {"42710", "Something with that name already exists in this schema. Pick another name."},
        {"42701", "Two columns have the same name."},
        {"42703", "A column named here does not exist (it may have been renamed or dropped already)."},
        {"42P01", "The table is not there (it may have been renamed or dropped already)."},
        {"42P16", "The table definition is not valid. A table has one primary key; check the columns ticked as the key."},
        {"42830", "A foreign key must point to columns that are the primary key or unique in the other table."},
        {"42804", "A value in the table does not fit the new type. Fix or empty those values first, or pick a type they fit."},
        {"22P02", "A value in the table does not fit the new type. Fix or empty those values first, or pick a type they fit."},
        {"22003", "A value in the table does not fit the new type. Fix or empty those values first, or pick a type they fit."},
        {"22007", "A value in the table does not fit the new type. Fix or empty those values first, or pick a type they fit."},
        {"22008", "A value in the table does not fit the new type. Fix or empty those values first, or pick a type they fit."},
        {"22001", "A value in the table does not fit the new type. Fix or empty those values first, or pick a type they fit."},
        {"23502", "Some rows have NULL in a column that is now required. Fill them in first, or give the column a default."},
        {"23503", "Some rows point to rows that do not exist, so the foreign key can't be made. Fix those rows first."},
        {"23505", "Some rows have the same value in a column that must be unique (the primary key). Remove the duplicates first."},
        {"2BP01", "Other tables, views or keys depend on this. Tick \"Also drop what depends on it\", or remove them first."},
        {"55006", "The table is in use by another connection. Try again in a moment."},
        {"55P03", "The table is in use by another connection. Try again in a moment."},
        {"42501", "The database user is not allowed to change this."},
        {"42601", "The SQL has a syntax error. Check the default values: they are written as SQL."},
    };
    // A missing code, one of another length or one not in the table falls through to the message's
    // own text.
    if (sqlstate && sqlstate->size() == 5)
        for (const auto& [code, sentence] : sentences)
            if (*sqlstate == code) return std::string(sentence);
    std::string_view line = message.substr(0, message.find('\n'));
    // A shorter line means a line break was found, so a trailing \r was part of \r\n and is cut:
    // "bad\r\nmore" gives "bad". In a message without a break it stays.
    if (line.size() < message.size() && line.ends_with('\r')) line.remove_suffix(1);
    return std::string(line);
}

}  // namespace db
