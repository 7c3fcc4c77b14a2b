#pragma once
// The set-up wizard: the dialog in which the user picks a stack for a new or
// an empty project folder and watches it being made. Its record, how it
// opens, what its buttons change and the requests it leaves for the
// application, and how the runner's and the computer check's reports are
// applied. The wizard starts nothing itself: what it wants done is a
// request on its list, carried out by the App after the frame.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "space/git/helpdecide.h"
#include "space/git/setup.h"
#include "space/git/setupjob.h"
#include "space/git/setupsteps.h"
#include "space/git/stack.h"
#include "ui/widgets/logbuf.h"

namespace git {

enum class WizardPage : std::uint8_t { wording, questions, summary, running };
// The setting "setup_wording" as the wizard reads and saves it.
enum class WordingSetting : std::uint8_t { unset, plain, technical };

inline constexpr std::int32_t kSetupLogLines = 4000;
inline constexpr std::size_t kSetupLogBytes = 1 << 20;

// The set-up under way since Install & create: the job handed to the runner
// (its first step is the resume point), the step it is at, the failure
// message (none while it runs), and its log.
struct WizardRun {
    SetupJob job;
    std::size_t step = 0;
    std::optional<std::string> failure;
    quorl::LogBuffer log{kSetupLogLines, kSetupLogBytes};
};

struct SetupWizard {
    WizardPage page = WizardPage::wording;
    std::size_t question_index = 0;
    std::string folder;  // the project's folder; it may not exist yet
    SetupAnswers answers;  // always normalised
    std::string description;  // Help decide's field
    std::optional<ComputerCheck> computer;  // none: not checked yet
    std::optional<WizardRun> run;
    HelpDecide help;  // the card's state and the suggestions of its last answer
    std::uint32_t wording_choice = 0;  // the card picked on the wording page: 0 plain, 1 technical
    bool ask_setup_questions = true;
    WordingSetting wording_setting = WordingSetting::unset;
    bool track_with_git = false;
    bool existing_folder = false;
    bool technical = false;  // the wording in effect
    bool wording_page_first = false;
    bool customize_open = false;
    bool stop_confirmation = false;
    bool log_open = false;
    // The user chose the package manager (the technical page, the summary):
    // the computer check then leaves it as it is.
    bool package_manager_picked = false;
    // How the steps judge what this computer has; the opener sets them.
    InstallRules rules;
};

// What the wizard asks of the application after a frame.
namespace wizard_request {
struct SaveSettings { bool ask_setup_questions = true; WordingSetting wording = WordingSetting::unset; };
struct CheckComputer {};
struct HelpDecide { std::string description; };
struct StopHelpDecide {};
struct StartSetup { SetupJob job; };
struct StopSetupAndRemove {};
struct RemoveWhatWasMade { SetupJob job; };
struct SkipSetup { std::string folder; };
// Runs an install command the summary offers, then checks the computer again.
struct RunInstall { std::string command; };
// Skip for a new project: the folder is made (with git when asked) and opened as it is.
struct CreateWithoutStack { std::string folder; bool track_with_git = false; };
}  // namespace wizard_request
using WizardRequest =
    std::variant<wizard_request::SaveSettings, wizard_request::CheckComputer, wizard_request::HelpDecide,
                 wizard_request::StopHelpDecide, wizard_request::StartSetup, wizard_request::StopSetupAndRemove,
                 wizard_request::RemoveWhatWasMade, wizard_request::SkipSetup, wizard_request::CreateWithoutStack,
                 wizard_request::RunInstall>;
using WizardRequests = std::vector<WizardRequest>;

// The settings the wizard opens with.
struct WizardSettings {
    bool ask_setup_questions = true;
    WordingSetting wording = WordingSetting::unset;
};

// The wizard for a folder the set-up's first step will make.
SetupWizard open_new_project_wizard(std::string_view folder, bool track_with_git, const WizardSettings& settings,
                                    InstallRules rules);
// The wizard for a project folder that is there and empty.
SetupWizard open_setup_for_folder(std::string_view folder, const WizardSettings& settings, InstallRules rules);

// The questions put to the user one at a time with the plain wording (those
// asked that are not technical-only), in catalogue order.
std::vector<const StackQuestion*> asked_plain_questions(const SetupAnswers& answers);
// How many question pages there are: the plain questions (at least 1), or 1
// with the technical wording.
std::size_t question_page_count(const SetupWizard& wizard);
// Whether this page is the wizard's very first one, where "Don't show again" stands.
bool on_first_page(const SetupWizard& wizard);
// Whether "Back" is offered on this page.
bool back_shown(const SetupWizard& wizard);

// The buttons' effects.
void press_next(SetupWizard& wizard, WizardRequests& requests);
void press_back(SetupWizard& wizard);
// Skip: the wizard closes (true) after asking for the folder to be left or made bare.
void press_skip(SetupWizard& wizard, WizardRequests& requests);
// Why "Install & create" is off, or none when it may start.
std::optional<std::string> install_problem(const SetupWizard& wizard);
void press_install(SetupWizard& wizard, WizardRequests& requests);
void press_retry(SetupWizard& wizard, WizardRequests& requests);
// "Stop and remove": true when the wizard closes now.
bool stop_and_remove(SetupWizard& wizard, WizardRequests& requests);
// The dialog asks to close: true when it may (no run); with a run the stop
// confirmation shows instead.
bool ask_to_close(SetupWizard& wizard);

// The plan and steps the summary shows, none before the computer check has
// reported; a folder that is there already gets no step making it.
std::optional<PlannedSetup> wizard_plan_and_steps(const SetupWizard& wizard);

// A report of the set-up thread. True when the wizard is to close: the run
// was done or cancelled (the App opens a finished project).
bool apply_setup_event(SetupWizard& wizard, const SetupAnswer& answer, double local_seconds_of_day);
// The computer check's result. Where pnpm is missing and npm is there, a
// plan that would use pnpm uses npm, unless the user picked pnpm.
void apply_computer_check(SetupWizard& wizard, ComputerCheck check);

// The summary's package manager choice: the managers it offers (npm and
// pnpm where npm stands in for a missing pnpm), none offered otherwise.
std::vector<std::string_view> offered_package_managers(const SetupWizard& wizard);
void pick_package_manager(SetupWizard& wizard, std::string_view manager);
// The summary's install button: the command it runs, none when it offers none.
std::optional<std::string> offered_install(const SetupWizard& wizard);
void press_run_install(SetupWizard& wizard, WizardRequests& requests);

}  // namespace git
