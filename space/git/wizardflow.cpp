/*
 * Opens the set-up wizard, turns its requests into set-up actions and gives it the results that
 * come back. The wizard lives in git.wizard, while its jobs leave their results in git.start.setup
 * until pass_waiting_results hands them over. Requests go through setup_action_of to setup_action,
 * except a bare project, which takes the start page's way. A set-up report goes straight to the
 * wizard and is then left for the set-up's own handling.
 */
#include "space/git/wizardflow.h"

#include <utility>

#include "core/overloaded.h"
#include "space/git/helpdecide.h"

namespace git {

namespace {

// Replaces any wizard already in git.wizard. Without the two resets, pass_waiting_results would
// apply an older computer check to the new wizard.
void show_wizard(GitState& git, SetupWizard wizard, const WizardHost& host) {
    // What an earlier wizard left waiting is not this one's.
    git.start.setup.computer_check.reset();
    git.start.setup.help_outcome.reset();
    git.wizard = std::move(wizard);
    host.modal(true);
    host.redraw();
    host.repaint();
}

void make_bare_project(std::string folder, bool track_with_git, const WizardHost& host) {
    handle_start_action(NewProjectRequest{std::move(folder), track_with_git}, host.start);
}

// The wizard's request as the set-up's action; none for a bare new project,
// which the start page makes.
std::optional<SetupAction> setup_action_of(WizardRequest& request, const WizardHost& host) {
    namespace req = wizard_request;
    // The visit takes the request as non-const so that its strings and jobs can be moved into the
    // action; a request is spent after this call.
    return std::visit(
        core::Overloaded{
            [](const req::SaveSettings& save) -> std::optional<SetupAction> {
                // The wording starts as none and is filled in for plain or technical, so an unset
                // choice is sent as no wording at all.
                SaveSetupSettings settings{save.ask_setup_questions, std::nullopt};
                if (save.wording == WordingSetting::plain) settings.wording = SetupWordingSetting::Plain;
                if (save.wording == WordingSetting::technical) settings.wording = SetupWordingSetting::Technical;
                return settings;
            },
            [](const req::CheckComputer&) -> std::optional<SetupAction> { return CheckComputer{}; },
            [](req::HelpDecide& ask) -> std::optional<SetupAction> { return AskHelpDecide{std::move(ask.description)}; },
            [](const req::StopHelpDecide&) -> std::optional<SetupAction> { return StopHelpDecide{}; },
            [&host](req::StartSetup& start) -> std::optional<SetupAction> {
                // The wizard has no access to the host, so the recorder is put on the job here,
                // before the job is moved into the action.
                start.job.record_platforms = host.record_platforms;
                return StartSetup{std::move(start.job)};
            },
            [](const req::StopSetupAndRemove&) -> std::optional<SetupAction> { return StopSetupAndRemove{}; },
            [](req::RemoveWhatWasMade& remove) -> std::optional<SetupAction> {
                return RemoveWhatWasMade{std::move(remove.job)};
            },
            [](req::SkipSetup& skip) -> std::optional<SetupAction> { return SkipSetup{std::move(skip.folder)}; },
            [](const req::CreateWithoutStack&) -> std::optional<SetupAction> { return std::nullopt; },
            [](req::RunInstall& run) -> std::optional<SetupAction> { return InstallAndCheck{std::move(run.command)}; },
        },
        request);
}

// Hands the wizard what the set-up's jobs keep waiting for it.
void pass_waiting_results(GitState& git) {
    SetupJobs& setup = git.start.setup;
    std::optional<SetupWizard>& wizard = git.wizard;
    if (!wizard) return;
    if (setup.computer_check) {
        apply_computer_check(*wizard, std::move(*setup.computer_check));
        // Moving the value out leaves the optional engaged, so without this reset the next call
        // would apply a moved-from check.
        setup.computer_check.reset();
    }
    if (setup.help_outcome) {
        // Stop puts the state back to Idle, so an answer that still arrives is dropped instead of
        // changing the user's answers. It is cleared either way.
        if (wizard->help.state == HelpDecide::State::Running) {
            if (*setup.help_outcome) apply_help_decide_result(wizard->help, wizard->answers, **setup.help_outcome);
            else help_decide_failed(wizard->help, setup.help_outcome->error());
        }
        setup.help_outcome.reset();
    }
}

}  // namespace

void create_new_project(GitState& git, std::string folder, bool track_with_git, bool with_wizard,
                        const WizardHost& host) {
    if (!with_wizard) {
        make_bare_project(std::move(folder), track_with_git, host);
        return;
    }
    show_wizard(git, open_new_project_wizard(folder, track_with_git, host.settings(), host.install_rules()), host);
}

void empty_folder_choice(GitState& git, std::string_view folder, bool set_up, const WizardHost& host) {
    if (set_up)
        show_wizard(git, open_setup_for_folder(folder, host.settings(), host.install_rules()), host);
    else setup_action(git.start.setup, SkipSetup{std::string(folder)}, host.actions);
    // The skip branch does not go through show_wizard, so it depends on this repaint.
    host.repaint();
}

void apply_wizard_requests(GitState& git, std::vector<WizardRequest> requests, const WizardHost& host) {
    for (WizardRequest& request : requests) {
        if (auto* bare = std::get_if<wizard_request::CreateWithoutStack>(&request)) {
            make_bare_project(std::move(bare->folder), bare->track_with_git, host);
            continue;
        }
        // Remembered because an empty cancel after the action means a failed start for StartSetup
        // alone.
        const bool starting = std::holds_alternative<wizard_request::StartSetup>(request);
        if (auto action = setup_action_of(request, host)) setup_action(git.start.setup, *action, host.actions);
        // A set-up thread that could not start leaves nothing running: the wizard says so.
        if (starting && !git.start.setup.cancel && git.wizard && git.wizard->run)
            git.wizard->run->failure = std::string(kSetupThreadFailed);
    }
    pass_waiting_results(git);
    host.redraw();
    host.repaint();
}

// True means the event is used up here. A set-up report is applied when its job matches the
// current one, so a late report of an earlier run leaves the wizard as it is.
bool apply_wizard_event(GitState& git, Event& event, const WizardHost& host) {
    if (std::holds_alternative<ComputerChecked>(event) || std::holds_alternative<HelpDecideReport>(event)) {
        apply_setup_report(git.start.setup, event, host.actions.setup);
        // With no wizard open this does nothing, and the result stays in the set-up's record.
        pass_waiting_results(git);
    } else if (auto* answer = std::get_if<SetupAnswer>(&event)) {
        // The set-up's own handling follows (it opens a finished project).
        if (git.wizard && answer->job == git.start.setup.job &&
            apply_setup_event(*git.wizard, *answer, host.local_seconds_of_day())) {
            git.wizard.reset();
            host.modal(false);
        }
        // False even when the wizard has just closed: the caller still has to pass this event on.
        return false;
    } else {
        return false;
    }
    host.redraw();
    host.repaint();
    return true;
}

bool apply_setup_report(SetupJobs& setup, Event& event, const SetupHost& host) {
    if (auto* report = std::get_if<HelpDecideReport>(&event)) {
        apply_help_decide_report(setup, *report, host);
        return true;
    }
    if (auto* checked = std::get_if<ComputerChecked>(&event)) {
        // This overload works on the set-up's record; the one called in pass_waiting_results
        // applies the check to the wizard.
        apply_computer_check(setup, std::move(checked->check), host);
        return true;
    }
    return false;
}

}  // namespace git
