#pragma once
// What the database feature's background work reports to the window: the
// editor's install jobs, the helper's answers (from its reader thread) and
// a history save that failed (from its writer thread).

#include <string>
#include <variant>

#include "space/db/client.h"
#include "space/db/results.h"

namespace db {

struct DbEditorJobDone {
    std::string project;
    EditorJobOutcome outcome;
};

// Applied whichever project is open: the client is not a project's.
struct HelperAnswered {
    std::string project;  // the project open when the helper started
    HelperReport report;
};

struct HistoryNotSaved {
    std::string project;
    std::string message;
};

// The diagram's saved layouts are read (from their reading thread): the
// page takes them on its next frame.
struct DiagramLayoutsRead {
    std::string project;
};

using Event = std::variant<DbEditorJobDone, HelperAnswered, HistoryNotSaved, DiagramLayoutsRead>;

}  // namespace db
