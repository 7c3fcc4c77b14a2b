/*
 * Applies one outcome of an editor job to the install state and returns the toast to show, if
 * there is one: progress and a real failure change just the state, while an install, a removal and
 * a cancel also return a toast.
 */
#include "space/db/results.h"

namespace db {

std::optional<core::Toast> apply_editor_job(EditorInstall& install, const EditorJobOutcome& outcome) {
    ++install.changes;
    if (const auto* progress = std::get_if<EditorProgress>(&outcome)) {
        install.state = EditorState::Installing;
        install.progress = progress->line;
        return std::nullopt;
    }
    install.progress.clear();
    if (const auto* installed = std::get_if<EditorInstalled>(&outcome)) {
        install.state = EditorState::Installed;
        install.version = installed->version;
        return core::Toast{"The DB editor is installed", "Version " + installed->version + ". Open it from the Database row.",
                           core::ToastLevel::Success};
    }
    if (std::holds_alternative<EditorRemoved>(outcome)) {
        install.state = EditorState::Idle;
        install.version.reset();
        return core::Toast{"The DB editor is removed", "Install it again from the Database row when you need it.",
                           core::ToastLevel::Success};
    }
    const auto& failed = std::get<EditorFailed>(outcome);
    // A cancel arrives as a failure and is told apart by this exact text, full stop included;
    // worded otherwise it would end as Failed with the text in install.error.
    if (failed.error == "Cancelled.") {
        install.state = EditorState::Idle;
        return core::Toast{"Install cancelled", "Nothing was left behind.", core::ToastLevel::Information};
    }
    install.state = EditorState::Failed;
    install.error = failed.error;
    return std::nullopt;
}

}  // namespace db
