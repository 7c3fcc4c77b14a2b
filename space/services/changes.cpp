/*
 * Decides from a task's own fields and Git's last answer whether its changes are still worth
 * showing. A task with a branch never consults Git; one without is matched against the changed
 * paths after its own are normalised.
 */
#include "space/services/changes.h"

#include <algorithm>

namespace services {

std::string normalise_task_path(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    std::string_view view = out;
    // Prefixes can be stacked: "/./src/a.cpp" loses "/", then "./", and ends as "src/a.cpp".
    while (true) {
        if (view.starts_with("./")) view.remove_prefix(2);
        else if (view.starts_with("/")) view.remove_prefix(1);
        else break;
    }
    return std::string(view);
}

bool has_changes_to_show(const GitChanges& git, const TaskChanges& task) {
    if (!task.approved) return false;
    const bool has_files = task.files && !task.files->empty();
    if (!task.branch.empty()) return has_files && !task.merged;
    if (!task.left_in_folder || !has_files) return false;
    if (git.state == GitChanges::State::NotRepository) return false;
    if (git.state == GitChanges::State::Unknown) return true;
    if (!git.changed) return false;
    for (const std::string& file : *task.files) {
        const std::string wanted = normalise_task_path(file);
        if (wanted.empty()) continue;
        for (const std::string& changed : *git.changed) {
            if (changed == wanted) return true;
            // The tail must begin at a whole name: "a.cpp" matches "src/a.cpp" but not "data.cpp".
            if (changed.size() > wanted.size() && changed.ends_with(wanted) &&
                changed[changed.size() - wanted.size() - 1] == '/')
                return true;
        }
    }
    return false;
}

}  // namespace services
