#pragma once
// What the views ask of the database feature, as app::Action carries it.

#include <cstdint>
#include <string>
#include <variant>

#include "space/db/history.h"

namespace db {

// The DB editor program: fetch and install it, stop a fetch under way, or
// remove it (which first stops the helper).
struct EditorRequest {
    enum class Kind : std::uint8_t { Install, Cancel, Remove };
    Kind kind = Kind::Install;
};

// The project's database page: open it on the project's database address,
// or close it (its work stops, its connection closes).
struct PageRequest {
    // Retry connects again on the project's connection as it reads now.
    enum class Kind : std::uint8_t { Open, Close, Retry };
    Kind kind = Kind::Open;
};

// A migration task the table designer hands to an agent.
struct HandOffRequest {
    std::string text;
};

// A query the SQL tab ran, for the project's history.
struct SqlRunRequest {
    HistoryEntry entry;
};
using DbRequest = std::variant<EditorRequest, PageRequest, HandOffRequest, SqlRunRequest>;

}  // namespace db
