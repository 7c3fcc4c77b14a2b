#include "app/hosts/wizard.h"

#include <ctime>
#include <system_error>
#include <thread>
#include <utility>

#include "app/app.h"
#include "app/hosts/git.h"
#include "app/hosts/views.h"
#include "core/config.h"
#include "core/overloaded.h"
#include "plat/clock.h"
#include "plat/paths.h"
#include "plat/search_path.h"
#include "plat/threadname.h"
#include "space/agents/tools.h"
#include "space/git/helpdecide.h"
#include "space/git/setupsave.h"
#include "space/scan/computer.h"
#include "space/scan/setupprefs.h"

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
    app.ui.overlay.setup_wizard = std::move(wizard);
    app.ui.overlay.dirty = true;
    app.screen.needs_frame = true;
}

void toast_error(App& app, std::string title, std::string detail) {
    app.project.toasts.push_back(project_toast({std::move(title), std::move(detail), core::ToastLevel::Error}));
}

void make_bare_project(App& app, std::string folder, bool track_with_git) {
    views::handle_start_action(app.views.start, app.ui.overlay.space.start,
                               views::NewProjectRequest{std::move(folder), track_with_git}, start_host(app));
}

void save_wizard_settings(App& app, const git::wizard_request::SaveSettings& save) {
    scan::SetupWording wording = scan::SetupWording::None;
    std::optional<SetupWording> kept;
    if (save.wording == git::WordingSetting::plain) wording = scan::SetupWording::Plain, kept = SetupWording::Plain;
    if (save.wording == git::WordingSetting::technical) wording = scan::SetupWording::Tech, kept = SetupWording::Technical;
    app.settings.derived.setup_questions = save.ask_setup_questions;
    app.settings.derived.setup_wording = kept;
    if (auto saved = core::set_config_keys(plat::settings_dir(), scan::setup_preference_entries(save.ask_setup_questions, wording));
        !saved)
        toast_error(app, "The set-up choices were not saved", saved.error());
}

void check_computer(App& app) {
    try {
        std::thread([wake = app.wake] {
            plat::name_this_thread("tessaloo-setup-probe");
            wake_app(wake, ComputerChecked{scan::check_this_computer()});
        }).detach();
    } catch (const std::system_error& error) {
        toast_error(app, "Couldn't start the set-up", error.what());
    }
}

void ask_help_decide(App& app, std::string description) {
    git::SetupWizard* wizard = app.ui.overlay.setup_wizard ? &*app.ui.overlay.setup_wizard : nullptr;
    const std::optional<std::string> claude =
        agents::locate_agent_tool(agents::AgentKind::ClaudeCode, plat::refreshed_path());
    if (!claude) {
        if (wizard) git::help_decide_failed(wizard->help, std::string(git::kClaudeNotInstalled));
        return;
    }
    git::HelpDecideAsk ask{*claude, std::nullopt, std::move(description)};
    auto started = git::start_help_decide(app.views.start.help_decide, std::move(ask),
                                          [wake = app.wake](git::HelpDecideReport report) {
                                              return wake_app(wake, std::move(report));
                                          });
    if (!started && wizard) git::help_decide_failed(wizard->help, started.error());
}

void apply_wizard_request(App& app, git::WizardRequest& request) {
    namespace req = git::wizard_request;
    git::SetupJobs& setup = app.views.start.setup;
    std::visit(core::Overloaded{
                   [&](const req::SaveSettings& save) { save_wizard_settings(app, save); },
                   [&](const req::CheckComputer&) { check_computer(app); },
                   [&](req::HelpDecide& ask) { ask_help_decide(app, std::move(ask.description)); },
                   [&](const req::StopHelpDecide&) { git::stop_help_decide(app.views.start.help_decide); },
                   [&](req::StartSetup& start) {
                       git::start_project_setup(setup, std::move(start.job), setup_host(app));
                       // A thread that could not start leaves nothing running: the wizard says so.
                       if (!setup.shown && app.ui.overlay.setup_wizard && app.ui.overlay.setup_wizard->run)
                           app.ui.overlay.setup_wizard->run->failure = "Couldn't start the set-up";
                   },
                   [&](const req::StopSetupAndRemove&) { git::cancel_project_setup(setup); },
                   [&](const req::RemoveWhatWasMade&) { git::undo_project_setup(setup, setup_host(app)); },
                   [&](const req::SkipSetup& skip) {
                       if (auto saved = git::save_setup_skipped(skip.folder); !saved)
                           toast_error(app, "Couldn't save Skip", saved.error());
                   },
                   [&](req::CreateWithoutStack& bare) {
                       make_bare_project(app, std::move(bare.folder), bare.track_with_git);
                   },
               },
               request);
}

// The local time of day in seconds, as the set-up log stamps its lines.
double local_seconds_of_day() {
    const auto now = static_cast<std::uint64_t>(std::time(nullptr));
    const std::int64_t local = static_cast<std::int64_t>(now) + plat::local_utc_offset(now);
    return static_cast<double>(((local % 86400) + 86400) % 86400);
}

}  // namespace

void create_new_project(App& app, const views::act::CreateProject& create) {
    if (!create.with_wizard) {
        make_bare_project(app, create.folder, create.track_with_git);
        return;
    }
    show_wizard(app, git::open_new_project_wizard(create.folder, create.track_with_git, wizard_settings(app),
                                                  setup_install_rules()));
}

void empty_folder_choice(App& app, bool set_up) {
    if (!app.project.open) return;
    const std::string folder = app.project.open->folder;
    if (set_up) {
        show_wizard(app, git::open_setup_for_folder(folder, wizard_settings(app), setup_install_rules()));
    } else if (auto saved = git::save_setup_skipped(folder); !saved) {
        toast_error(app, "Couldn't save Skip", saved.error());
    }
    app.screen.needs_frame = true;
}

void apply_wizard_requests(App& app, std::vector<git::WizardRequest> requests) {
    for (git::WizardRequest& request : requests) apply_wizard_request(app, request);
    app.ui.overlay.dirty = true;
    app.screen.needs_frame = true;
}

bool apply_wizard_event(App& app, AppEvent& event) {
    std::optional<git::SetupWizard>& wizard = app.ui.overlay.setup_wizard;
    if (auto* checked = std::get_if<ComputerChecked>(&event)) {
        if (wizard) git::apply_computer_check(*wizard, std::move(checked->check));
    } else if (auto* report = std::get_if<HelpDecideReport>(&event)) {
        auto answer = git::take_help_decide_report(app.views.start.help_decide, *report);
        if (!answer || !wizard || wizard->help.state != git::HelpDecide::State::Running) return true;
        if (*answer) git::apply_help_decide_result(wizard->help, wizard->answers, **answer);
        else git::help_decide_failed(wizard->help, answer->error());
    } else if (auto* answer = std::get_if<SetupAnswer>(&event)) {
        // The set-up's own handling follows (it opens a finished project).
        if (wizard && answer->job == app.views.start.setup.job && git::apply_setup_event(*wizard, *answer, local_seconds_of_day()))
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
