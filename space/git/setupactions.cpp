/*
 * Dispatches each wizard request by its type to the host or to the set-up job functions, and turns
 * a failed start or save into an error toast. Results that come back later go through the two
 * apply functions, which store them in SetupJobs for the wizard to pick up. Both paths end by
 * asking for a repaint, except for a Help decide report that is dropped.
 */
#include "space/git/setupactions.h"

#include <utility>

#include "core/overloaded.h"
#include "space/git/helpdecide.h"
#include "space/git/setupsave.h"

namespace git {

namespace {

// Both failures also land in help_outcome, so the wizard receives an error as its answer. When no
// program is located, start_help_decide is not reached, so an earlier run is stopped here
// explicitly.
void ask_help_decide(SetupJobs& setup, const AskHelpDecide& ask, const SetupActionsHost& host) {
    const std::optional<std::string> claude = host.claude();
    if (!claude) {
        stop_help_decide(setup.help);
        setup.help_outcome = std::unexpected(std::string(kClaudeNotInstalled));
        return;
    }
    HelpDecideAsk request{*claude, host.claude_key(), ask.description};
    if (auto started = start_help_decide(setup.help, std::move(request), host.post_help, host.help); !started) {
        host.setup.toast({std::string(kSetupThreadFailed), started.error(), core::ToastLevel::Error});
        setup.help_outcome = std::unexpected(started.error());
    }
}

}  // namespace

void setup_action(SetupJobs& setup, const SetupAction& action, const SetupActionsHost& host) {
    // A new alternative in SetupAction needs its own handler here, or the visit does not compile.
    std::visit(core::Overloaded{
                   [&](const SaveSetupSettings& settings) { host.save_settings(settings); },
                   [&](const CheckComputer&) {
                       if (!host.check_computer())
                           host.setup.toast({std::string(kSetupThreadFailed), "The computer check did not start.",
                                             core::ToastLevel::Error});
                   },
                   [&](const InstallAndCheck& install) {
                       if (!host.install_and_check(install.command))
                           host.setup.toast({std::string(kSetupThreadFailed), "The install did not start.",
                                             core::ToastLevel::Error});
                   },
                   [&](const AskHelpDecide& ask) { ask_help_decide(setup, ask, host); },
                   [&](const StopHelpDecide&) { stop_help_decide(setup.help); },
                   [&](const StartSetup& start) { start_project_setup(setup, start.job, host.setup); },
                   [&](const StopSetupAndRemove&) { cancel_project_setup(setup); },
                   [&](const RemoveWhatWasMade& remove) { remove_setup_made(setup, remove.job, host.setup); },
                   [&](const SkipSetup& skip) {
                       // A failed save does not end the request: after the toast, the open project
                       // is still rescanned.
                       if (auto saved = save_setup_skipped(skip.folder); !saved)
                           host.setup.toast({std::string(kSkipNotSaved), saved.error(), core::ToastLevel::Error});
                       if (host.setup.is_open_project(skip.folder)) host.setup.rescan();
                   },
               },
               action);
    host.setup.repaint();
}

void apply_help_decide_report(SetupJobs& setup, HelpDecideReport& report, const SetupHost& host) {
    auto answer = take_help_decide_report(setup.help, report);
    if (!answer) return;
    setup.help_outcome = std::move(*answer);
    host.repaint();
}

void apply_computer_check(SetupJobs& setup, ComputerCheck check, const SetupHost& host) {
    // Only the newest check is kept; it overwrites one the wizard has not taken yet.
    setup.computer_check = std::move(check);
    host.repaint();
}

}  // namespace git
