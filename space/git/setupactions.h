#pragma once
// The set-up wizard's requests, which the App carries out after the frame:
// save the wizard's two settings, check the computer, ask Claude Code to
// propose the answers (Help decide) or stop it, run the set-up, stop it and
// remove what it made, remove what a failed one made, or leave an existing
// folder without a stack. What comes back (the set-up's reports, Help
// decide's answer, the computer check) waits in SetupJobs for the wizard.

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "space/git/setupjob.h"

namespace git {

// The settings setup_questions and setup_wording; no wording leaves it unset.
enum class SetupWordingSetting : std::uint8_t { Plain, Technical };
struct SaveSetupSettings {
    bool ask_questions = true;
    std::optional<SetupWordingSetting> wording;
};
struct CheckComputer {};
struct AskHelpDecide {
    std::string description;  // trimmed, not empty
};
struct StopHelpDecide {};
struct StartSetup {
    SetupJob job;
};
struct StopSetupAndRemove {};
struct RemoveWhatWasMade {
    SetupJob job;
};
struct SkipSetup {
    std::string folder;
};
// Runs an install command line, then checks the computer again.
struct InstallAndCheck {
    std::string command;
};
using SetupAction = std::variant<SaveSetupSettings, CheckComputer, AskHelpDecide, StopHelpDecide, StartSetup,
                                 StopSetupAndRemove, RemoveWhatWasMade, SkipSetup, InstallAndCheck>;

// What the requests need of the App beyond the set-up's own host.
struct SetupActionsHost {
    SetupHost setup;
    std::function<void(const SaveSetupSettings&)> save_settings;
    // Starts the computer check on its own thread; false when it could not start.
    std::function<bool()> check_computer;
    // Runs the command line, then the computer check, on their own thread;
    // the check says why the command failed. False when it could not start.
    std::function<bool(std::string command)> install_and_check;
    // The located Claude Code program; none when it is not installed.
    std::function<std::optional<std::string>()> claude;
    std::function<std::optional<std::string>()> claude_key;  // the saved API key
    HelpDecidePost post_help;
    HelpDecideHost help;  // asks Claude Code through the agents' session
};

// Carries out one request, then asks for a repaint. A thread that cannot
// start says "Couldn't start the set-up" and the program goes on.
void setup_action(SetupJobs& setup, const SetupAction& action, const SetupActionsHost& host);

// Help decide's report, applied on the UI thread: the answer of the current
// run waits for the wizard; one of a stopped or replaced run is dropped.
void apply_help_decide_report(SetupJobs& setup, HelpDecideReport& report, const SetupHost& host);

// The computer check's result, waiting for the wizard.
void apply_computer_check(SetupJobs& setup, ComputerCheck check, const SetupHost& host);

inline constexpr std::string_view kSetupThreadFailed = "Couldn't start the set-up";
inline constexpr std::string_view kSkipNotSaved = "Couldn't save Skip";

}  // namespace git
