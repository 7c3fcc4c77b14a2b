/*
 * Carries out what the start page and its clone form ask for, through the callbacks of StartHost.
 * A clone begins in start_clone, which gives it a job number and a cancel flag in StartJobs; its
 * reports come back through apply_clone_report, and the one with a result ends in clone_finished.
 * StartPageState is updated alongside, since the page draws its status line and refusal text from
 * it. Opening a project, whether chosen, newly made or cloned, goes through open_start_project.
 */
#include "space/views/startpage.h"

#include <algorithm>
#include <utility>

#include "core/link.h"
#include "core/names.h"
#include "plat/open.h"
#include "plat/paths.h"
#include "space/git/cloneevent.h"
#include "space/views/recent.h"

namespace views {

namespace {

// The start page's status line shows the running clone: its address, git's
// last progress report and its share done; a failure is said under the
// page's actions until the next clone starts.
void show_clone_running(StartPageState& page, const git::CloneRequest& request, const StartHost& host) {
    // A new record replaces the old one whole, so no percentage of an earlier clone is carried
    // over.
    CloneRecord record;
    record.url = request.address;
    record.target = request.target;
    record.running = true;
    record.last_line = "Starting";
    page.clone = std::move(record);
    page.refused.reset();
    host.redraw();
}

void show_clone_progress(StartPageState& page, const git::CloneProgress& progress, const StartHost& host) {
    // Without a record there is no status line to update.
    if (!page.clone) return;
    page.clone->last_line = progress.phase;
    page.clone->percent = std::min<std::uint8_t>(progress.percent, 100);
    page.clone->percent_known = true;
    host.redraw();
}

// Without a failure just the record goes; that is the case after a success or a cancel.
void show_clone_ended(StartPageState& page, std::optional<std::string> failure, const StartHost& host) {
    page.clone.reset();
    if (failure) page.refused = "The clone failed: " + *failure;
    host.redraw();
}

core::Toast error_toast(std::string title, std::string detail) {
    return {std::move(title), std::move(detail), core::ToastLevel::Error};
}

// Checks the address, builds the request, retires the previous clone and then starts the new one.
// Nothing of the running clone is touched until the address has passed the check.
void start_clone(StartJobs& jobs, StartPageState& page, const git::clone_action::Start& form, const StartHost& host) {
    auto address = git::check_clone_address(form.address);
    if (!address) {
        // The form stays as it is; the check's words say what to change.
        host.toast(error_toast("The clone did not start", address.error()));
        return;
    }
    // The host may return an empty folder, and the platform's settings folder is used then.
    const std::string kept = host.settings_dir();
    const std::string settings = kept.empty() ? plat::settings_dir() : kept;
    git::CloneRequest request;
    request.address = std::string(core::trim_white_space(form.address));
    request.target = form.target;
    request.host = address->host;
    request.https = address->https;
    request.settings_dir = settings;
    request.askpass_program = plat::program_path();
    request.sign_in = form.sign_in;
    // Set before the stored sign-in is loaded below, so the job saves what was typed in the form
    // and doesn't write a loaded one back.
    request.remember = form.sign_in.has_value();
    if (!request.sign_in) request.sign_in = git::load_sign_in(settings, address->host);

    // The old worker holds its own share of the flag, so it still sees the stop after the pointer
    // is dropped here.
    if (jobs.clone_cancel) jobs.clone_cancel->store(true);
    jobs.clone_cancel.reset();
    // Raising the number makes apply_clone_report ignore whatever the old worker still posts. If
    // clone 3 is running, the new one is 4 and reports for 3 are dropped.
    const std::uint64_t job = ++jobs.clone_job;
    // The request is copied, not moved, because its target and address are still needed below.
    auto started = git::start_clone_job(request, job, host.post_clone);
    if (!started) {
        jobs.clone_progress.reset();
        host.toast(error_toast("Couldn't start the clone", started.error()));
        return;
    }
    jobs.clone_cancel = *started;
    jobs.clone_progress = git::CloneProgress{"Starting", 0};
    jobs.clone_result.reset();
    (void)git::apply_clone_event(page.clone_form, git::CloneStarted{request.target});
    show_clone_running(page, request, host);
}

// Picks the words for a failure, updates the page, then the form, and keeps the result in jobs.
void clone_finished(StartJobs& jobs, StartPageState& page, git::CloneResult result, const StartHost& host) {
    jobs.clone_cancel.reset();
    jobs.clone_progress.reset();
    std::optional<std::string> failure;
    if (auto* cloned = std::get_if<git::Cloned>(&result)) {
        open_start_project(cloned->target, host);
    } else if (std::holds_alternative<git::GitMissing>(result)) {
        failure = "git isn't on PATH. Install Git for Windows, then try again.";
    } else if (auto* failed = std::get_if<git::CloneFailed>(&result)) {
        // A failure without a message of its own gets the stock text, so the user never reads an
        // empty reason.
        failure = failed->message.empty() ? std::string(git::no_message_text) : failed->message;
    } else if (std::holds_alternative<git::SignInNeeded>(result)) {
        failure = "The host asks for a sign-in.";
    }
    // A needed sign-in raises no toast, though its words still go to the page's refusal line.
    if (failure && !std::holds_alternative<git::SignInNeeded>(result))
        host.toast(error_toast("The clone failed", *failure));
    // The form's event below still reads result, so the move into jobs has to stay last.
    show_clone_ended(page, failure, host);
    (void)git::apply_clone_event(page.clone_form, result);
    // A sign-in request and a cancel are the form's to show.
    jobs.clone_result = std::move(result);
}

}  // namespace

// The order matters: start_project_shell asks the host which project is open.
void open_start_project(std::string_view folder, const StartHost& host) {
    host.open_project(folder);
    start_project_shell(folder, host);
}

// Starts a shell only if the host now has this very folder open, so an open that failed or led
// elsewhere leaves no stray terminal. A project that already has a terminal gets no second one.
void start_project_shell(std::string_view folder, const StartHost& host) {
    const std::optional<std::string> open = host.project_folder();
    if (!open || !same_path(*open, folder)) return;
    if (host.has_terminal()) return;
    if (auto problem = host.start_shell(*open)) host.toast(error_toast("A terminal did not start", *problem));
}

// Each request type has its branch, chosen at compile time; the repaint follows whichever ran.
void handle_start_action(const StartRequest& request, const StartHost& host) {
    std::visit(
        [&](const auto& r) {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, OpenFolderRequest>) {
                open_start_project(r.folder, host);
            } else if constexpr (std::is_same_v<R, BrowseRequest>) {
                host.browse(r.target);
            } else if constexpr (std::is_same_v<R, NewProjectRequest>) {
                if (auto problem = git::create_project_folder(r.folder, r.make_git_repository))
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

void handle_clone_action(StartJobs& jobs, StartPageState& page, const git::CloneAction& action, const StartHost& host) {
    if (const auto* start = std::get_if<git::clone_action::Start>(&action)) {
        start_clone(jobs, page, *start, host);
    } else if (std::holds_alternative<git::clone_action::Cancel>(action)) {
        // Just raises the flag. The page and the form change later, when the worker's final report
        // arrives.
        if (jobs.clone_cancel) jobs.clone_cancel->store(true);
    } else if (const auto* picker = std::get_if<git::clone_action::OpenPicker>(&action)) {
        const bool key = picker->picker == git::ClonePicker::key_file;
        // Returns at once because handle_start_action does the repaint itself.
        return handle_start_action(BrowseRequest{key ? BrowseTarget::SshKey : BrowseTarget::CloneFolder}, host);
    } else {
        return handle_start_action(OpenAddressRequest{std::string(git::kGitDownloadAddress)}, host);
    }
    host.repaint();
}

// Moves the result out of the caller's report, so report.result must not be read afterwards. A
// result wins over progress if both are set.
void apply_clone_report(StartJobs& jobs, StartPageState& page, git::CloneReport& report, const StartHost& host) {
    if (report.job != jobs.clone_job) return;  // a clone that a newer one replaced
    if (report.result)
        clone_finished(jobs, page, std::move(*report.result), host);
    else if (report.progress) {
        jobs.clone_progress = report.progress;
        show_clone_progress(page, *report.progress, host);
        (void)git::apply_clone_event(page.clone_form, *report.progress);
    }
    host.repaint();
}

// Gives the path to the open form that has a use for it and records it in jobs under its target.
// Without a path nothing is stored and just the repaint happens.
void apply_chosen_path(StartJobs& jobs, StartPageState& page, BrowseTarget target, std::optional<std::string> path,
                       const StartHost& host) {
    if (path && page.clone_form) {
        // The clone form takes the folder, or the key file while it asks for one.
        auto* sign_in = std::get_if<git::CloneAskSignIn>(&page.clone_form->state);
        // The form's state decides: a folder is taken while the form is being edited, a key file
        // while it asks for a sign-in, and otherwise the form stays as it is.
        if (target == BrowseTarget::CloneFolder && std::holds_alternative<git::CloneEditing>(page.clone_form->state))
            page.clone_form->clone_into = *path;
        else if (target == BrowseTarget::SshKey && sign_in)
            sign_in->key_path = *path;
        host.redraw();
    }
    if (path && page.new_project && target == BrowseTarget::NewProjectFolder) {
        page.new_project->folder = *path;
        host.redraw();
    }
    // The forms above took copies, so the move comes last. The target's enum value is the index
    // into chosen_paths.
    if (path) jobs.chosen_paths[static_cast<std::size_t>(target)] = std::move(path);
    host.repaint();
}

}  // namespace views
