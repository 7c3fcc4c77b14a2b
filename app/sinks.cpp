#include "app/sinks.h"

#include "space/git/sheets.h"

namespace app {

void connect_feature_sinks(App& app, views::FrameInput& input) {
    if (app.git.wizard)
        input.wizard = [&app](quorl::Ctx& ctx, float width, float height, std::vector<views::OverlayAction>&) {
            return git::setup_wizard_sheet(ctx, app.git.wizard, width, height, raise_into<git::WizardRequests>(app));
        };
    if (!input.space || !input.space->start) return;
    views::StartPageModel& start = *input.space->start;
    start.open_form = [&app](views::StartForm form, std::string_view projects_folder) {
        git::open_start_form(app.git.start, form, projects_folder);
    };
    start.forms = [&app](quorl::Ctx& ctx, const views::StartPageModel& model, float width, float height,
                         std::vector<views::OverlayAction>&) {
        git::start_forms_sheet(ctx, app.git.start, width, height, model.setup_questions,
                               {raise_into<git::CloneAction>(app), raise_into<git::NewProjectAction>(app)});
    };
    start.cancel_clone = [&app] { raise_into<git::CloneAction>(app)(git::clone_action::Cancel{}); };
}

}  // namespace app
