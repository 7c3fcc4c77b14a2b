#include "app/hosts/wizard.h"

#include <ctime>
#include <utility>

#include "app/app.h"
#include "app/hosts/git.h"
#include "app/hosts/views.h"
#include "core/overloaded.h"
#include "plat/clock.h"
#include "space/git/helpdecide.h"
#include "space/git/setupactions.h"
#include "space/git/setupsave.h"
#include "space/scan/platforms.h"
#include "space/scan/setupcheck.h"

namespace app {

namespace {

git::WizardSettings wizard_settings(const App& app) {
    git::WizardSettings settings;
    settings.ask_setup_questions = app.settings.derived.setup_questions;
    if (app.settings.derived.setup_wording)
        settings.wording = *app.settings.derived.setup_wording == SetupWording::Technical ? git::WordingSetting::technical
                                                                                         : git::WordingSetting::plain;
    return settings;
}

void show_wizard(App& app, git::SetupWizard wizard) {
    // What an earlier wizard left waiting is not this one's.
    app.git.start.setup.computer_check.reset();
    app.git.start.setup.help_outcome.reset();
    app.git.wizard = std::move(wizard);
    app.ui.overlay.wizard_open = true;  // modal from now, before its first frame
    app.ui.overlay.dirty = true;
    app.screen.needs_frame = true;
}

void make_bare_project(App& app, std::string folder, bool track_with_git) {
    git::handle_start_action(git::NewProjectRequest{std::move(folder), track_with_git}, start_host(app));
}

// The platform the answers make, kept in project.json as the whole project's
// choice the way the project scan keeps it.
std::expected<void, std::string> record_platforms(std::string_view folder, const std::vector<git::PlatformKind>& kinds) {
    std::vector<scan::PlatformChoice> choices;
    for (git::PlatformKind kind : kinds) {
        scan::Platform platform = scan::Platform::Web;
        switch (kind) {
            case git::PlatformKind::Web: platform = scan::Platform::Web; break;
            case git::PlatformKind::Api: platform = scan::Platform::Api; break;
            case git::PlatformKind::Mobile: platform = scan::Platform::Mobile; break;
            case git::PlatformKind::Desktop: platform = scan::Platform::Desktop; break;
        }
        choices.push_back({"", platform});
    }
    return scan::save_platforms(folder, choices);
}

// The wizard's request as the set-up's action; none for a bare new project,
// which the start page makes.
std::optional<git::SetupAction> setup_action_of(git::WizardRequest& request) {
    namespace req = git::wizard_request;
    return std::visit(
        core::Overloaded{
            [](const req::SaveSettings& save) -> std::optional<git::SetupAction> {
                git::SaveSetupSettings settings{save.ask_setup_questions, std::nullopt};
                if (save.wording == git::WordingSetting::plain) settings.wording = git::SetupWordingSetting::Plain;
                if (save.wording == git::WordingSetting::technical)
                    settings.wording = git::SetupWordingSetting::Technical;
                return settings;
            },
            [](const req::CheckComputer&) -> std::optional<git::SetupAction> { return git::CheckComputer{}; },
            [](req::HelpDecide& ask) -> std::optional<git::SetupAction> {
                return git::AskHelpDecide{std::move(ask.description)};
            },
            [](const req::StopHelpDecide&) -> std::optional<git::SetupAction> { return git::StopHelpDecide{}; },
            [](req::StartSetup& start) -> std::optional<git::SetupAction> {
                start.job.record_platforms = record_platforms;
                return git::StartSetup{std::move(start.job)};
            },
            [](const req::StopSetupAndRemove&) -> std::optional<git::SetupAction> {
                return git::StopSetupAndRemove{};
            },
            [](req::RemoveWhatWasMade& remove) -> std::optional<git::SetupAction> {
                return git::RemoveWhatWasMade{std::move(remove.job)};
            },
            [](req::SkipSetup& skip) -> std::optional<git::SetupAction> {
                return git::SkipSetup{std::move(skip.folder)};
            },
            [](const req::CreateWithoutStack&) -> std::optional<git::SetupAction> { return std::nullopt; },
        },
        request);
}

// The local time of day in seconds, as the set-up log stamps its lines.
double local_seconds_of_day() {
    const auto now = static_cast<std::uint64_t>(std::time(nullptr));
    const std::int64_t local = static_cast<std::int64_t>(now) + plat::local_utc_offset(now);
    return static_cast<double>(((local % 86400) + 86400) % 86400);
}

// Hands the wizard what the set-up's jobs keep waiting for it.
void pass_waiting_results(App& app) {
    git::SetupJobs& setup = app.git.start.setup;
    std::optional<git::SetupWizard>& wizard = app.git.wizard;
    if (!wizard) return;
    if (setup.computer_check) {
        git::apply_computer_check(*wizard, std::move(*setup.computer_check));
        setup.computer_check.reset();
    }
    if (setup.help_outcome) {
        if (wizard->help.state == git::HelpDecide::State::Running) {
            if (*setup.help_outcome) git::apply_help_decide_result(wizard->help, wizard->answers, **setup.help_outcome);
            else git::help_decide_failed(wizard->help, setup.help_outcome->error());
        }
        setup.help_outcome.reset();
    }
}

}  // namespace

void create_new_project(App& app, const views::act::CreateProject& create) {
    if (!create.with_wizard) {
        make_bare_project(app, create.folder, create.track_with_git);
        return;
    }
    show_wizard(app, git::open_new_project_wizard(create.folder, create.track_with_git, wizard_settings(app),
                                                  scan::setup_install_rules()));
}

void empty_folder_choice(App& app, bool set_up) {
    if (!app.project.open) return;
    const std::string folder = app.project.open->folder;
    if (set_up)
        show_wizard(app, git::open_setup_for_folder(folder, wizard_settings(app), scan::setup_install_rules()));
    else git::setup_action(app.git.start.setup, git::SkipSetup{folder}, setup_actions_host(app));
    app.screen.needs_frame = true;
}

void apply_wizard_requests(App& app, std::vector<git::WizardRequest> requests) {
    for (git::WizardRequest& request : requests) {
        if (auto* bare = std::get_if<git::wizard_request::CreateWithoutStack>(&request)) {
            make_bare_project(app, std::move(bare->folder), bare->track_with_git);
            continue;
        }
        const bool starting = std::holds_alternative<git::wizard_request::StartSetup>(request);
        if (auto action = setup_action_of(request))
            git::setup_action(app.git.start.setup, *action, setup_actions_host(app));
        // A set-up thread that could not start leaves nothing running: the wizard says so.
        std::optional<git::SetupWizard>& wizard = app.git.wizard;
        if (starting && !app.git.start.setup.cancel && wizard && wizard->run)
            wizard->run->failure = std::string(git::kSetupThreadFailed);
    }
    pass_waiting_results(app);
    app.ui.overlay.dirty = true;
    app.screen.needs_frame = true;
}

bool apply_wizard_event(App& app, AppEvent& event) {
    std::optional<git::SetupWizard>& wizard = app.git.wizard;
    if (event_if<git::ComputerChecked>(event) || event_if<git::HelpDecideReport>(event)) {
        apply_setup_event(app, event);
        pass_waiting_results(app);
    } else if (auto* answer = event_if<git::SetupAnswer>(event)) {
        // The set-up's own handling follows (it opens a finished project).
        if (wizard && answer->job == app.git.start.setup.job &&
            git::apply_setup_event(*wizard, *answer, local_seconds_of_day()))
            wizard.reset();
        return false;
    } else {
        return false;
    }
    app.ui.overlay.dirty = true;
    app.screen.needs_frame = true;
    return true;
}

}  // namespace app
