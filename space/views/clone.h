#pragma once
// The clone dialog's state as the overlay keeps it, the events of a running
// clone applied to it, and the check of the folder a clone would create,
// cached so the dialog can ask every frame.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace views {

// 0 missing, 1 an empty folder, 2 a folder with entries, 3 something there
// that cannot be listed (a file).
enum class FolderState : std::uint8_t { missing = 0, empty = 1, full = 2, unlistable = 3 };

FolderState folder_state(std::string_view path);

// How a clone job ended when it failed.
struct GitMissing {};
struct NoMessage {};
struct ErrorCodes { std::uint8_t first = 0, second = 0; };
using CloneFailure = std::variant<GitMissing, NoMessage, ErrorCodes, std::string>;

struct CloneEvent {
    bool finished = false;
    std::optional<std::string> folder;  // the cloned folder
    std::string progress;               // while not finished
    std::optional<CloneFailure> failure;
};

struct CloneStatus {
    std::string text;
    bool error = false;
    std::optional<ErrorCodes> codes;
};

struct CloneDialog {
    std::string url, parent, name;
    std::optional<CloneStatus> status;
    bool busy = false;
    std::optional<std::uint8_t> percent;
    // The last target looked at and what was there.
    std::string checked_target;
    std::optional<FolderState> checked_state;
};

inline constexpr std::string_view no_message_text = "The clone stopped without a message from git.";

// Applies a clone job's event: a finished event with a folder closes the
// dialog (resets it); events for a closed dialog are dropped. Returns
// whether anything changed (the overlay is then marked dirty).
bool apply_clone_event(std::optional<CloneDialog>& dialog, const CloneEvent& event, std::string_view git_missing);

// The folder the clone would create: the trimmed parent joined with the
// trimmed name.
std::string clone_target(const CloneDialog& dialog);
// Its state, listed again only when the target text changed.
FolderState clone_target_state(CloneDialog& dialog);
// A problem of the folder name as typed, in plain words; none when fine.
std::optional<std::string> clone_name_problem(std::string_view name);
// What the dialog says of a target's state; empty when nothing.
std::string_view clone_target_text(FolderState state);

}  // namespace views
