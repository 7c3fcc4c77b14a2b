/*
 * Drives the setup wizard as plain functions over one `SetupWizard` state, from the wording page
 * through the questions and the summary to the run. A press changes that state and may append to
 * `requests` what the caller is to carry out; results come back through `apply_computer_check` and
 * `apply_setup_event`. The plan is not stored before the install starts: it is worked out again
 * from the answers, the computer check and the rules each time it is needed, so a changed answer
 * cannot leave an old plan behind.
 */
#include "space/git/wizard.h"

#include <algorithm>
#include <utility>

#include "plat/listing.h"

namespace git {

namespace {

// The start both kinds of wizard share. An unset wording setting opens the wording page first and
// counts as plain until `press_next` stores the choice.
SetupWizard opened(std::string_view folder, const WizardSettings& settings, InstallRules rules) {
    SetupWizard wizard;
    wizard.folder = std::string(folder);
    wizard.answers = default_setup_answers();
    wizard.ask_setup_questions = settings.ask_setup_questions;
    wizard.wording_setting = settings.wording;
    wizard.technical = settings.wording == WordingSetting::technical;
    wizard.wording_page_first = settings.wording == WordingSetting::unset;
    wizard.page = wizard.wording_page_first ? WizardPage::wording : WizardPage::questions;
    wizard.rules = std::move(rules);
    return wizard;
}

// The entry names of a folder that can be listed; none when it cannot (it
// does not exist yet).
std::optional<std::vector<std::string>> names_in(std::string_view folder) {
    // Every name counts, ".git" too: undo keeps what was there before.
    auto entries = plat::list_folder(folder);
    if (!entries) return std::nullopt;
    std::vector<std::string> names;
    for (const plat::FolderEntry& entry : *entries) names.push_back(entry.name);
    return names;
}

}  // namespace

SetupWizard open_new_project_wizard(std::string_view folder, bool track_with_git, const WizardSettings& settings,
                                    InstallRules rules) {
    SetupWizard wizard = opened(folder, settings, std::move(rules));
    wizard.track_with_git = track_with_git;
    return wizard;
}

SetupWizard open_setup_for_folder(std::string_view folder, const WizardSettings& settings, InstallRules rules) {
    SetupWizard wizard = opened(folder, settings, std::move(rules));
    wizard.existing_folder = true;
    return wizard;
}

// Worked out from the current answers on each call, so an answer can lengthen or shorten the list;
// an index into it holds only for the answers it was made with.
std::vector<const StackQuestion*> asked_plain_questions(const SetupAnswers& answers) {
    std::vector<const StackQuestion*> out;
    for (const StackQuestion& question : stack_catalogue())
        if (!question.technical_only && question_is_asked(question, answers)) out.push_back(&question);
    return out;
}

std::size_t question_page_count(const SetupWizard& wizard) {
    if (wizard.technical) return 1;
    // At least one page even when no question is asked, which keeps the `- 1` in `press_back` from
    // wrapping below zero.
    return std::max<std::size_t>(asked_plain_questions(wizard.answers).size(), 1);
}

bool on_first_page(const SetupWizard& wizard) {
    if (wizard.wording_page_first) return wizard.page == WizardPage::wording;
    return wizard.page == WizardPage::questions && wizard.question_index == 0;
}

bool back_shown(const SetupWizard& wizard) {
    if (wizard.page == WizardPage::summary) return true;
    if (wizard.page != WizardPage::questions) return false;
    return wizard.question_index > 0 || wizard.wording_page_first;
}

void press_next(SetupWizard& wizard, WizardRequests& requests) {
    if (wizard.page == WizardPage::wording) {
        // Choice 1 is the technical wording; any other value gives the plain one.
        wizard.technical = wizard.wording_choice == 1;
        wizard.wording_setting = wizard.technical ? WordingSetting::technical : WordingSetting::plain;
        requests.push_back(wizard_request::SaveSettings{wizard.ask_setup_questions, wizard.wording_setting});
        wizard.page = WizardPage::questions;
        wizard.question_index = 0;
    } else if (wizard.page == WizardPage::questions) {
        const std::size_t next = wizard.question_index + 1;
        // With three questions, index 1 moves on to 2, and from 2 the next would be 3, so the
        // summary opens. The technical wording has one page and goes straight there.
        if (next < question_page_count(wizard)) {
            wizard.question_index = next;
        } else {
            wizard.page = WizardPage::summary;
            // A check already held is used again, so going back and forth does not ask for
            // another.
            if (!wizard.computer) requests.push_back(wizard_request::CheckComputer{});
        }
    }
}

void press_back(SetupWizard& wizard) {
    if (wizard.page == WizardPage::questions) {
        if (wizard.question_index > 0) --wizard.question_index;
        else if (wizard.wording_page_first) wizard.page = WizardPage::wording;
    } else if (wizard.page == WizardPage::summary) {
        wizard.page = WizardPage::questions;
        // Counted again from the current answers: four asked questions give index 3, the single
        // technical page gives 0.
        wizard.question_index = question_page_count(wizard) - 1;
    }
}

void press_skip(SetupWizard& wizard, WizardRequests& requests) {
    if (wizard.existing_folder) requests.push_back(wizard_request::SkipSetup{wizard.folder});
    else requests.push_back(wizard_request::CreateWithoutStack{wizard.folder, wizard.track_with_git});
}

std::optional<PlannedSetup> wizard_plan_and_steps(const SetupWizard& wizard) {
    SetupRequest request;
    request.folder = wizard.folder;
    request.stack = wizard.answers;
    request.track_with_git = wizard.track_with_git;
    request.existing_folder = wizard.existing_folder;
    // No plan can be made without this rule; `install_problem` then shows the same waiting text as
    // for an absent computer check.
    if (!wizard.rules.version_fits) return std::nullopt;
    return setup_plan(request, wizard.computer, wizard.rules);
}

// Gives the first reason the install cannot start, or nothing when it can. The check comes before
// the plan because its online flag is read first, and only the first missing item is shown.
std::optional<std::string> install_problem(const SetupWizard& wizard) {
    if (!wizard.computer) return std::string("Looking at what this computer has\xE2\x80\xA6");
    if (!wizard.computer->online) return std::string("No internet connection: the scaffolder and the packages need it");
    const std::optional<PlannedSetup> planned = wizard_plan_and_steps(wizard);
    if (!planned) return std::string("Looking at what this computer has\xE2\x80\xA6");
    if (!planned->missing.empty()) return planned->missing.front();
    return std::nullopt;
}

void press_install(SetupWizard& wizard, WizardRequests& requests) {
    // Past this line the check is present and a plan could be made from this same state, which is
    // why `planned` is dereferenced below without a test.
    if (install_problem(wizard)) return;
    std::optional<PlannedSetup> planned = wizard_plan_and_steps(wizard);
    SetupJob job;
    job.folder = wizard.folder;
    job.plan = std::move(planned->plan);
    job.answers = wizard.answers;
    job.steps = std::move(planned->steps);
    // Listed before the run is requested, so that names the setup adds are not among them.
    job.names_before = names_in(wizard.folder);
    job.first_step = 0;
    job.track_with_git = wizard.track_with_git;
    WizardRun run;
    // A copy stays in the wizard, since the request takes the original and a retry or removal
    // needs the job again.
    run.job = job;
    wizard.run.emplace(std::move(run));
    wizard.page = WizardPage::running;
    requests.push_back(wizard_request::StartSetup{std::move(job)});
}

void press_retry(SetupWizard& wizard, WizardRequests& requests) {
    if (!wizard.run || !wizard.run->failure) return;
    wizard.run->failure.reset();
    // Resumes at the step that failed: a failure at step 2 makes 2 the first step of the new
    // request. Clearing the failure first marks the run as going again.
    wizard.run->job.first_step = wizard.run->step;
    requests.push_back(wizard_request::StartSetup{wizard.run->job});
}

// True tells the caller the wizard can close now. While a run is still going it gives false, and
// the closing waits for the cancelled result in `apply_setup_event`.
bool stop_and_remove(SetupWizard& wizard, WizardRequests& requests) {
    wizard.stop_confirmation = false;
    if (!wizard.run) return true;
    if (!wizard.run->failure) {
        // The runner undoes what it made and reports a cancelled result, which closes the wizard.
        requests.push_back(wizard_request::StopSetupAndRemove{});
        return false;
    }
    requests.push_back(wizard_request::RemoveWhatWasMade{wizard.run->job});
    return true;
}

// Closes at once only before a run exists; after that, even a failed run asks for confirmation
// first.
bool ask_to_close(SetupWizard& wizard) {
    if (!wizard.run) return true;
    wizard.stop_confirmation = true;
    return false;
}

// True means the wizard is to close: the setup is done or was cancelled. Progress and ordinary
// failures keep it open.
bool apply_setup_event(SetupWizard& wizard, const SetupAnswer& answer, double local_seconds_of_day) {
    if (!wizard.run) return false;
    WizardRun& run = *wizard.run;
    if (answer.progress) {
        if (const auto* started = std::get_if<StepStarted>(&*answer.progress)) {
            run.step = started->index;
        } else if (const auto* line = std::get_if<SetupLogLine>(&*answer.progress)) {
            run.log.clock = local_seconds_of_day;
            // Levels above 4 are logged as 4, so a 7 becomes 4 before the cast.
            const auto level = static_cast<quorl::LogLevel>(std::min<std::uint8_t>(line->level, 4));
            run.log.push(level, line->text);
        }
        return false;
    }
    if (!answer.result) return false;
    if (const auto* failed = std::get_if<SetupFailed>(&*answer.result)) {
        if (failed->cancelled) return true;
        run.step = failed->step;
        run.failure = failed->message;
        // A retry or a removal keeps what the folder held before the run.
        run.job.names_before = failed->names_before;
        // A confirmation left open was asked about a running setup; after the failure
        // `stop_and_remove` would request a removal instead of a stop.
        wizard.stop_confirmation = false;
        return false;
    }
    return true;  // done
}

namespace {

// Whether the answers make a Node project whose package manager may be npm or pnpm.
bool npm_or_pnpm_project(const SetupAnswers& answers) {
    const StackQuestion* question = stack_question("package_manager");
    if (!question) return false;
    bool npm = false, pnpm = false;
    for (const StackChoice* choice : shown_choices(*question, answers)) {
        npm = npm || choice->key == "npm";
        pnpm = pnpm || choice->key == "pnpm";
    }
    return npm && pnpm;
}

}  // namespace

// Changes a pnpm answer to npm when the check says npm stands in for it, but never over a manager
// the person picked. The tests read `check`, so it is moved into the wizard last.
void apply_computer_check(SetupWizard& wizard, ComputerCheck check) {
    if (!wizard.package_manager_picked && npm_stands_in_for_pnpm(check) && npm_or_pnpm_project(wizard.answers) &&
        first_answer(wizard.answers, "package_manager") == "pnpm")
        wizard.answers = set_answer(wizard.answers, "package_manager", {"npm"});
    wizard.computer = std::move(check);
}

std::vector<std::string_view> offered_package_managers(const SetupWizard& wizard) {
    if (!wizard.computer || !npm_stands_in_for_pnpm(*wizard.computer) || !npm_or_pnpm_project(wizard.answers))
        return {};
    return {"npm", "pnpm"};
}

void pick_package_manager(SetupWizard& wizard, std::string_view manager) {
    wizard.answers = set_answer(wizard.answers, "package_manager", {std::string(manager)});
    wizard.package_manager_picked = true;
}

std::optional<std::string> offered_install(const SetupWizard& wizard) {
    if (!wizard.computer) return std::nullopt;
    const std::optional<PlannedSetup> planned = wizard_plan_and_steps(wizard);
    if (!planned) return std::nullopt;
    return offered_install_command(planned->plan, *wizard.computer, wizard.rules);
}

void press_run_install(SetupWizard& wizard, WizardRequests& requests) {
    std::optional<std::string> command = offered_install(wizard);
    if (!command) return;
    // Dropped because the install may change what the computer has. Until a new check arrives
    // `install_problem` blocks the setup and a second press here finds no command; the command
    // itself had to be worked out before this.
    wizard.computer.reset();
    requests.push_back(wizard_request::RunInstall{std::move(*command)});
}

}  // namespace git
