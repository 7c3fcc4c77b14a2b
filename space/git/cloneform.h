#pragma once
// The clone form: the address, the folder to clone into and the new folder's
// name as typed, what git is doing while it clones, the sign-in it asks for
// and a failure. It starts nothing itself: its buttons give Clone actions
// that the application carries out with the clone worker.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "space/git/clone.h"
#include "ui/ctx.h"

namespace git {

// What is at a path a clone would make: nothing, an empty folder, a folder
// with entries, or something that cannot be listed (a file).
enum class FolderState : std::uint8_t { missing = 0, empty = 1, full = 2, unlistable = 3 };
FolderState folder_state(std::string_view path);

enum class ClonePicker : std::uint8_t { none, folder, key_file };

struct CloneEditing {};
struct CloneCloning {
    std::string phase = "Starting";
    bool percent_known = false;
    std::uint8_t percent = 0;
};
struct CloneAskSignIn {
    std::string user, token, key_path;
    bool token_mode = true;        // https asks for a token, else an SSH key file
    bool kept_sign_in_failed = false;
};
struct CloneFormFailed {
    std::string message;
};
using CloneFormState = std::variant<CloneEditing, CloneCloning, CloneAskSignIn, CloneFormFailed>;

struct CloneForm {
    std::string address;
    std::string clone_into;
    std::string folder_name;
    bool name_edited = false;  // typed in: the address no longer fills the name
    CloneFormState state;
    ClonePicker pending_picker = ClonePicker::none;
    std::string target;  // the folder being cloned into, while cloning
    // The last target looked at and what was there.
    std::string cached_target;
    std::optional<FolderState> cached_state;
};

namespace clone_action {
struct OpenPicker { ClonePicker picker = ClonePicker::folder; };
struct OpenGitDownload {};
struct Cancel {};
struct Start {
    std::string address;  // trimmed
    std::string target;   // "Clone into" joined with the folder name, both trimmed
    std::optional<SignIn> sign_in;
};
}  // namespace clone_action
using CloneAction =
    std::variant<clone_action::OpenPicker, clone_action::OpenGitDownload, clone_action::Cancel, clone_action::Start>;

inline constexpr std::string_view kGitDownloadAddress = "https://git-scm.com/download/win";
inline constexpr std::string_view kGitMissingText = "git isn't on PATH. Install Git for Windows, then try again.";
inline constexpr std::string_view kBadFolderNameText =
    "A folder name can't have \\ / : * ? \" < > |";

// A form in editing with an empty address and name, cloning into `folder`.
CloneForm new_clone_form(std::string_view clone_into);
// The form once the application started its clone into `target`.
void mark_clone_started(CloneForm& form, std::string_view target);

// The trimmed "Clone into" joined with the trimmed folder name.
std::string clone_target(const CloneForm& form);
// What is at the target, looked at again only when the target changed.
FolderState clone_target_state(CloneForm& form);
// What the form says under the folder name of a target's state; empty when nothing.
std::string_view clone_target_text(FolderState state);
// Whether the text, trimmed, can name a new folder.
bool check_folder_name(std::string_view name);
// Why "Clone" is off in editing, or none when it may start.
std::optional<std::string> clone_start_problem(CloneForm& form);
// The address typed anew: the folder name follows it until it was edited.
void address_changed(CloneForm& form);

void draw_clone_body(quorl::Ctx& ctx, CloneForm& form, bool git_found);
// Appends what the buttons asked for; true when the form is to close.
bool draw_clone_buttons(quorl::Ctx& ctx, CloneForm& form, bool git_found, std::vector<CloneAction>& actions);
void draw_clone_address(quorl::Ctx& ctx, CloneForm& form, bool git_found);
void draw_clone_parent_row(quorl::Ctx& ctx, CloneForm& form);
void draw_clone_sign_in(quorl::Ctx& ctx, CloneForm& form, CloneAskSignIn& sign_in);
void draw_clone_key_row(quorl::Ctx& ctx, CloneForm& form, CloneAskSignIn& sign_in);

}  // namespace git
