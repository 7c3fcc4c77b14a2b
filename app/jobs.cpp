#include "app/jobs.h"

#include <filesystem>
#include <system_error>
#include <thread>

#include "core/file.h"
#include "core/path.h"
#include "core/utf8.h"
#include "plat/threadname.h"
#include "space/git/run.h"

namespace app {

namespace fs = std::filesystem;

FolderState folder_state(std::string_view path) {
    const fs::path folder = core::path_from_utf8(path);
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        std::error_code missing;
        (void)fs::symlink_status(folder, missing);
        return missing ? FolderState::Missing : FolderState::NotAFolder;
    }
    return it == fs::directory_iterator() ? FolderState::Empty : FolderState::HoldsEntries;
}

std::expected<git::CancelFlag, std::string> start_clone_job(git::CloneRequest request, std::uint64_t job,
                                                            WakeHandle wake) {
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread([request = std::move(request), job, wake = std::move(wake), cancel] {
            plat::name_this_thread("tessaloo-clone");
            auto progress = [&](const git::CloneProgress& report) {
                return !wake_app(wake, CloneReport{job, report, std::nullopt});
            };
            git::CloneResult result = git::clone_repository(request, cancel, progress);
            if (request.remember && request.sign_in && std::holds_alternative<git::Cloned>(result))
                (void)git::save_sign_in(request.settings_dir, request.host, *request.sign_in);
            wake_app(wake, CloneReport{job, std::nullopt, std::move(result)});
        }).detach();
    } catch (const std::system_error& error) {
        return std::unexpected(std::string(error.what()));
    }
    return cancel;
}

std::optional<std::string> create_project_folder(std::string_view folder, bool make_git_repository) {
    const fs::path path = core::path_from_utf8(folder);
    std::error_code error;
    fs::create_directories(path, error);
    if (error) return "Couldn't make " + std::string(folder) + ": " + error.message();
    if (make_git_repository && !fs::exists(path / ".git", error)) {
        auto made = git::run_git(folder, {"init", "-q"});
        if (!made) return "Couldn't make " + std::string(folder) + ": " + made.error();
    }
    // A folder that is a project already keeps its own file.
    const fs::path project_file = path / ".tessaloo" / "project.json";
    if (fs::exists(project_file, error)) return std::nullopt;
    const std::string file = core::path_to_utf8(project_file);
    if (auto written = core::write_file_atomic(file, "{\n  \"platform\": \"not-sure\",\n  \"skipped\": true\n}\n");
        !written)
        return "Couldn't write project.json: " + written.error();
    return std::nullopt;
}

std::string project_name_from_path(std::string_view path) {
    fs::path folder = core::path_from_utf8(path);
    if (!folder.has_stem() || folder.filename() == "." || folder.filename() == "..") {
        // A trailing separator leaves an empty last name: the folder before it counts.
        folder = folder.parent_path();
    }
    const std::string stem = core::valid_utf8(core::path_to_utf8(folder.stem()));
    if (stem.empty() || stem == "." || stem == ".." || folder == folder.root_path()) return "app";
    return stem;
}

}  // namespace app
