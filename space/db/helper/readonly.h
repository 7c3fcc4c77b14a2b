#pragma once
// What a read-only run is refused before it is sent: the things a
// transaction's rollback does not undo. A read-only transaction stops
// writes to tables, but not a COPY that runs a program or writes a file on
// the server, nor functions that act on other sessions, on the server or
// on its files, nor session-level locks.

#include <optional>
#include <string>
#include <string_view>

namespace dbhelper {

// The plain-words refusal of this SQL text in a read-only run, or nothing
// when it may run.
std::optional<std::string> read_only_refusal(std::string_view sql);

// A read-only run reads as the server's read role, which lacks what was
// granted to the login alone. When the server refused such a run for that
// reason (its SQLSTATE and message), the plain-words account of it.
std::optional<std::string> read_role_lacks(std::string_view sqlstate, std::string_view message);

}  // namespace dbhelper
