#pragma once
// The dependency jobs a user starts: update one package, roll its last
// update back, install a folder's dependencies. Each checks that no other
// dependency job runs, prepares what it needs (an update saves the files it
// may change first) and starts one command through the runner; a failure
// ends in one notice.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/toast.h"
#include "space/deps/run.h"

namespace deps {

// One declared dependency as the project's manifests name it.
struct Declared {
    std::string eco;
    std::string name;
    std::string version;   // the requirement as written
    std::string manifest;  // relative to the project, "/" separated
    bool dev = false;
    bool other = false;    // no App Manager item uses it
};

struct JobHost {
    RunHost run;  // its project is the open project's folder
    std::function<void(core::Toast)> notice;
    std::function<void()> rescan;
    std::function<std::uint64_t()> now_ms;  // milliseconds since the epoch
};

void update_dependency(UpdatesState& state, const std::vector<Declared>& declared, std::string_view eco,
                       std::string_view name, std::string_view version, const JobHost& host);
void rollback_dependency(UpdatesState& state, std::string_view eco, std::string_view name, const JobHost& host);
// `folder` relative to the project, empty for its root.
// An install command text runs only when it is one of the package
// managers' own install commands; anything else (a scan's cache may have
// been changed) runs nothing.
std::optional<ToolCommand> known_install_command(std::string_view text);

void install_dependencies(UpdatesState& state, std::string_view folder, const ToolCommand& install, const JobHost& host);

}  // namespace deps
