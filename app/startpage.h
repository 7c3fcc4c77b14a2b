#pragma once
// What the start page and its dialogs ask of the App: open a folder, browse
// for a folder or an SSH key, start or cancel a clone, make a new project,
// open a link. Carried out on the UI thread; the clone and the dialogs run
// on threads of their own and answer with App events.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/setupjob.h"
#include "app/wake.h"
#include "space/git/clone.h"

namespace app {

struct App;

enum class BrowseTarget : std::uint8_t { NewProjectFolder = 0, CloneFolder = 1, SshKey = 2 };

struct OpenFolderRequest {
    std::string folder;
};
struct BrowseRequest {
    BrowseTarget target = BrowseTarget::CloneFolder;
};
struct CloneFormRequest {
    std::string address;
    std::string target;  // the folder to clone into
    std::optional<git::SignIn> sign_in;  // typed in the form
};
struct CancelCloneRequest {};
struct NewProjectRequest {
    std::string folder;
    bool make_git_repository = true;
};
struct OpenAddressRequest {
    std::string address;  // a web address or a path
};
using StartRequest = std::variant<OpenFolderRequest, BrowseRequest, CloneFormRequest, CancelCloneRequest,
                                  NewProjectRequest, OpenAddressRequest>;

// The start page's jobs as the App keeps them; the views read the clone's
// progress and last result and the paths the dialogs gave.
struct StartJobs {
    git::CancelFlag clone_cancel;  // the running clone's, none when none runs
    std::uint64_t clone_job = 0;   // the id of the newest clone
    std::optional<git::CloneProgress> clone_progress;
    std::optional<git::CloneResult> clone_result;
    std::array<std::optional<std::string>, 3> chosen_paths;  // by BrowseTarget
    SetupJobs setup;
};

void handle_start_action(App& app, const StartRequest& request);

// Opens a project picked on the start page; one that holds no saved
// terminal gets one in its folder, so the project starts with a shell.
void open_start_project(App& app, std::string_view folder);

// Applies the clone's and the start page dialogs' events; false for any
// other event.
bool apply_start_event(App& app, AppEvent& event);

}  // namespace app
