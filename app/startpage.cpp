#include "app/startpage.h"

#include <algorithm>
#include <filesystem>
#include <thread>

#include "app/app.h"
#include "app/jobs.h"
#include "app/panes/pane.h"
#include "app/project.h"
#include "app/recent.h"
#include "core/names.h"
#include "core/path.h"
#include "plat/dialogs.h"
#include "plat/open.h"
#include "plat/paths.h"
#include "space/views/clone.h"

namespace app {

namespace {

DialogPurpose purpose_of(BrowseTarget target) {
    switch (target) {
    case BrowseTarget::NewProjectFolder: return DialogPurpose::NewProjectFolder;
    case BrowseTarget::CloneFolder: return DialogPurpose::CloneFolder;
    case BrowseTarget::SshKey: return DialogPurpose::SshKey;
    }
    return DialogPurpose::CloneFolder;
}

std::optional<BrowseTarget> target_of(DialogPurpose purpose) {
    switch (purpose) {
    case DialogPurpose::NewProjectFolder: return BrowseTarget::NewProjectFolder;
    case DialogPurpose::CloneFolder: return BrowseTarget::CloneFolder;
    case DialogPurpose::SshKey: return BrowseTarget::SshKey;
    default: return std::nullopt;
    }
}

// The start page's status line shows the running clone: its address, git's
// last progress report and its share done; a failure is said under the
// page's actions until the next clone starts.
void show_clone_running(App& app, const git::CloneRequest& request) {
    views::StartPageState& page = app.overlay.space.start;
    views::CloneRecord record;
    record.url = request.address;
    record.target = request.target;
    record.running = true;
    record.last_line = "Starting";
    page.clone = std::move(record);
    page.refused.reset();
    app.overlay.dirty = true;
}

void show_clone_progress(App& app, const git::CloneProgress& progress) {
    views::StartPageState& page = app.overlay.space.start;
    if (!page.clone) return;
    page.clone->last_line = progress.phase;
    page.clone->percent = std::min<std::uint8_t>(progress.percent, 100);
    page.clone->percent_known = true;
    app.overlay.dirty = true;
}

void show_clone_ended(App& app, std::optional<std::string> failure) {
    views::StartPageState& page = app.overlay.space.start;
    page.clone.reset();
    if (failure) page.refused = "The clone failed: " + *failure;
    app.overlay.dirty = true;
}

// The dialog blocks its own thread; its answer, a cancel included, is the
// thread's one event.
bool pick_start_path(App& app, BrowseTarget target) {
    plat::FileDialogKind kind = plat::PickFolder{};
    std::string title = "Choose a folder";
    std::optional<std::string> start;
    if (target == BrowseTarget::SshKey) {
        kind = plat::OpenFile{"Private key", "*"};
        title = "Choose the SSH key file";
        if (std::string home = plat::home_dir(); !home.empty())
            start = core::path_to_utf8(core::path_from_utf8(home) / ".ssh");
    }
    try {
        std::thread([wake = app.wake, owner = app.main_window, kind, title, start, purpose = purpose_of(target)] {
            auto chosen = plat::run_file_dialog(owner, kind, title, start);
            wake_app(wake, DialogChosen{purpose, chosen ? *chosen : std::nullopt});
        }).detach();
    } catch (const std::system_error& error) {
        app.project.toasts.push_back({"Couldn't open the file dialog", error.what(), 4});
        return false;
    }
    return true;
}

void start_clone(App& app, const CloneFormRequest& form) {
    auto address = git::check_clone_address(form.address);
    if (!address) {
        // The form stays as it is; the check's words say what to change.
        app.project.toasts.push_back({"The clone did not start", address.error(), 4});
        return;
    }
    const std::string settings = app.project.settings_dir.empty() ? plat::settings_dir() : app.project.settings_dir;
    git::CloneRequest request;
    request.address = std::string(core::trim_white_space(form.address));
    request.target = form.target;
    request.host = address->host;
    request.https = address->https;
    request.settings_dir = settings;
    request.askpass_program = plat::program_path();
    request.sign_in = form.sign_in;
    request.remember = form.sign_in.has_value();
    if (!request.sign_in) request.sign_in = git::load_host_sign_in(settings, address->host);

    if (app.start.clone_cancel) app.start.clone_cancel->store(true);
    app.start.clone_cancel.reset();
    const std::uint64_t job = ++app.start.clone_job;
    auto started = start_clone_job(request, job, app.wake);
    if (!started) {
        app.start.clone_progress.reset();
        app.project.toasts.push_back({"Couldn't start the clone", started.error(), 4});
        return;
    }
    app.start.clone_cancel = *started;
    app.start.clone_progress = git::CloneProgress{"Starting", 0};
    app.start.clone_result.reset();
    show_clone_running(app, request);
}

void clone_finished(App& app, git::CloneResult result) {
    app.start.clone_cancel.reset();
    app.start.clone_progress.reset();
    std::optional<std::string> failure;
    if (auto* cloned = std::get_if<git::Cloned>(&result)) {
        open_project_folder(app, app.project, cloned->target);
    } else if (std::holds_alternative<git::GitMissing>(result)) {
        failure = "git isn't on PATH. Install Git for Windows, then try again.";
    } else if (auto* failed = std::get_if<git::CloneFailed>(&result)) {
        failure = failed->message.empty() ? std::string(views::no_message_text) : failed->message;
    } else if (std::holds_alternative<git::SignInNeeded>(result)) {
        failure = "The host asks for a sign-in.";
    }
    if (failure && !std::holds_alternative<git::SignInNeeded>(result))
        app.project.toasts.push_back({"The clone failed", *failure, 4});
    show_clone_ended(app, failure);
    // A sign-in request and a cancel are the form's to show.
    app.start.clone_result = std::move(result);
}

}  // namespace

void open_start_project(App& app, std::string_view folder) {
    open_project_folder(app, app.project, folder);
    if (!app.project.open || !same_path(app.project.open->folder, folder)) return;
    for (const Pane& pane : app.panes)
        if (!pane.closing) return;
    PaneSpec shell_pane;
    shell_pane.folder = app.project.open->folder;
    if (auto problem = spawn_terminal_pane(app, std::move(shell_pane), {}, false))
        app.project.toasts.push_back({"A terminal did not start", *problem, 4});
}

void handle_start_action(App& app, const StartRequest& request) {
    std::visit(
        [&](const auto& r) {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, OpenFolderRequest>) {
                open_project_folder(app, app.project, r.folder);
            } else if constexpr (std::is_same_v<R, BrowseRequest>) {
                if (app.project.picker_open) return;  // one dialog at a time
                if (pick_start_path(app, r.target)) app.project.picker_open = true;
            } else if constexpr (std::is_same_v<R, CloneFormRequest>) {
                start_clone(app, r);
            } else if constexpr (std::is_same_v<R, CancelCloneRequest>) {
                if (app.start.clone_cancel) app.start.clone_cancel->store(true);
            } else if constexpr (std::is_same_v<R, NewProjectRequest>) {
                if (auto problem = create_project_folder(r.folder, r.make_git_repository))
                    app.project.toasts.push_back({"Couldn't make the project", *problem, 4});
                else
                    open_project_folder(app, app.project, r.folder);
            } else if constexpr (std::is_same_v<R, OpenAddressRequest>) {
                if (auto opened = plat::open_link(core::LinkUrl{r.address}, std::nullopt); !opened)
                    app.project.toasts.push_back({"The link did not open", opened.error(), 4});
            }
        },
        request);
    app.needs_frame = true;
}

bool apply_start_event(App& app, AppEvent& event) {
    if (auto* answer = std::get_if<SetupAnswer>(&event)) {
        apply_setup_answer(app, *answer);
        return true;
    }
    if (auto* report = std::get_if<CloneReport>(&event)) {
        if (report->job != app.start.clone_job) return true;  // a clone that a newer one replaced
        if (report->result)
            clone_finished(app, std::move(*report->result));
        else if (report->progress) {
            app.start.clone_progress = report->progress;
            show_clone_progress(app, *report->progress);
        }
        app.needs_frame = true;
        return true;
    }
    if (auto* chosen = std::get_if<DialogChosen>(&event)) {
        auto target = target_of(chosen->purpose);
        if (!target) return false;
        app.project.picker_open = false;
        if (chosen->path) app.start.chosen_paths[static_cast<std::size_t>(*target)] = chosen->path;
        app.needs_frame = true;
        return true;
    }
    return false;
}

}  // namespace app
