#pragma once
// The start page's New project dialog and the set-up wizard's dialog, each
// in the overlay's dialog shell; their buttons become actions for the App.

#include <vector>

#include "space/git/wizard.h"
#include "space/views/actions.h"
#include "space/views/space_models.h"
#include "ui/ctx.h"

namespace views {

// While the start page's form is open; the form goes when the dialog closes.
void new_project_sheet(quorl::Ctx& ctx, StartPageState& state, float window_width, float window_height,
                       bool setup_questions, std::vector<OverlayAction>& actions);

// While the wizard exists; it is dropped (reset) when it closes. Its
// requests of the frame are raised together, as git's own.
void setup_wizard_sheet(quorl::Ctx& ctx, std::optional<git::SetupWizard>& wizard, float window_width,
                        float window_height, const Raise<git::WizardRequests>& raise);

}  // namespace views
