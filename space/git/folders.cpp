/*
 * Finds a free folder name for a new project, makes that folder with a git repository when asked,
 * and lists a folder without its ".git". Naming only looks at the disk and reserves nothing, so
 * making the folder copes with one that has appeared since. Failures to make it come back as text
 * to show, while a folder that cannot be listed just yields no entries and is told apart by
 * listed().
 */
#include "space/git/folders.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "core/path.h"
#include "core/text.h"
#include "core/utf8.h"
#include "plat/captured.h"
#include "plat/search_path.h"
#include "space/git/run.h"

namespace git {

namespace fs = std::filesystem;

namespace {

// Looks at the link itself and not at its target, so a link that leads nowhere still counts as
// taken. A path that cannot be examined counts as not there.
bool exists_at(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    return !error && fs::exists(status);
}

// git init makes a few files; a minute is far past it on any disk.
constexpr std::chrono::minutes kInitLimit{1};

}  // namespace

NewProjectForm free_project_folder(std::string_view parent) {
    NewProjectForm form;
    if (parent.empty()) return form;
    const fs::path base = core::path_from_utf8(parent);
    std::string name(kProjectBaseName);
    // The first try has no number: with "my-app" and "my-app-2" taken, the third try gives
    // "my-app-3".
    for (int number = 1; number <= kProjectNameTries; ++number) {
        std::string candidate(kProjectBaseName);
        if (number > 1) candidate += "-" + std::to_string(number);
        if (!exists_at(base / core::path_from_utf8(candidate))) {
            name = candidate;
            break;
        }
    }
    form.folder = core::path_to_utf8(base / core::path_from_utf8(name));
    return form;
}

std::expected<void, std::string> make_project_folder(std::string_view folder, bool track_changes) {
    const fs::path path = core::path_from_utf8(folder);
    std::error_code error;
    // A folder that is there already is no error here, so the call can be repeated on the same
    // path.
    fs::create_directories(path, error);
    if (error) return std::unexpected("Couldn't make " + std::string(folder) + ": " + error.message());
    if (!track_changes || exists_at(path / ".git")) return {};

    auto program = plat::find_program_on_path("git");
    if (!program) return std::unexpected(std::string("git didn't start: git isn't on PATH"));
    plat::CapturePlan plan;
    plan.program = *program;
    plan.args = {"-C", std::string(folder), "init", "-q"};
    plan.env = git_environment();
    auto run = plat::run_captured(plan, kInitLimit);
    // The order matters: a run that never started has no result to read, and one that timed out is
    // reported as such before its exit code is considered.
    if (!run) return std::unexpected("git didn't start: " + run.error().message);
    if (run->timed_out) return std::unexpected(std::string("git init failed: it didn't end within a minute"));
    if (run->exit_code != 0) return std::unexpected("git init failed: " + std::string(core::trim(core::valid_utf8(run->error))));
    return {};
}

FolderEntries::FolderEntries(std::string_view folder) : entries_(plat::list_folder(folder)) {
    // Noted apart from entries_, because next() drops the entries at the end and listed() must
    // still answer correctly after that.
    listed_ = entries_.has_value();
}

std::optional<plat::FolderEntry> FolderEntries::next() {
    while (entries_ && at_ < entries_->size()) {
        plat::FolderEntry& entry = (*entries_)[at_++];
        if (entry.name == ".git" || !entry.name_valid) continue;
        // The entry is moved out of the listing; at_ has already passed it, so it is not read
        // again.
        return std::move(entry);
    }
    entries_.reset();  // the listing is released at its end
    return std::nullopt;
}

}  // namespace git
