/*
 * Builds the hosts for git jobs, for project setup and for the actions setup offers, the last
 * holding a setup host of its own. Slow work runs on other threads that carry copies of the wake
 * handle and send their answers through wake_app. The remaining callbacks mostly change App
 * directly, often by setting a flag or adding a toast.
 */
#include "app/hosts/git.h"

#include <system_error>
#include <utility>

#include "app/app.h"
#include "app/hosts/views.h"
#include "app/events.h"
#include "core/config.h"
#include "plat/detached.h"
#include "plat/paths.h"
#include "plat/search_path.h"
#include "plat/threadname.h"
#include "space/agents/handback.h"
#include "space/agents/question.h"
#include "space/agents/tools.h"
#include "space/scan/setupcheck.h"
#include "space/services/setupcommand.h"
#include "space/views/recent.h"

namespace app {

git::GitHost git_host(App& app) {
    git::GitHost host;
    if (app.project.open) host.project = app.project.open->folder;
    // The thread and send callbacks are set even without a wake channel, so this flag is how a
    // caller learns that a result could not come back.
    host.can_report = app.wake.channel != nullptr;
    host.try_start_thread = [](std::function<void()> job) { return agents::try_start_job_thread(std::move(job)); };
    host.send = [wake = app.wake](git::GitDone done) { wake_app(wake, std::move(done)); };
    host.toast = [&app](core::Toast toast) {
        app.project.toasts.push_back(project_toast(std::move(toast)));
        app.project.needs_redraw = true;
    };
    return host;
}

git::SetupHost setup_host(App& app) {
    git::SetupHost host;
    host.post = [wake = app.wake](git::SetupAnswer answer) { return wake_app(wake, std::move(answer)); };
    host.run_command = services::run_setup_command;
    host.toast = [&app](core::Toast toast) { app.project.toasts.push_back(project_toast(std::move(toast))); };
    host.repaint = [&app] { app.screen.needs_frame = true; };
    // Looks at the project open at the time of the call, and compares with same_path instead of
    // comparing the strings; with no project open the answer is false.
    host.is_open_project = [&app](std::string_view folder) {
        return app.project.open && views::same_path(app.project.open->folder, folder);
    };
    host.rescan = [&app] { app.project.pending_scan.rescan = true; };
    host.open_project = [&app](std::string folder) { git::open_start_project(folder, start_host(app)); };
    return host;
}

git::SetupActionsHost setup_actions_host(App& app) {
    git::SetupActionsHost host;
    host.setup = setup_host(app);
    host.save_settings = [&app](const git::SaveSetupSettings& settings) {
        // The values are written as config text, so a word brings its own quotes and a boolean has
        // none: questions on with plain wording gives true and "plain". Without a chosen wording
        // its key stays out of the update.
        std::vector<core::ConfigUpdate> updates{{"setup_questions", settings.ask_questions ? "true" : "false"}};
        if (settings.wording)
            updates.emplace_back("setup_wording",
                                 settings.wording == git::SetupWordingSetting::Technical ? "\"tech\"" : "\"plain\"");
        // The settings in memory change before the save, so the choice holds for this run even
        // when writing fails, which is what the toast then says.
        app.settings.derived.setup_questions = settings.ask_questions;
        if (settings.wording)
            app.settings.derived.setup_wording = settings.wording == git::SetupWordingSetting::Technical
                                                     ? SetupWording::Technical
                                                     : SetupWording::Plain;
        if (auto saved = core::set_config_keys(plat::settings_dir(), updates); !saved)
            app.project.toasts.push_back({"The setting is used now but was not saved", saved.error(), 4});
    };
    host.check_computer = [wake = app.wake] {
        // A thread that can't be started throws. The exception becomes false here, which tells the
        // caller that no ComputerChecked event will follow; true means the check is under way, not
        // done.
        try {
            plat::start_detached([wake] {
                plat::name_this_thread("tessaloo-setup-probe");
                wake_app(wake, git::ComputerChecked{scan::check_setup_computer()});
            });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    };
    host.install_and_check = [wake = app.wake](std::string command) {
        try {
            plat::start_detached([wake, command = std::move(command)] {
                plat::name_this_thread("tessaloo-setup-probe");
                // Runs in the home folder and drops the command's output. The stop flag is made
                // for this call and nothing here sets it.
                auto ran = services::run_setup_command(command, plat::home_dir(), [](std::uint8_t, std::string_view) {},
                                                       std::make_shared<std::atomic<bool>>(false));
                // The computer is checked even after a failed install, so the event carries both
                // what was found and the reason for the failure.
                git::ComputerCheck check = scan::check_setup_computer();
                if (!ran) check.install_failure = ran.error();
                wake_app(wake, git::ComputerChecked{std::move(check)});
            });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    };
    host.claude = [&app]() -> std::optional<std::string> {
        // A location found earlier is used first; otherwise the search path is read afresh, so a
        // tool installed while the program runs can be found.
        if (app.tasks.work.tools.located[0]) return app.tasks.work.tools.located[0];
        return agents::locate_agent_tool(agents::AgentKind::ClaudeCode, plat::refreshed_path());
    };
    host.claude_key = [] { return agents::load_agent_key(agents::AgentKind::ClaudeCode); };
    host.post_help = [wake = app.wake](git::HelpDecideReport report) { return wake_app(wake, std::move(report)); };
    // Captures nothing: the tool, key, folder and prompt all come with the question, and `stopped`
    // is handed on so the caller can end the wait.
    host.help.ask_claude = [](const git::ClaudeQuestion& question, const std::function<bool()>& stopped) {
        return agents::ask_once({agents::AgentKind::ClaudeCode, question.claude, question.key, question.folder,
                                 question.prompt},
                                stopped);
    };
    return host;
}

}  // namespace app
