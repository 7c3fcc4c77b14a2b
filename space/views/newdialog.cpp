#include "space/views/newdialog.h"

#include <algorithm>
#include <functional>

#include "space/git/newproject.h"
#include "space/git/wizardview.h"
#include "space/views/dialogs.h"
#include "ui/quorl.h"
#include "ui/widgets/sheet.h"

namespace views {

namespace {

void padded(quorl::Ctx& ctx, float gap, const std::function<void()>& draw) {
    quorl::Style box;
    box.width = quorl::fill();
    box.padding = 12;
    box.gap = gap;
    quorl::open_node(ctx, box);
    draw();
    quorl::end_container(ctx);
}

}  // namespace

void new_project_sheet(quorl::Ctx& ctx, StartPageState& state, float window_width, float window_height,
                       bool setup_questions, std::vector<OverlayAction>& actions) {
    git::NewProjectForm& form = *state.new_project;
    bool open = true;
    bool close = false;
    std::vector<git::NewProjectAction> asked;
    quorl::SheetOptions sheet;
    sheet.width = std::clamp(window_width - 32, 280.0f, 500.0f);
    ShellBody body;
    body.scroll_label = "new-body";
    body.gap = 14;
    body.available = window_height;
    dialog_shell(
        ctx, "New project", open, sheet, body,
        [&] { padded(ctx, 14, [&] { git::draw_new_project_folder(ctx, form, state.new_project_git_found, setup_questions); }); },
        [&] {
            quorl::sheet_actions(ctx);
            close = git::draw_new_project_buttons(ctx, form, setup_questions, asked);
            quorl::end_container(ctx);
        });
    for (git::NewProjectAction& action : asked) {
        if (std::holds_alternative<git::new_project_action::ChooseFolder>(action))
            actions.push_back(act::PickNewProjectFolder{});
        else if (auto* load = std::get_if<git::new_project_action::OpenAsItIs>(&action))
            actions.push_back(act::OpenRecent{std::move(load->folder)});
        else if (auto* create = std::get_if<git::new_project_action::Create>(&action))
            actions.push_back(act::CreateProject{std::move(create->folder), create->track_with_git, create->with_wizard});
    }
    if (close || !open) state.new_project.reset();
}

void setup_wizard_sheet(quorl::Ctx& ctx, std::optional<git::SetupWizard>& wizard, float window_width,
                        float window_height, const Raise<git::WizardRequests>& raise) {
    git::SetupWizard& w = *wizard;
    bool open = true;
    bool closed = false;
    git::WizardRequests requests;
    quorl::SheetOptions sheet;
    sheet.width = std::clamp(window_width - 32, 280.0f, 600.0f);
    sheet.description = w.folder;
    ShellBody body;
    body.scroll_label = "setup-body";
    body.gap = 14;
    body.available = window_height;
    bool field = false;
    dialog_shell(
        ctx, git::setup_wizard_title(w), open, sheet, body,
        [&] { padded(ctx, 14, [&] { field = git::draw_setup_page(ctx, w, requests, closed); }); },
        [&] {
            quorl::sheet_actions(ctx);
            git::draw_setup_buttons(ctx, w, field, requests, closed);
            quorl::end_container(ctx);
        });
    if (!open && git::ask_to_close(w)) closed = true;
    if (closed && w.help.state == git::HelpDecide::State::Running) requests.push_back(git::wizard_request::StopHelpDecide{});
    if (!requests.empty() && raise) raise(std::move(requests));
    if (closed) wizard.reset();
}

}  // namespace views
