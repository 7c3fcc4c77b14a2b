#pragma once
// What the database editor's install jobs report to the window.

#include <string>
#include <variant>

#include "space/db/results.h"

namespace db {

struct DbEditorJobDone {
    std::string project;
    EditorJobOutcome outcome;
};

using Event = std::variant<DbEditorJobDone>;

}  // namespace db
