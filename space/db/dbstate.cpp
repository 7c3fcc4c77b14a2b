#include "space/db/dbstate.h"

namespace db {

std::optional<core::Toast> apply_event(DbState& state, const Event& event) {
    return apply_editor_job(state.editor, std::get<DbEditorJobDone>(event).outcome);
}

}  // namespace db
