#include "app/startpage.h"

#include <optional>
#include <string>

#include "app/app.h"
#include "app/hosts/git.h"
#include "app/hosts/views.h"
#include "app/project/pickers.h"
#include "space/git/startpage.h"

namespace app {

namespace {

std::optional<git::BrowseTarget> target_of(DialogPurpose purpose) {
    switch (purpose) {
    case DialogPurpose::NewProjectFolder: return git::BrowseTarget::NewProjectFolder;
    case DialogPurpose::CloneFolder: return git::BrowseTarget::CloneFolder;
    case DialogPurpose::SshKey: return git::BrowseTarget::SshKey;
    default: return std::nullopt;
    }
}}  // namespace

void open_project(App& app, std::string_view folder) { git::open_start_project(folder, start_host(app)); }

bool apply_start_event(App& app, AppEvent& event) {
    if (auto* answer = event_if<git::SetupAnswer>(event)) {
        git::apply_setup_answer(app.git.start.setup, *answer, setup_host(app));
        return true;
    }
    if (auto* report = std::get_if<CloneReport>(&event)) {
        git::apply_clone_report(app.git.start, app.ui.overlay.space.start, *report, start_host(app));
        return true;
    }
    if (auto* chosen = std::get_if<DialogChosen>(&event)) {
        auto target = target_of(chosen->purpose);
        if (!target) return false;
        app.project.picker_open = false;
        if (chosen->problem) app.project.toasts.push_back({std::string(file_dialog_failed), *chosen->problem, 4});
        git::apply_chosen_path(app.git.start, *target, chosen->path, start_host(app));
        return true;
    }
    return false;
}

}  // namespace app
