/*
 * Carries out what the user does on the start page and applies what comes back from a clone.
 * handle_clone_action starts a clone, whose thread reports through host.post_clone;
 * apply_clone_report then takes each report and updates both StartState, which holds the job
 * number and cancel flag, and the page state that is drawn. The job number ties reports to the
 * current clone. Folder, project and link requests go through handle_start_action, and a finished
 * clone opens its folder by the same open_start_project.
 */
#include "space/git/startpage.h"

#include <algorithm>
#include <utility>

#include "core/link.h"
#include "core/names.h"
#include "plat/open.h"
#include "plat/paths.h"
#include "space/git/cloneevent.h"
#include "space/views/recent.h"

namespace git {

namespace {

// The start page's status line shows the running clone: its address, git's
// last progress report and its share done; a failure is said under the
// page's actions until the next clone starts.
void show_clone_running(views::StartPageState& page, const CloneRequest& request, const StartHost& host) {
    views::CloneRecord record;
    record.url = request.address;
    record.target = request.target;
    record.running = true;
    record.last_line = "Starting";
    page.clone = std::move(record);
    page.refused.reset();
    host.redraw();
}

void show_clone_progress(views::StartPageState& page, const CloneProgress& progress, const StartHost& host) {
    // Without a running record there is no status line to update, so the report is passed over.
    if (!page.clone) return;
    page.clone->last_line = progress.phase;
    page.clone->percent = std::min<std::uint8_t>(progress.percent, 100);
    page.clone->percent_known = true;
    host.redraw();
}

void show_clone_ended(views::StartPageState& page, std::optional<std::string> failure, const StartHost& host) {
    // An empty failure means success or a cancel: the record goes and no message is set.
    page.clone.reset();
    if (failure) page.refused = "The clone failed: " + *failure;
    host.redraw();
}

core::Toast error_toast(std::string title, std::string detail) {
    return {std::move(title), std::move(detail), core::ToastLevel::Error};
}

// The address is checked first, so a refused form leaves a running clone untouched. Only once the
// new request is complete is the earlier clone told to stop.
void start_clone(StartState& start, views::StartPageState& page, const clone_action::Start& form, const StartHost& host) {
    auto address = check_clone_address(form.address);
    if (!address) {
        // The form stays as it is; the check's words say what to change.
        host.toast(error_toast("The clone did not start", address.error()));
        return;
    }
    const std::string kept = host.settings_dir();
    // The platform's settings folder stands in when the host gives an empty one.
    const std::string settings = kept.empty() ? plat::settings_dir() : kept;
    CloneRequest request;
    request.address = std::string(core::trim_white_space(form.address));
    request.target = form.target;
    request.host = address->host;
    request.https = address->https;
    request.settings_dir = settings;
    request.askpass_program = plat::program_path();
    request.sign_in = form.sign_in;
    // Must be set before a stored sign-in is loaded below: only one typed into the form is marked
    // to be remembered, not one that was already kept.
    request.remember = form.sign_in.has_value();
    if (!request.sign_in) request.sign_in = load_sign_in(settings, address->host);

    if (start.clone_cancel) start.clone_cancel->store(true);
    start.clone_cancel.reset();
    // Raised before the thread starts, so late reports of the cancelled clone no longer match. If
    // job 3 is replaced by job 4, a last result from 3 is ignored by apply_clone_report.
    const std::uint64_t job = ++start.clone_job;
    // The request is copied here because its target and address are still needed to show the
    // running clone.
    auto started = start_clone_job(request, job, host.post_clone);
    if (!started) {
        start.clone_progress.reset();
        host.toast(error_toast("Couldn't start the clone", started.error()));
        return;
    }
    start.clone_cancel = *started;
    start.clone_progress = CloneProgress{"Starting", 0};
    start.clone_result.reset();
    (void)apply_clone_event(start.clone_form, CloneStarted{request.target});
    show_clone_running(page, request, host);
}

void clone_finished(StartState& start, views::StartPageState& page, CloneResult result, const StartHost& host) {
    start.clone_cancel.reset();
    start.clone_progress.reset();
    std::optional<std::string> failure;
    // This pointer looks into `result`, which is why the result is moved into `start` only as the
    // last step. A cancel matches none of the branches and leaves `failure` empty.
    if (auto* cloned = std::get_if<Cloned>(&result)) {
        open_start_project(cloned->target, host);
    } else if (std::holds_alternative<GitMissing>(result)) {
        failure = "git isn't on PATH. Install Git for Windows, then try again.";
    } else if (auto* failed = std::get_if<CloneFailed>(&result)) {
        failure = failed->message.empty() ? std::string(no_message_text) : failed->message;
    } else if (std::holds_alternative<SignInNeeded>(result)) {
        failure = "The host asks for a sign-in.";
    }
    // A sign-in request gets no toast, since the form asks for it, but its text still reaches the
    // page's status line.
    if (failure && !std::holds_alternative<SignInNeeded>(result))
        host.toast(error_toast("The clone failed", *failure));
    show_clone_ended(page, failure, host);
    (void)apply_clone_event(start.clone_form, result);
    // A sign-in request and a cancel are the form's to show.
    start.clone_result = std::move(result);
}

}  // namespace

void open_start_project(std::string_view folder, const StartHost& host) {
    // The project must be opened first: start_project_shell starts nothing unless the host's open
    // project is this folder.
    host.open_project(folder);
    start_project_shell(folder, host);
}

void start_project_shell(std::string_view folder, const StartHost& host) {
    const std::optional<std::string> open = host.project_folder();
    if (!open || !views::same_path(*open, folder)) return;
    // A project that already has a terminal keeps it and gets no second one.
    if (host.has_terminal()) return;
    if (auto problem = host.start_shell(*open)) host.toast(error_toast("A terminal did not start", *problem));
}

// The branch is picked at compile time from the request's type. A type without a branch would
// compile and do nothing but repaint, so a new request needs its own branch here.
void handle_start_action(const StartRequest& request, const StartHost& host) {
    std::visit(
        [&](const auto& r) {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, OpenFolderRequest>) {
                open_start_project(r.folder, host);
            } else if constexpr (std::is_same_v<R, BrowseRequest>) {
                host.browse(r.target);
            } else if constexpr (std::is_same_v<R, NewProjectRequest>) {
                // A returned value is the error text; the project is opened only when there is
                // none.
                if (auto problem = create_project_folder(r.folder, r.make_git_repository))
                    host.toast(error_toast("Couldn't make the project", *problem));
                else
                    open_start_project(r.folder, host);
            } else if constexpr (std::is_same_v<R, OpenAddressRequest>) {
                if (auto opened = plat::open_link(core::LinkUrl{r.address}, std::nullopt); !opened)
                    host.toast(error_toast("The link did not open", opened.error()));
            }
        },
        request);
    host.repaint();
}

