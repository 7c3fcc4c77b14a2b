#pragma once
// What stands in the way of applying a table edit, what a valid edit will do
// to the data already there, and the database's refusal in one sentence.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/db/ddl.h"

namespace db {

struct EditProblems {
    std::vector<std::optional<std::string>> column_problems;       // one per edit column
    std::vector<std::optional<std::string>> foreign_key_problems;  // one per edit foreign key
    std::optional<std::string> name_problem;
    std::optional<std::string> table_problem;
    bool operator==(const EditProblems&) const = default;
};

// A table or column name's problem, if any (lengths in bytes).
std::optional<std::string> check_name(std::string_view name);
EditProblems check_edit(const TableEdit& edit, const std::vector<TableInfo>& tables);
// The name's, the table's, then the columns' and the foreign keys' in order.
std::optional<std::string> first_problem(const EditProblems& problems);
std::vector<std::string> edit_warnings(const TableEdit& edit);
// The sentence for a failed apply: by SQLSTATE when it is one we explain,
// else the message's first line.
std::string explain_database_error(const std::optional<std::string>& sqlstate, std::string_view message);

}  // namespace db
