#pragma once
// The set-up wizard's flow over Git's record: opening it for a new project
// or for the open project's empty folder, carrying out its requests after
// the frame, and handing it what comes back (the set-up's reports, the
// computer check, Help decide's answer). It draws nothing: the window draws
// the wizard through its slot (sheets.h).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "space/git/events.h"
#include "space/git/gitstate.h"
#include "space/git/setupactions.h"
#include "space/git/setupsave.h"
#include "space/git/startpage.h"
#include "space/git/wizard.h"

namespace git {

// What the wizard needs of the rest of the program.
struct WizardHost {
    SetupActionsHost actions;  // the set-up's requests
    StartHost start;           // a bare new project is made and opened as the start page does
    std::function<WizardSettings()> settings;  // the set-up settings as saved
    std::function<InstallRules()> install_rules;
    // Keeps the platform the answers make as the project's choice.
    PlatformRecorder record_platforms;
    std::function<double()> local_seconds_of_day;  // as the set-up log stamps its lines
    // The wizard opened or went: the window is modal while it is open,
    // from now rather than from its next frame.
    std::function<void(bool open)> modal;
    std::function<void()> redraw;  // the views draw their next frame anew
    std::function<void()> repaint;  // the window is painted again
};

// "Next" or "Create" of the New project dialog: the wizard for the new
// folder, or the bare project made and opened.
void create_new_project(GitState& git, std::string folder, bool track_with_git, bool with_wizard,
                        const WizardHost& host);
// The empty-folder offer's answer for the open project's folder: set up
// opens the wizard on it; skip records that it is not asked again.
void empty_folder_choice(GitState& git, std::string_view folder, bool set_up, const WizardHost& host);

void apply_wizard_requests(GitState& git, std::vector<WizardRequest> requests, const WizardHost& host);

// The set-up's report as the wizard sees it (before the set-up's own
// handling), the computer check and Help decide; false for other reports.
bool apply_wizard_event(GitState& git, Event& event, const WizardHost& host);

// Help decide's answer and the computer check's result, kept in the set-up's
// record; false for any other report.
bool apply_setup_report(SetupJobs& setup, Event& event, const SetupHost& host);

}  // namespace git
