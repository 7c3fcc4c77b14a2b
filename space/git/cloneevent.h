#pragma once
// The clone dialog as the start page keeps it (the clone form), the events
// of a running clone applied to it, and the check of the folder a clone
// would create, cached so the dialog can ask every frame.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "space/git/cloneform.h"

namespace git {

using CloneDialog = CloneForm;

// The App started the clone into this folder.
struct CloneStarted {
    std::string target;
};
using CloneEvent = std::variant<CloneStarted, CloneProgress, CloneResult>;

// Applies a clone's event to the dialog: a cloned result closes it (the
// App opens the folder), a cancel returns it to editing with its texts.
// Events for a closed dialog are dropped. Returns whether anything changed.
bool apply_clone_event(std::optional<CloneDialog>& dialog, const CloneEvent& event);

inline constexpr std::string_view no_message_text = "The clone stopped without a message from git.";

}  // namespace git
