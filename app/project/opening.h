#pragma once
// Opening a project without waiting on its files: the workspace record, the
// crew, the backlog, the process list, the role files and the approvals are
// read on a thread of their own, and the UI thread applies what they held
// when the read comes back. Meanwhile the window stays as it was and says
// that the project is opening; a later open (or a close) makes the earlier
// read's result stale, and a stale result is dropped. Starting an open and
// applying its read are the host's (app/projectopen.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"
#include "space/agents/notice.h"
#include "space/agents/projectroles.h"
#include "space/checks/bench.h"
#include "space/services/work.h"
#include "space/tasks/mapfile.h"
#include "space/tasks/work.h"

namespace app {

// What a project's own files held, read off the UI thread.
struct ProjectFiles {
    tasks::OpenedWork work;  // the crew and the backlog, with their notices
    services::ServicesWork services;
    agents::ProjectRoles roles;  // its role files and the user's approvals of them
    tasks::MapLoad map;          // .tessaloo/map.json
    checks::BenchState bench{};  // .tessaloo/checks.json, requests.json and flows.json
};
// Reads them (writing what the open step writes: a first agents.json, the
// tasks renumbered, a damaged file's text kept aside). Reads of one folder
// run one at a time.
ProjectFiles read_project_files(const std::string& folder, const std::string& settings_dir);

// An open under way.
struct OpeningProject {
    std::string folder;
    std::string name;  // what the window says is opening
    std::uint64_t generation = 0;
    bool shell_when_none = false;  // opened from the start page: a project without terminals gets one
    std::uint64_t first_late_pane = 0;  // panes of this id and later were started meanwhile, and stay
    // Notices of an earlier read of the same folder whose result was stale:
    // what it did to the files (moved a damaged one aside) is still news.
    std::vector<agents::JobNotice> carried{};
};

// The read's result, handed back as an App event.
struct ProjectRead {
    std::uint64_t generation = 0;
    std::string folder;
    core::Workspace record;
    std::optional<std::string> message;  // about the workspace file
    bool keep_file = false;  // the workspace file is not written over
    bool rewrite = false;    // the record is saved a second later
    ProjectFiles files;
};

// The read of one open (the workspace record, `layout` standing in for the
// folder's own when an opened layout file gives it, and the project's
// files), on the thread that calls it; `generation` is the open's.
ProjectRead read_for_open(std::uint64_t generation, const std::string& folder, std::optional<core::Workspace> layout,
                          const std::string& settings_dir);

}  // namespace app
