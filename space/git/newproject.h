#pragma once
// The New project dialog's body and buttons: the project's folder, whether
// git tracks it, and the way on (the set-up wizard, a bare project, or
// loading a folder that already has content). Its buttons give actions the
// start page's owner carries out.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "space/git/folders.h"
#include "ui/ctx.h"

namespace git {

namespace new_project_action {
struct ChooseFolder {};
struct OpenAsItIs { std::string folder; };
struct Create {
    std::string folder;
    bool track_with_git = false;
    bool with_wizard = false;
};
}  // namespace new_project_action
using NewProjectAction =
    std::variant<new_project_action::ChooseFolder, new_project_action::OpenAsItIs, new_project_action::Create>;

// What is at the trimmed folder: looked at again only when it changed.
ProjectFolderStatus project_folder_status(NewProjectForm& form);
// Why the main button is off, or none.
std::optional<std::string> new_project_problem(NewProjectForm& form);

void draw_new_project_folder(quorl::Ctx& ctx, NewProjectForm& form, bool git_installed, bool setup_questions);
// Appends what was asked; true when the dialog is to close (Cancel, or an
// action that leaves it).
bool draw_new_project_buttons(quorl::Ctx& ctx, NewProjectForm& form, bool setup_questions,
                              std::vector<NewProjectAction>& actions);

}  // namespace git
