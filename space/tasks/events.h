#pragma once
// What the task lifecycle's and the task page's background work reports to
// the window: a lifecycle job's result, the project's repository read, the
// files for the task box, the vaults card's walk, the issues and the code
// map build.

#include <string>
#include <optional>
#include <variant>
#include <vector>

#include "space/tasks/board.h"
#include "space/tasks/issues.h"
#include "space/tasks/vaultcard.h"
#include "space/tasks/work.h"

namespace tasks {

// A task lifecycle job's result (a start, approval, pull request, ...).
struct WorkReported {
    WorkReport report;
};
// The project's repository as a job thread read it.
struct ProjectGitRead {
    std::string project;
    ProjectGit git;
};
// Files the user chose to attach to the task box (none: cancelled), or why
// the system could not show its file chooser.
struct FilesPicked {
    std::string project;
    std::vector<std::string> paths;
    std::optional<std::string> problem;
};
// The project's files for the task box's @ mentions.
struct ProjectFilesListed {
    std::string project;
    std::vector<std::string> paths;
};
struct IssuesDone {
    std::string project;
    IssuesState state;
};
struct CodeMapDone {
    std::string project;
    CodeMapScan scan;
};

using Event = std::variant<WorkReported, ProjectGitRead, FilesPicked, ProjectFilesListed, VaultRead, IssuesDone, CodeMapDone>;

}  // namespace tasks
