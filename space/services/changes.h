#pragma once
// Which approved tasks still have changes to show in the project page's Git
// column: a branch not yet taken into the project, or files a task left in
// the folder that Git still shows as changed.

#include <string>
#include <string_view>
#include <vector>

namespace services {

// What the test reads of a task.
struct TaskChanges {
    bool approved = false;
    std::string_view branch;  // empty: no branch
    const std::vector<std::string>* files = nullptr;  // the task's changed files
    bool left_in_folder = false;  // the changes were left in the project folder
    bool merged = false;          // the branch's changes were taken into the project
};

// What Git last said of the project folder.
struct GitChanges {
    enum class State { Unknown, NotRepository, Known };
    State state = State::Unknown;
    const std::vector<std::string>* changed = nullptr;  // the changed paths when known
};

// A task's changed path in the form Git's changed paths take: "/" between
// names, without a leading "./" or "/".
std::string normalise_task_path(std::string_view path);

bool has_changes_to_show(const GitChanges& git, const TaskChanges& task);

}  // namespace services
