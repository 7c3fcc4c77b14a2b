/*
 * Works out what the clone dialog shows: the state of its target folder, problems with the name,
 * and the outcome of a clone as its events arrive. The target is joined from parent and name,
 * looked up on disk and remembered in the dialog until the path changes.
 */
#include "space/views/clone.h"

#include <filesystem>
#include <system_error>

#include "core/path.h"
#include "plat/listing.h"
#include "space/views/dialogs.h"

namespace views {

// A path that can't be listed but exists is unlistable, such as a plain file. symlink_status looks
// at a link itself, so one with a lost target still counts as existing.
FolderState folder_state(std::string_view path) {
    if (auto entries = plat::list_folder(path)) return entries->empty() ? FolderState::empty : FolderState::full;
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(core::path_from_utf8(path), ec);
    return !ec && std::filesystem::exists(status) ? FolderState::unlistable : FolderState::missing;
}

// Returns whether the dialog changed. A finished clone with a folder closes it; other events
// replace the status and clear `busy` and `percent`.
bool apply_clone_event(std::optional<CloneDialog>& dialog, const CloneEvent& event, std::string_view git_missing) {
    if (event.finished && event.folder) {
        const bool was_open = dialog.has_value();
        dialog.reset();
        return was_open;
    }
    if (!dialog) return false;  // a late event of a dialog the user closed
    CloneStatus status;
    if (!event.finished) {
        status.text = event.progress;
    } else if (event.failure) {
        status.error = true;
        if (std::holds_alternative<GitMissing>(*event.failure)) status.text = git_missing;
        else if (const auto* text = std::get_if<std::string>(&*event.failure)) status.text = *text;
        else if (const auto* codes = std::get_if<ErrorCodes>(&*event.failure)) status.codes = *codes;
        else status.text = no_message_text;
    } else {
        // Finished without a folder and without a failure: still no silent end.
        status.error = true;
        status.text = no_message_text;
    }
    dialog->status = std::move(status);
    dialog->busy = false;
    dialog->percent.reset();
    return true;
}

std::string clone_target(const CloneDialog& dialog) {
    const std::string parent = trim_text(dialog.parent), name = trim_text(dialog.name);
    if (parent.empty()) return name;
    if (name.empty()) return parent;
    // Joined as paths, so a separator is added only where needed.
    return core::path_to_utf8(core::path_from_utf8(parent) / core::path_from_utf8(name));
}

FolderState clone_target_state(CloneDialog& dialog) {
    const std::string target = clone_target(dialog);
    // Normalised paths are compared, so "a/./b" reuses the answer for "a/b" without touching the
    // disk.
    if (dialog.checked_state &&
        core::path_from_utf8(target).lexically_normal() == core::path_from_utf8(dialog.checked_target).lexically_normal())
        return *dialog.checked_state;
    dialog.checked_target = target;
    dialog.checked_state = folder_state(target);
    return *dialog.checked_state;
}

// Checks the trimmed text, so " .. " is caught too. An empty name passes.
std::optional<std::string> clone_name_problem(std::string_view name) {
    const std::string trimmed = trim_text(name);
    if (trimmed == "." || trimmed == "..") return "Pick a folder name other than \".\" or \"..\"";
    if (trimmed.find_first_of("/\\") != std::string::npos) return "A folder name has no slashes";
    return std::nullopt;
}

std::string_view clone_target_text(FolderState state) {
    if (state == FolderState::full) return "That folder isn't empty: pick another name or folder";
    if (state == FolderState::unlistable) return "A file has that name";
    // Empty and missing folders need no warning.
    return {};
}

}  // namespace views
