#include "space/git/folders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "repo_fixture.h"

TEST(ProjectFolders, a_free_name_skips_the_names_taken) {
    GitSandbox box;
    std::filesystem::create_directories(box.path("parent/my-app"));
    std::filesystem::create_directories(box.path("parent/my-app-2"));
    EXPECT_EQ(git::free_project_folder(box.path("parent")).folder, box.path("parent/my-app-3"));
    EXPECT_EQ(git::free_project_folder(box.path("other")).folder, box.path("other/my-app"));
    const git::NewProjectForm empty = git::free_project_folder("");
    EXPECT_EQ(empty.folder, "");
    EXPECT_TRUE(empty.track_with_git);
    EXPECT_FALSE(empty.choose_asked || empty.set_up_asked);
}

TEST(ProjectFolders, all_names_taken_gives_the_first) {
    GitSandbox box;
    std::filesystem::create_directories(box.path("parent/my-app"));
    for (int n = 2; n <= 99; ++n) std::filesystem::create_directories(box.path("parent/my-app-" + std::to_string(n)));
    EXPECT_EQ(git::free_project_folder(box.path("parent")).folder, box.path("parent/my-app"));
}

TEST(ProjectFolders, making_a_folder_starts_a_repository_only_where_there_is_none) {
    GitSandbox box;
    ASSERT_TRUE(git::make_project_folder(box.path("a/b/new"), true));
    EXPECT_TRUE(box.exists("a/b/new/.git/HEAD"));
    ASSERT_TRUE(git::make_project_folder(box.path("plain"), false));
    EXPECT_TRUE(box.exists("plain"));
    EXPECT_FALSE(box.exists("plain/.git"));
    // An existing ".git" (here a file) means git is not run: it would fail on it.
    box.write("kept/.git", "gitdir: elsewhere\n");
    EXPECT_TRUE(git::make_project_folder(box.path("kept"), true));
    EXPECT_EQ(box.read("kept/.git"), "gitdir: elsewhere\n");
    box.write("file", "x");
    auto refused = git::make_project_folder(box.path("file/inside"), true);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with("Couldn't make " + box.path("file/inside") + ": ")) << refused.error();
}

TEST(ProjectFolders, a_failing_git_init_says_what_git_said) {
    GitSandbox box;
    box.write("bin/git", "#!/bin/sh\necho '  cannot init here  ' >&2\nexit 3\n");
    std::filesystem::permissions(box.path("bin/git"), std::filesystem::perms::owner_all);
    auto made = git::make_project_folder(box.path("p"), true);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), "git init failed: cannot init here");
}

TEST(ProjectFolders, a_folder_holding_only_git_lists_as_empty) {
    GitSandbox box;
    std::filesystem::create_directories(box.path("only/.git"));
    git::FolderEntries only(box.path("only"));
    EXPECT_TRUE(only.listed());
    EXPECT_FALSE(git::entries_except_git(only));
    EXPECT_FALSE(git::entries_except_git(only)) << "the end stays the end";
    box.write("more/.git/HEAD", "x");
    box.write("more/a.txt", "x");
    git::FolderEntries more(box.path("more"));
    auto first = git::entries_except_git(more);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "a.txt");
    EXPECT_FALSE(git::entries_except_git(more));
}
