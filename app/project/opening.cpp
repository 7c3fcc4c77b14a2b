#include "app/project/opening.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "app/projectopen.h"
#include "app/app.h"
#include "app/hosts/views.h"
#include "app/project/project.h"
#include "app/events.h"
#include "core/path.h"
#include "space/agents/handback.h"
#include "space/services/detect.h"
#include "space/vaults/vault.h"
#include "space/views/recent.h"
#include "space/views/start.h"
#include "space/git/startpage.h"

namespace app {

namespace {

// The folders being read now. A read that is no longer wanted may still be
// moving a damaged file aside; a new read of that folder waits for it, so
// that the two never handle one file at once.
class FolderReads {
public:
    void enter(const std::string& folder) {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return !busy_.contains(folder); });
        busy_.insert(folder);
    }
    void leave(const std::string& folder) {
        {
            std::lock_guard lock(mutex_);
            busy_.erase(folder);
        }
        idle_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    std::set<std::string> busy_;
};

FolderReads& folder_reads() {
    static FolderReads reads;
    return reads;
}

std::string folder_key(const std::string& folder) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(core::path_from_utf8(folder), error);
    if (error) full = core::path_from_utf8(folder);
    full = full.lexically_normal();
    if (full.has_relative_path() && !full.has_filename()) full = full.parent_path();
    return core::path_to_utf8(full);
}

}  // namespace

ProjectRead read_for_open(std::uint64_t generation, const std::string& folder, std::optional<core::Workspace> layout,
                          const std::string& settings_dir) {
    ProjectRead read;
    read.generation = generation;
    read.folder = folder;
    core::WorkspaceLoad load = core::load_workspace(folder);
    if (layout) {
        // The layout replaces the project's workspace, which is written
        // again a second later in its place, unless the file there could
        // not be read: that one is never written over.
        read.record = std::move(*layout);
        read.rewrite = true;
    } else {
        read.record = std::move(load.workspace);
        // Checked after the load: a damaged file moved aside is missing now too.
        std::error_code error;
        const bool file_missing = !std::filesystem::exists(core::path_from_utf8(core::workspace_path(folder)), error);
        read.rewrite = load.legacy_form || load.rewrite || file_missing;
    }
    read.message = std::move(load.message);
    read.keep_file = load.save_blocked;
    read.files = read_project_files(folder, settings_dir);
    return read;
}


ProjectFiles read_project_files(const std::string& folder, const std::string& settings_dir) {
    const std::string key = folder_key(folder);
    folder_reads().enter(key);
    ProjectFiles files;
    files.work = tasks::open_crew_and_tasks(folder);
    files.services = services::open_services(folder, services::detect_services);
    // Each file once, though both the services and the dependencies read it.
    std::vector<std::string> unread = services::unread_run_files(folder);
    for (std::string& manifest : vaults::unread_manifests(folder)) {
        const std::string named = manifest.substr(0, manifest.find(" was not read"));
        if (std::ranges::none_of(unread, [&](const std::string& told) { return told.starts_with(named + " was not read"); }))
            unread.push_back(std::move(manifest));
    }
    for (std::string& text : unread)
        files.work.notices.push_back({agents::NoticeKind::Warning, "A project file was not read", std::move(text)});
    files.roles = agents::ProjectRoles{folder, settings_dir, {}, {}, std::nullopt};
    agents::reload_roles(files.roles);
    files.map = tasks::load_code_map(folder);
    files.bench = checks::load_bench(folder);
    folder_reads().leave(key);
    return files;
}

}  // namespace app
