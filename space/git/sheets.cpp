/*
 * Draws the start page's two forms and the set-up wizard as dialogs, once a frame while their
 * state exists. Each drawing function follows the same path: size the sheet, let the shell draw
 * body and buttons, collect what these ask for, raise it, and only then drop the state if the
 * dialog closed. That order matters because the drawing code and the request handling both come
 * while the form is still alive. Opening a form just fills the state, and the next draw shows it.
 */
#include "space/git/sheets.h"

#include <algorithm>
#include <functional>

#include "plat/search_path.h"
#include "space/git/folders.h"
#include "space/git/newproject.h"
#include "space/git/wizardview.h"
#include "space/views/dialogs.h"
#include "ui/quorl.h"
#include "ui/widgets/sheet.h"

namespace git {

namespace {

// Wraps a body in a full-width padded box. The container opened here is closed after the callback,
// so the callback must close whatever it opens itself.
void padded(quorl::Ctx& ctx, float gap, const std::function<void()>& draw) {
    quorl::Style box;
    box.width = quorl::fill();
    box.padding = 12;
    box.gap = gap;
    quorl::open_node(ctx, box);
    draw();
    quorl::end_container(ctx);
}

// The form must exist, as it is dereferenced at once.
void clone_sheet(quorl::Ctx& ctx, StartState& start, float window_width, float window_height,
                 const views::Raise<CloneAction>& raise) {
    CloneForm& form = *start.clone_form;
    // Read once before drawing, so the whole frame keeps to one answer even if drawing changes the
    // form's state.
    const bool cloning = std::holds_alternative<CloneCloning>(form.state);
    bool open = true;
    bool close = false;
    std::vector<CloneAction> asked;
    quorl::SheetOptions sheet;
    // The sheet leaves 32 units of the window free within its limits: a 500 wide window gives 468,
    // an 800 wide one 520, and a 300 wide one 280.
    sheet.width = std::clamp(window_width - 32, 280.0f, 520.0f);
    sheet.keep_open = cloning;
    sheet.hide_close = cloning;
    views::ShellBody body;
    body.scroll_label = "clone-body";
    body.available = window_height;
    views::dialog_shell(
        ctx, "Clone a repository", open, sheet, body,
        [&] { padded(ctx, 12, [&] { draw_clone_body(ctx, form, start.clone_git_found); }); },
        [&] {
            quorl::sheet_actions(ctx);
            close = draw_clone_buttons(ctx, form, start.clone_git_found, asked);
            quorl::end_container(ctx);
        });
    if (raise)
        for (CloneAction& action : asked) raise(std::move(action));
    // Closing the sheet itself is ignored while git runs, but a close reported by the buttons is
    // taken in either case. The reset ends the life of the form referred to above, so nothing may
    // use it afterwards.
    if (close || (!open && !cloning)) start.clone_form.reset();
}

void new_project_sheet(quorl::Ctx& ctx, StartState& start, float window_width, float window_height,
                       bool setup_questions, const views::Raise<NewProjectAction>& raise) {
    NewProjectForm& form = *start.new_project;
    bool open = true;
    bool close = false;
    std::vector<NewProjectAction> asked;
    quorl::SheetOptions sheet;
    sheet.width = std::clamp(window_width - 32, 280.0f, 500.0f);
    views::ShellBody body;
    body.scroll_label = "new-body";
    body.gap = 14;
    body.available = window_height;
    views::dialog_shell(
        ctx, "New project", open, sheet, body,
        [&] { padded(ctx, 14, [&] { draw_new_project_folder(ctx, form, start.new_project_git_found, setup_questions); }); },
        [&] {
            quorl::sheet_actions(ctx);
            close = draw_new_project_buttons(ctx, form, setup_questions, asked);
            quorl::end_container(ctx);
        });
    if (raise)
        for (NewProjectAction& action : asked) raise(std::move(action));
    // There is no running state to protect here, so either way of closing drops the form.
    if (close || !open) start.new_project.reset();
}

}  // namespace

void open_start_form(StartState& start, views::StartForm form, std::string_view projects_folder) {
    if (form == views::StartForm::Clone) {
        if (start.clone_form) return;
        start.clone_form = new_clone_form(projects_folder);
        // Looked up once on opening and kept in the state, which spares a search of PATH on each
        // frame. A git installed while the form is open is noticed when it is opened again.
        start.clone_git_found = plat::find_program_on_path("git").has_value();
    } else {
        if (start.new_project) return;
        start.new_project = free_project_folder(projects_folder);
        start.new_project_git_found = plat::find_program_on_path("git").has_value();
    }
}

void start_forms_sheet(quorl::Ctx& ctx, StartState& start, float window_width, float window_height,
                       bool setup_questions, const StartFormSinks& raise) {
    // The two forms are independent; if both are open, both are drawn, the clone form first.
    if (start.clone_form) clone_sheet(ctx, start, window_width, window_height, raise.clone);
    if (start.new_project) new_project_sheet(ctx, start, window_width, window_height, setup_questions, raise.new_project);
}

bool setup_wizard_sheet(quorl::Ctx& ctx, std::optional<SetupWizard>& wizard, float window_width,
                        float window_height, const views::Raise<WizardRequests>& raise) {
    if (!wizard) return false;
    SetupWizard& w = *wizard;
    bool open = true;
    bool closed = false;
    WizardRequests requests;
    quorl::SheetOptions sheet;
    sheet.width = std::clamp(window_width - 32, 280.0f, 600.0f);
    sheet.description = w.folder;
    views::ShellBody body;
    body.scroll_label = "setup-body";
    body.gap = 14;
    body.available = window_height;
    // Set while the page is drawn and read by the buttons in the same frame, so it relies on the
    // body being drawn before them.
    bool field = false;
    views::dialog_shell(
        ctx, setup_wizard_title(w), open, sheet, body,
        [&] { padded(ctx, 14, [&] { field = draw_setup_page(ctx, w, requests, closed); }); },
        [&] {
            quorl::sheet_actions(ctx);
            draw_setup_buttons(ctx, w, field, requests, closed);
            quorl::end_container(ctx);
        });
    // Closing the sheet is only a request: the wizard may refuse, and then it stays and is drawn
    // again next frame. A close from the page or its buttons has already set the flag and is not
    // asked about.
    if (!open && ask_to_close(w)) closed = true;
    // Help still running when the wizard goes is told to stop. This comes after the frame's other
    // requests and before the raise, so it travels in the same batch.
    if (closed && w.help.state == HelpDecide::State::Running) requests.push_back(wizard_request::StopHelpDecide{});
    if (!requests.empty() && raise) raise(std::move(requests));
    if (closed) wizard.reset();
    return wizard.has_value();
}

}  // namespace git
