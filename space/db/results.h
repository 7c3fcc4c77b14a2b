#pragma once
// The database editor's install state as its jobs leave it, and what they
// tell the user.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/toast.h"

namespace db {

struct EditorProgress {
    std::string line;
};
struct EditorInstalled {
    std::string version;
};
struct EditorRemoved {};
struct EditorFailed {
    std::string error;  // exactly "Cancelled." when the user stopped it
};
using EditorJobOutcome = std::variant<EditorProgress, EditorInstalled, EditorRemoved, EditorFailed>;

enum class EditorState : std::uint8_t { Idle, Installing, Installed, Failed };
struct EditorInstall {
    EditorState state = EditorState::Idle;
    std::string progress;
    std::string error;  // shown in the Database row while failed
    std::optional<std::string> version;
    std::uint64_t changes = 0;
};

// Applies the job's outcome to the install state; the toast it gives, if any.
std::optional<core::Toast> apply_editor_job(EditorInstall& install, const EditorJobOutcome& outcome);

}  // namespace db
