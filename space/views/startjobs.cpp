/*
 * Does the slow or disk-bound work behind the start page. A clone runs on a detached thread that
 * talks back through post and listens to a shared cancel flag, while a project folder is made
 * directly on the caller's thread.
 */
#include "space/views/startjobs.h"

#include <filesystem>
#include <system_error>
#include <thread>

#include "core/file.h"
#include "core/path.h"
#include "plat/threadname.h"
#include "space/git/run.h"

namespace views {

namespace fs = std::filesystem;

// post is called on the worker thread, which nobody joins, so it must stay callable until the
// final report. The caller and the thread share the flag.
std::expected<git::CancelFlag, std::string> start_clone_job(git::CloneRequest request, std::uint64_t job,
                                                            ClonePost post) {
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread([request = std::move(request), job, post = std::move(post), cancel] {
            plat::name_this_thread("tessaloo-clone");
            auto progress = [&](const git::CloneProgress& report) {
                return !post(CloneReport{job, report, std::nullopt});
            };
            git::CloneResult result = git::clone_repository(request, cancel, progress);
            // Saved after a successful clone only, and tested before result is moved into the last
            // report.
            if (request.remember && request.sign_in && std::holds_alternative<git::Cloned>(result))
                (void)git::save_sign_in(request.settings_dir, request.host, *request.sign_in);
            post(CloneReport{job, std::nullopt, std::move(result)});
        }).detach();
    } catch (const std::system_error& error) {
        // Reached when the thread can't be created; no report follows then.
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
        auto made = git::run_git(git::GitKind::Change, folder, {"init", "-q"});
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

}  // namespace views
