#include "app/project/pickers.h"

#include <filesystem>
#include <system_error>

#include "app/project/project.h"
#include "app/values.h"
#include "core/names.h"
#include "core/path.h"
#include "plat/detached.h"
#include "plat/dialogs.h"
#include "plat/paths.h"
#include "plat/threadname.h"

namespace app {

namespace {

constexpr std::string_view layout_filter_name = "tessaloo layout";
constexpr std::string_view layout_filter_pattern = "*.json";

// The dialog blocks its thread until the user closes it; the answer (or a
// cancel) is the thread's one event.
void run_dialog_thread(WakeHandle wake, plat::WindowHandle owner, plat::FileDialogKind kind, std::string title,
                       std::optional<std::string> start, DialogPurpose purpose) {
    plat::start_detached([wake = std::move(wake), owner, kind = std::move(kind), title = std::move(title),
                          start = std::move(start), purpose] {
        plat::name_this_thread("file-dialog");
        auto chosen = plat::run_file_dialog(owner, kind, title, start);
        DialogChosen event{purpose, chosen ? *chosen : std::nullopt,
                           chosen ? std::nullopt : std::optional<std::string>(chosen.error())};
        wake_app(wake, std::move(event));
    });
}

}  // namespace

std::string layout_file_name(std::string_view project_name) {
    std::string name(core::trim_white_space(clean_file_name(project_name)));
    while (!name.empty() && name.back() == '.') name.pop_back();
    name = std::string(core::trim_white_space(name));
    return (name.empty() ? std::string("layout") : name) + ".json";
}

std::string layout_start_folder(std::string_view project_folder) {
    std::filesystem::path dot = core::path_from_utf8(project_folder) / ".tessaloo";
    std::error_code error;
    if (std::filesystem::is_directory(dot, error)) return core::path_to_utf8(dot);
    return std::string(project_folder);
}

bool pick_space_folder(const WakeHandle& wake, plat::WindowHandle owner, Project& project, std::size_t open_spaces,
                       std::optional<std::string> start_folder) {
    if (project.picker_open || open_spaces >= views::max_open_spaces) return false;
    project.picker_open = true;
    run_dialog_thread(wake, owner, plat::PickFolder{}, "Open a folder as a space", std::move(start_folder),
                      DialogPurpose::Folder);
    return true;
}

bool pick_project_folder(const WakeHandle& wake, plat::WindowHandle owner, Project& project) {
    if (project.picker_open) return false;
    project.picker_open = true;
    std::optional<std::string> start;
    if (project.open) start = project.open->folder;
    run_dialog_thread(wake, owner, plat::PickFolder{}, "Choose a folder", std::move(start),
                      DialogPurpose::ProjectFolder);
    return true;
}

bool pick_layout_file(const WakeHandle& wake, plat::WindowHandle owner, Project& project, bool save) {
    if (project.picker_open || (save && !project.open)) return false;
    project.picker_open = true;
    std::optional<std::string> start;
    std::string suggested;
    if (project.open) {
        start = layout_start_folder(project.open->folder);
        suggested = layout_file_name(project.open->name);
    }
    if (save) {
        plat::SaveFile kind{std::string(layout_filter_name), std::string(layout_filter_pattern), "json", suggested};
        run_dialog_thread(wake, owner, kind, "Save layout as", std::move(start), DialogPurpose::SaveLayout);
    } else {
        plat::OpenFile kind{std::string(layout_filter_name), std::string(layout_filter_pattern)};
        run_dialog_thread(wake, owner, kind, "Open layout", std::move(start), DialogPurpose::OpenLayout);
    }
    return true;
}

std::string folder_search_start(const Project& project) {
    if (project.open) {
        const auto parent = core::path_from_utf8(project.open->folder).parent_path();
        if (!parent.empty()) return core::path_to_utf8(parent);
    }
    return plat::home_dir();
}

}  // namespace app
