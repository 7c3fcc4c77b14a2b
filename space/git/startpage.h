#pragma once
// The start page's Git: its clone and New project forms while open, the
// clone's job and the set-up's, and what the page and its forms ask of the
// App (open a folder, browse for a folder or an SSH key, start or cancel a
// clone, make a new project, open a link). Carried out on the UI thread; the
// clone and the dialogs run on threads of their own and answer through the
// host. The page itself (its status line, its message) is the views'.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/toast.h"
#include "space/git/clone.h"
#include "space/git/cloneform.h"
#include "space/git/newproject.h"
#include "space/git/setupjob.h"
#include "space/git/startjobs.h"
#include "space/views/space_models.h"

namespace git {

enum class BrowseTarget : std::uint8_t { NewProjectFolder = 0, CloneFolder = 1, SshKey = 2 };

struct OpenFolderRequest {
    std::string folder;
};
struct BrowseRequest {
    BrowseTarget target = BrowseTarget::CloneFolder;
};
struct NewProjectRequest {
    std::string folder;
    bool make_git_repository = true;
};
struct OpenAddressRequest {
    std::string address;  // a web address or a path
};
using StartRequest = std::variant<OpenFolderRequest, BrowseRequest, NewProjectRequest, OpenAddressRequest>;

// The start page's forms and jobs as the App keeps them: the clone's
// progress and last result and the paths the dialogs gave.
struct StartState {
    std::optional<CloneForm> clone_form;  // the clone dialog, while open
    bool clone_git_found = true;          // looked up when the dialog opens
    std::optional<NewProjectForm> new_project;  // the New project dialog, while open
    bool new_project_git_found = true;          // looked up when the dialog opens
    CancelFlag clone_cancel;  // the running clone's, none when none runs
    std::uint64_t clone_job = 0;   // the id of the newest clone
    std::optional<CloneProgress> clone_progress;
    std::optional<CloneResult> clone_result;
    std::array<std::optional<std::string>, 3> chosen_paths;  // by BrowseTarget
    SetupJobs setup;
};

// What the start page needs of the App.
struct StartHost {
    std::function<void(std::string_view folder)> open_project;
    // The open project's folder; none while no project is open.
    std::function<std::optional<std::string>()> project_folder;
    std::function<bool()> has_terminal;  // a terminal pane is open (one not closing)
    // Starts a shell pane in the folder; the problem when it did not start.
    std::function<std::optional<std::string>(std::string folder)> start_shell;
    // Opens the system's dialog for the target on a thread of its own, one
    // dialog at a time; its answer comes back through apply_chosen_path.
    std::function<void(BrowseTarget)> browse;
    ClonePost post_clone;
    // The settings folder the App keeps, where a clone's sign-ins are
    // saved; empty: the system's own.
    std::function<std::string()> settings_dir;
    std::function<void(core::Toast)> toast;
    std::function<void()> redraw;   // the views draw their next frame anew
    std::function<void()> repaint;  // the window is painted again
};

void handle_start_action(const StartRequest& request, const StartHost& host);
// What the clone form asked for: start a clone (the address checked first,
// a sign-in typed in the form kept), stop the running one, the system's
// picker for the folder or the SSH key, the Git download page.
// The page's status line and message show the clone.
void handle_clone_action(StartState& start, views::StartPageState& page, const CloneAction& action,
                         const StartHost& host);

// Opens a project picked on the start page; one that holds no saved
// terminal gets one in its folder, so the project starts with a shell.
// The App may open it later (once its files are read): it then calls
// start_project_shell itself.
void open_start_project(std::string_view folder, const StartHost& host);
// The shell of an opened project that has no terminal; nothing unless the
// project open is this folder.
void start_project_shell(std::string_view folder, const StartHost& host);

// A report of the clone thread; one of a clone that a newer one replaced is
// dropped.
void apply_clone_report(StartState& start, views::StartPageState& page, CloneReport& report, const StartHost& host);
// The path a start page dialog gave for the target; none when it was cancelled.
void apply_chosen_path(StartState& start, BrowseTarget target, std::optional<std::string> path, const StartHost& host);

}  // namespace git
