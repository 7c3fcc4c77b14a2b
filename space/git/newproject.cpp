#include "space/git/newproject.h"

#include "core/names.h"
#include "core/path.h"
#include "plat/listing.h"
#include "space/git/setupsteps.h"
#include "space/git/wizardkit.h"
#include "ui/widgets/alert.h"
#include "ui/widgets/button.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/field.h"

namespace git {

namespace {

namespace kit = wizard_kit;

std::string trimmed(std::string_view text) { return std::string(core::trim_white_space(text)); }

ProjectFolderStatus look_at(const std::string& folder) {
    if (folder.empty()) return ProjectFolderStatus::free;
    FolderEntries listing(folder);
    if (!listing.listed()) {
        const auto facts = plat::entry_facts(folder);
        return facts && !facts->is_folder ? ProjectFolderStatus::file : ProjectFolderStatus::free;
    }
    return listing.next() ? ProjectFolderStatus::full : ProjectFolderStatus::empty;
}

}  // namespace

ProjectFolderStatus project_folder_status(NewProjectForm& form) {
    const std::string folder = trimmed(form.folder);
    if (folder != form.cached_path || folder.empty()) {
        form.cached_path = folder;
        form.cached_status = look_at(folder);
    }
    return form.cached_status;
}

std::optional<std::string> new_project_problem(NewProjectForm& form) {
    const std::string folder = trimmed(form.folder);
    if (folder.empty() || !core::path_from_utf8(folder).is_absolute())
        return std::string("Choose or type the project's folder");
    if (project_folder_status(form) == ProjectFolderStatus::file) return std::string("A file has that name");
    return std::nullopt;
}

void draw_new_project_folder(quorl::Ctx& ctx, NewProjectForm& form, bool git_installed, bool setup_questions) {
    if (!git_installed) form.track_with_git = false;
    kit::open_column(ctx, 12);
    const ProjectFolderStatus status = project_folder_status(form);
    kit::open_field_row(ctx);
    quorl::TextFieldOptions field;
    field.label = "Folder";
    field.placeholder = "C:\\Users\\you\\projects\\my-app";
    if (status == ProjectFolderStatus::file) field.error = "A file has that name";
    if (quorl::text_input(ctx, "new-dir", form.folder, field) & quorl::kFieldChanged) ctx.repaint_requested = true;
    quorl::ButtonOptions choose;
    choose.variant = quorl::kButtonOutline;
    choose.icon = kit::kGlyphFolder;
    choose.tooltip = "Pick a folder, or make one in the picker";
    if (quorl::label_button(ctx, "Choose\xE2\x80\xA6##new", choose)) form.choose_asked = true;
    quorl::end_container(ctx);

    if (status == ProjectFolderStatus::full) {
        quorl::AlertOptions warn;
        warn.kind = quorl::kToneWarning;
        warn.body = "New starts in an empty folder. Load opens this one as it is.";
        quorl::alert(ctx, "This folder isn't empty", warn);
    }
    quorl::ToggleOptions git;
    git.disabled = !git_installed;
    const bool windows = this_setup_system() == SetupSystem::Windows;
    git.description = !git_installed ? (windows ? "Git isn't installed: install Git for Windows to turn this on"
                                                : "Git isn't installed: install the git package to turn this on")
                      : form.track_with_git ? "Runs git init: every task gets a branch of its own"
                                            : "No repository: tasks run in the folder itself, one at a time";
    quorl::toggle_switch_with(ctx, "Track changes with git", form.track_with_git, git);
    if (!setup_questions) {
        kit::open_row(ctx);
        quorl::label(ctx, "Setup questions are off.", kit::text(12, 7, true));
        if (quorl::link(ctx, "Set up a stack\xE2\x80\xA6")) form.set_up_asked = true;
        quorl::end_container(ctx);
    }
    quorl::end_container(ctx);
}

bool draw_new_project_buttons(quorl::Ctx& ctx, NewProjectForm& form, bool setup_questions,
                              std::vector<NewProjectAction>& actions) {
    if (form.choose_asked) {
        form.choose_asked = false;
        actions.push_back(new_project_action::ChooseFolder{});
    }
    const bool set_up = std::exchange(form.set_up_asked, false);
    quorl::ButtonOptions cancel;
    cancel.variant = quorl::kButtonGhost;
    if (quorl::label_button(ctx, "Cancel", cancel)) return true;
    const std::string folder = trimmed(form.folder);
    if (project_folder_status(form) == ProjectFolderStatus::full) {
        quorl::ButtonOptions load;
        load.variant = quorl::kButtonPrimary;
        load.icon = kit::kGlyphFolder;
        if (quorl::label_button(ctx, "Load it instead", load)) {
            actions.push_back(new_project_action::OpenAsItIs{folder});
            return true;
        }
        return false;
    }
    const std::optional<std::string> problem = new_project_problem(form);
    quorl::ButtonOptions main;
    main.variant = quorl::kButtonPrimary;
    main.icon = setup_questions ? kit::kGlyphNext : kit::kGlyphCreate;
    main.disabled = problem.has_value();
    if (problem) main.tooltip = *problem;
    const bool pressed = quorl::label_button(ctx, setup_questions ? "Next" : "Create", main);
    if (!problem && (pressed || set_up)) {
        actions.push_back(new_project_action::Create{folder, form.track_with_git, setup_questions || set_up});
        return true;
    }
    return false;
}

}  // namespace git