void handle_clone_action(StartState& start, views::StartPageState& page, const CloneAction& action, const StartHost& host) {
    if (const auto* form = std::get_if<clone_action::Start>(&action)) {
        start_clone(start, page, *form, host);
    } else if (std::holds_alternative<clone_action::Cancel>(action)) {
        // Only raises the flag. The progress and the flag itself stay until the thread's result
        // arrives and clone_finished clears them.
        if (start.clone_cancel) start.clone_cancel->store(true);
    } else if (const auto* picker = std::get_if<clone_action::OpenPicker>(&action)) {
        const bool key = picker->picker == ClonePicker::key_file;
        // Returns directly because handle_start_action does the repaint itself.
        return handle_start_action(BrowseRequest{key ? BrowseTarget::SshKey : BrowseTarget::CloneFolder}, host);
    } else {
        return handle_start_action(OpenAddressRequest{std::string(kGitDownloadAddress)}, host);
    }
    host.repaint();
}

void apply_clone_report(StartState& start, views::StartPageState& page, CloneReport& report, const StartHost& host) {
    if (report.job != start.clone_job) return;  // a clone that a newer one replaced
    // The result is moved out of the report, so the caller must not read it afterwards.
    if (report.result)
        clone_finished(start, page, std::move(*report.result), host);
    else if (report.progress) {
        start.clone_progress = report.progress;
        show_clone_progress(page, *report.progress, host);
        (void)apply_clone_event(start.clone_form, *report.progress);
    }
    host.repaint();
}

// No path means nothing was chosen, and then only the repaint happens. A clone folder is taken
// just while the form is being edited, a key file just while it asks for a sign-in.
void apply_chosen_path(StartState& start, BrowseTarget target, std::optional<std::string> path, const StartHost& host) {
    if (path && start.clone_form) {
        // The clone form takes the folder, or the key file while it asks for one.
        auto* sign_in = std::get_if<CloneAskSignIn>(&start.clone_form->state);
        if (target == BrowseTarget::CloneFolder && std::holds_alternative<CloneEditing>(start.clone_form->state))
            start.clone_form->clone_into = *path;
        else if (target == BrowseTarget::SshKey && sign_in)
            sign_in->key_path = *path;
        host.redraw();
    }
    if (path && start.new_project && target == BrowseTarget::NewProjectFolder) {
        start.new_project->folder = *path;
        host.redraw();
    }
    // Comes last because it moves the path away, which the steps above still copy from. The
    // target's enum value is the index, so chosen_paths needs a slot for each target.
    if (path) start.chosen_paths[static_cast<std::size_t>(target)] = std::move(path);
    host.repaint();
}

}  // namespace git
