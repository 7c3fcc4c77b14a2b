#pragma once
// What the views ask of the database feature, as app::Action carries it.

#include <cstdint>
#include <variant>

namespace db {

// The DB editor program: fetch and install it, stop a fetch under way, or
// remove it (which first stops the helper).
struct EditorRequest {
    enum class Kind : std::uint8_t { Install, Cancel, Remove };
    Kind kind = Kind::Install;
};

using DbRequest = std::variant<EditorRequest>;

}  // namespace db
