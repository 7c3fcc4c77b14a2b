// Which approved tasks the Git column still lists.
#include "space/services/changes.h"

#include <gtest/gtest.h>

namespace services {
namespace {

using State = GitChanges::State;

TEST(Changes, has_changes_to_show) {
    // The cases hold pointers to these lists, so the lists must be declared first and outlive the
    // table.
    const std::vector<std::string> none;
    const std::vector<std::string> app_file{"src/app.ts"};
    const std::vector<std::string> dotted{"./src/app.ts"};
    const std::vector<std::string> git_same{"src/app.ts"};
    const std::vector<std::string> git_nested{"web/src/app.ts"};
    // xsrc/app.ts ends with the text src/app.ts, but inside a folder name. A match at the end of a
    // path must start after a slash, as web/src/app.ts does.
    const std::vector<std::string> git_other{"src/other.ts", "xsrc/app.ts"};

    struct Case {
        const char* what;
        TaskChanges task;
        GitChanges git;
        bool shown;
    };
    // In a task the values stand for approved, the branch, its files, work done in the folder, and
    // branch taken in. A branch is listed while it has files and is not taken in, even without a
    // repository. Work in the folder depends on git: it is listed while the state is Unknown,
    // hidden when there is no repository, and otherwise listed only if git still reports one of
    // its files. The list of changed files is null unless the state is Known.
    const Case cases[] = {
        {"not approved", {false, "tk-1", &app_file, false, false}, {State::Known, &git_same}, false},
        {"branch with files", {true, "tk-1", &app_file, false, false}, {State::NotRepository, nullptr}, true},
        {"branch taken in", {true, "tk-1", &app_file, false, true}, {State::Known, &git_same}, false},
        {"branch without files", {true, "tk-1", &none, false, false}, {State::Known, &git_same}, false},
        {"folder, git unknown", {true, "", &app_file, true, false}, {State::Unknown, nullptr}, true},
        {"folder, not a repository", {true, "", &app_file, true, false}, {State::NotRepository, nullptr}, false},
        {"folder, still changed", {true, "", &app_file, true, false}, {State::Known, &git_same}, true},
        {"folder, task path normalised", {true, "", &dotted, true, false}, {State::Known, &git_same}, true},
        {"folder, git path ends with it", {true, "", &app_file, true, false}, {State::Known, &git_nested}, true},
        {"folder, committed since", {true, "", &app_file, true, false}, {State::Known, &none}, false},
        {"folder, only a longer name matches", {true, "", &app_file, true, false}, {State::Known, &git_other}, false},
        {"folder, no files", {true, "", &none, true, false}, {State::Unknown, nullptr}, false},
        {"neither branch nor folder", {true, "", &app_file, false, false}, {State::Unknown, nullptr}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(has_changes_to_show(c.git, c.task), c.shown) << c.what;
}

TEST(Changes, normalise_task_path) {
    // The prefix goes and backslashes turn into slashes, so that a task's path can be compared
    // with git's, which uses forward slashes and no leading ./ or /.
    EXPECT_EQ(normalise_task_path("./src\\a.ts"), "src/a.ts");
    EXPECT_EQ(normalise_task_path("/src/a.ts"), "src/a.ts");
    EXPECT_EQ(normalise_task_path("src/a.ts"), "src/a.ts");
}

}  // namespace
}  // namespace services
