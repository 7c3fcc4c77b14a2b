#pragma once
// Git's dialogs over the window, each in the views' dialog shell: the start
// page's clone form and New project dialog, and the set-up wizard. The window
// draws them through its slots; their buttons raise Git's requests.

#include <optional>
#include <string_view>
#include <vector>

#include "space/git/startpage.h"
#include "space/git/wizard.h"
#include "space/views/raise.h"
#include "space/views/space_models.h"
#include "ui/ctx.h"

namespace git {

// "Clone…" or "New" on the start page: the form opens (one already open
// stays as it is), the clone's into the projects folder, the New project's on
// the first free folder there; whether git is on PATH is looked up then.
void open_start_form(StartState& start, views::StartForm form, std::string_view projects_folder);

// Where the start page's forms raise their requests, as git's own.
struct StartFormSinks {
    views::Raise<CloneAction> clone;
    views::Raise<NewProjectAction> new_project;
};

// The start page's open forms in a window `window_width` x `window_height`
// units, raising what they ask for in order. A form goes when its dialog
// closes; the clone form cannot be closed while git runs.
void start_forms_sheet(quorl::Ctx& ctx, StartState& start, float window_width, float window_height,
                       bool setup_questions, const StartFormSinks& raise);

// While the wizard exists; it is dropped (reset) when it closes. Its
// requests of the frame are raised together, as git's own. Whether it is
// still open.
bool setup_wizard_sheet(quorl::Ctx& ctx, std::optional<SetupWizard>& wizard, float window_width,
                        float window_height, const views::Raise<WizardRequests>& raise);

}  // namespace git
