/*
 * Runs a clone on a detached thread that reports back through a callback, and prepares a new
 * project's folder on the calling thread.
 */
#include "space/git/startjobs.h"

#include <filesystem>
#include <system_error>

#include "core/file.h"
#include "core/path.h"
#include "plat/detached.h"
#include "plat/threadname.h"
#include "space/git/folders.h"

namespace git {

namespace fs = std::filesystem;

std::expected<CancelFlag, std::string> start_clone_job(CloneRequest request, std::uint64_t job,
                                                            ClonePost post) {
    // Shared by the caller and the thread, so the flag stays alive whichever of them lets go
    // first.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    try {
        plat::start_detached([request = std::move(request), job, post = std::move(post), cancel] {
            plat::name_this_thread("tessaloo-clone");
            auto progress = [&](const CloneProgress& report) {
                // The answer is inverted: `post` returns true when the App is gone, while the
                // progress callback returns false to stop the clone.
                return !post(CloneReport{job, report, std::nullopt});
            };
            CloneResult result = clone_repository(request, cancel, progress);
            // Needs the request and the result intact, so it comes before the result is moved into
            // the last report.
            keep_sign_in_after_clone(request, result);
            post(CloneReport{job, std::nullopt, std::move(result)});
        });
    } catch (const std::system_error& error) {
        return std::unexpected(std::string(error.what()));
    }
    return cancel;
}

std::optional<std::string> create_project_folder(std::string_view folder, bool make_git_repository) {
    if (auto made = make_project_folder(folder, make_git_repository); !made) return made.error();
    const fs::path path = core::path_from_utf8(folder);
    std::error_code error;
    // A folder that is a project already keeps its own file.
    const fs::path project_file = path / ".tessaloo" / "project.json";
    // An existing file ends the call as a success, so opening an old project this way never resets
    // its platform.
    if (fs::exists(project_file, error)) return std::nullopt;
    const std::string file = core::path_to_utf8(project_file);
    if (auto written = core::write_file_atomic(file, "{\n  \"platform\": \"not-sure\",\n  \"skipped\": true\n}\n");
        !written)
        return "Couldn't write project.json: " + written.error();
    return std::nullopt;
}

}  // namespace git
