// Which work trees may be read for a project, judged on real paths alone.
#include "space/git/toplevel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

TEST(WorkTree, fits_the_project_its_inside_or_the_repository_holding_it) {
    using std::filesystem::path;
    struct Case {
        std::string name;
        path top, folder;
        std::optional<path> holder;
        bool fits;
    };
    const std::vector<Case> cases = {
        {"the project itself", "/home/u/app", "/home/u/app", std::nullopt, true},
        {"a folder inside the project", "/home/u/app/site", "/home/u/app", std::nullopt, true},
        {"the whole file system", "/", "/home/u/app", std::nullopt, false},
        {"the folder above", "/home/u", "/home/u/app", std::nullopt, false},
        {"a folder beside it", "/home/u/app2", "/home/u/app", std::nullopt, false},
        {"a folder elsewhere", "/srv/other", "/home/u/app", std::nullopt, false},
        {"the repository holding the project", "/home/u/mono", "/home/u/mono/apps/web", path("/home/u/mono"), true},
        {"above the repository holding it", "/home/u", "/home/u/mono/apps/web", path("/home/u/mono"), false},
        {"the whole file system above a repository", "/", "/home/u/mono/apps/web", path("/home/u/mono"), false},
        {"a folder of the holding repository beside the project", "/home/u/mono/apps", "/home/u/mono/apps/web",
         path("/home/u/mono"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(git::work_tree_fits(c.top, c.folder, c.holder), c.fits) << c.name;
}
