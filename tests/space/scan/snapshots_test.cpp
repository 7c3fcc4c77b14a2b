/*
 * Checks which files a snapshot holds and what diff_snapshots says about two of them. The first
 * tests need no repository: they compare hand-written snapshots or walk a plain folder. The later
 * ones build a throwaway git repository and skip themselves where git is missing. Several also ask
 * git_file_list or language_stats about the same folder, to show where a snapshot agrees with them
 * and where it leaves more out.
 */
#include "space/scan/snapshots.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "plat/search_path.h"
#include "space/git/run.h"
#include "space/scan/files.h"
#include "space/scan/languages.h"
#include "tests/core/project_fixture.h"
#include "tests/plat/env_fixture.h"

namespace {

namespace fs = std::filesystem;

// Keeps the snapshot's own order, so the exact lists in the tests also check that it iterates by
// path.
std::vector<std::string> paths_of(const scan::FileSnapshot& snapshot) {
    std::vector<std::string> paths;
    for (const auto& [path, stamp] : snapshot) paths.push_back(path);
    return paths;
}

// A repository of the test's own, with git's settings outside it shut out.
class Repository {
public:
    // Inherited variables such as GIT_DIR, which git sets for its hooks, would point the commands
    // at another repository. The global settings are replaced by a file in the test's folder,
    // which also gives "git commit" the name and email it needs. The ignore file then keeps these
    // helper files out of git's lists.
    Repository() {
        for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_CEILING_DIRECTORIES"})
            env_.set(name, std::nullopt);
        env_.set("GIT_CONFIG_NOSYSTEM", "1");
        env_.set("GIT_CONFIG_GLOBAL", top_.file("gitconfig"));
        top_.write("gitconfig", "[user]\n\tname = Test\n\temail = test@example.invalid\n");
        top_.write(".gitignore", "gitconfig\nmarkers/\nhostile/\n");
    }
    static bool available() { return plat::find_program_on_path("git").has_value(); }
    void init() { git({"init", "-q"}); }
    // ASSERT_TRUE needs a void function and returns from this one only. After a failed command the
    // test is marked as failed but still goes on.
    void git(const std::vector<std::string>& args) const {
        auto run = git::run_git(git::GitKind::Change, top_.dir(), args);
        ASSERT_TRUE(run) << run.error();
    }
    const ProjectFolder& top() const { return top_; }

private:
    ProjectFolder top_;
    ScopedEnv env_;
};

TEST(FileSnapshots, changes_between_two_snapshots_in_path_order) {
    // time.txt differs only in its second number and size.txt only in its first, so either one
    // alone makes a file modified. b.txt and kept.txt are equal on both sides and must not show
    // up.
    const scan::FileSnapshot earlier = {
        {"b.txt", {10, 1}}, {"kept.txt", {3, 7}}, {"gone.txt", {1, 1}}, {"time.txt", {5, 5}}, {"size.txt", {5, 5}}};
    const scan::FileSnapshot later = {
        {"a.txt", {1, 1}}, {"b.txt", {10, 1}}, {"kept.txt", {3, 7}}, {"time.txt", {5, 6}}, {"size.txt", {6, 5}}};
    EXPECT_EQ(scan::diff_snapshots(earlier, later),
              (std::vector<std::string>{"A\ta.txt", "D\tgone.txt", "M\tsize.txt", "M\ttime.txt"}));
    EXPECT_TRUE(scan::diff_snapshots(later, later).empty());
    // A stamp of zeros still counts as a file that is there, so it is added or deleted like any
    // other.
    EXPECT_EQ(scan::diff_snapshots({}, {{"x", {0, 0}}}), (std::vector<std::string>{"A\tx"}));
    EXPECT_EQ(scan::diff_snapshots({{"x", {0, 0}}}, {}), (std::vector<std::string>{"D\tx"}));
}

TEST(FileSnapshots, numbered_files_live_in_the_in_place_folder) {
    // Compared as paths and not as strings, so the kind of separator does not matter.
    const fs::path expected = fs::path("project") / ".tessaloo" / "in-place" / "3";
    EXPECT_EQ(fs::path(scan::in_place_snapshot_path("project", 3)), expected);
}

TEST(FileSnapshots, without_git_the_walk_enters_husky_but_not_tool_folders) {
    ProjectFolder project;
    for (const char* file : {"a.txt", ".husky/pre-commit", "node_modules/x/i.js", "VENV/lib.py", ".tessaloo/in-place/1"})
        project.write(file, "x");
    // Inside a repository the files would come from git's list, and the walk this test is about
    // would not be used.
    if (scan::git_file_list(project.dir())) GTEST_SKIP() << "the temporary folder lies in a repository";
    const scan::FileSnapshot snapshot = scan::snapshot_files(project.dir());
    // VENV in capitals shows that the names of tool folders match in any case. The list also
    // leaves out .tessaloo, where the numbered snapshots are kept.
    EXPECT_EQ(paths_of(snapshot), (std::vector<std::string>{".husky/pre-commit", "a.txt"}));
    EXPECT_EQ(snapshot.at("a.txt").size, 1u);
    // The file was written just now, so its time must lie past 1.6 billion seconds after 1970, a
    // moment in September 2020. A value kept in seconds or milliseconds would fall far short of
    // this bound.
    EXPECT_GT(snapshot.at("a.txt").modified_ns, static_cast<unsigned __int128>(1'600'000'000) * 1'000'000'000u);
}

TEST(FileSnapshots, links_are_left_out) {
    ProjectFolder project;
    project.write("real.txt", "x");
    std::error_code ec;
    fs::create_symlink(project.file("real.txt"), project.file("link.txt"), ec);
    // Some systems refuse links to ordinary users, as Windows can, and then there is nothing to
    // test.
    if (ec) GTEST_SKIP() << "this system made no link: " << ec.message();
    if (scan::git_file_list(project.dir())) GTEST_SKIP() << "the temporary folder lies in a repository";
    EXPECT_EQ(paths_of(scan::snapshot_files(project.dir())), (std::vector<std::string>{"real.txt"}));
}

TEST(FileSnapshots, inside_a_repository_paths_are_relative_to_the_folder_asked_about) {
    if (!Repository::available()) GTEST_SKIP() << "git is not installed here";
    Repository repo;
    const ProjectFolder& top = repo.top();
    // Each file stands for one case: tracked.ts is staged, new.txt is untracked, debug.log is
    // ignored by the app's own .gitignore, and one/other.txt is in the repository but outside the
    // folder asked about.
    top.write("one/two/app/src/tracked.ts", "x");
    top.write("one/two/app/new.txt", "x");
    top.write("one/two/app/.tessaloo/in-place/1", "x");
    top.write("one/two/app/debug.log", "x");
    top.write("one/two/app/.gitignore", "*.log\n");
    top.write("one/other.txt", "x");
    repo.init();
    repo.git({"add", "one/two/app/src/tracked.ts"});
    const std::string app = top.file("one/two/app");
    EXPECT_EQ(paths_of(scan::snapshot_files(app)),
              (std::vector<std::string>{".gitignore", "new.txt", "src/tracked.ts"}));
    // The language statistics keep the file below .tessaloo that the snapshot drops. A snapshot
    // that listed such files would report its own storage as a change.
    EXPECT_EQ(scan::language_stats(app).files,
              (std::vector<std::string>{".gitignore", ".tessaloo/in-place/1", "new.txt", "src/tracked.ts"}));
}

TEST(FileSnapshots, a_staged_file_deleted_from_disk_is_left_out) {
    if (!Repository::available()) GTEST_SKIP() << "git is not installed here";
    Repository repo;
    repo.top().write("p/kept.txt", "x");
    repo.top().write("p/deleted.txt", "x");
    repo.init();
    repo.git({"add", "p"});
    // Removing the file without telling git leaves it in the index, so git's list alone can't
    // prove that a file exists.
    fs::remove(repo.top().file("p/deleted.txt"));
    const std::string project = repo.top().file("p");
    const auto listed = scan::git_file_list(project);
    ASSERT_TRUE(listed);
    EXPECT_NE(std::find(listed->begin(), listed->end(), "deleted.txt"), listed->end()) << "git still lists it";
    EXPECT_EQ(paths_of(scan::snapshot_files(project)), (std::vector<std::string>{"kept.txt"}));
    EXPECT_EQ(scan::language_stats(project).file_count, 1u);
}

TEST(FileSnapshots, a_touched_file_is_modified_and_a_renamed_one_deleted_and_added) {
    if (!Repository::available()) GTEST_SKIP() << "git is not installed here";
    Repository repo;
    const ProjectFolder& top = repo.top();
    top.write("p/touched.txt", "same");
    top.write("p/old.txt", "moving");
    top.write("p/still.txt", "still");
    repo.init();
    repo.git({"add", "p"});
    repo.git({"commit", "-qm", "start"});
    const std::string project = top.file("p");
    const scan::FileSnapshot before = scan::snapshot_files(project);

    const fs::path touched = top.file("p/touched.txt");
    // Five seconds is more than the coarsest common file time step, so the change can't be rounded
    // away. The content stays the same, which leaves the time as the only reason for the "M".
    fs::last_write_time(touched, fs::last_write_time(touched) + std::chrono::seconds(5));
    // Snapshots are compared by path alone, so a rename comes out as one deletion and one
    // addition.
    repo.git({"mv", "p/old.txt", "p/new.txt"});
    top.write("p/.tessaloo/in-place/1", "a snapshot file written meanwhile");

    EXPECT_EQ(top.read("p/touched.txt"), "same");
    EXPECT_EQ(scan::diff_snapshots(before, scan::snapshot_files(project)),
              (std::vector<std::string>{"A\tnew.txt", "D\told.txt", "M\ttouched.txt"}));
}

TEST(FileSnapshots, a_repository_monitor_program_never_runs) {
    if (!Repository::available()) GTEST_SKIP() << "git is not installed here";
    if (!fs::exists("/bin/sh")) GTEST_SKIP() << "no /bin/sh to run the planted monitor";
    Repository repo;
    const ProjectFolder& top = repo.top();
    top.write("p/a.ts", "x");
    // The planted script creates this file, so its existence tells that the script ran. Its folder
    // has to be made first, as touch creates no folders.
    const std::string marker = top.file("markers/monitor-ran");
    fs::create_directories(top.file("markers"));
    top.write("hostile/monitor", "#!/bin/sh\ntouch '" + marker + "'\nexit 1\n");
    fs::permissions(top.file("hostile/monitor"), fs::perms::owner_all);
    repo.init();
    repo.git({"add", "p"});
    repo.git({"config", "core.fsmonitor", top.file("hostile/monitor")});

    // Plain git starts it, so the planted program is one git would run.
    auto plain = git::run_captured("git", {"ls-files", "--cached", "--others", "--exclude-standard"}, {}, top.dir());
    ASSERT_TRUE(plain);
    ASSERT_TRUE(fs::exists(marker)) << "plain git did not start the planted monitor";
    // The plain run above left the marker behind. Without this removal the last check would fail
    // whatever the scan did.
    fs::remove(marker);

    const std::string project = top.file("p");
    EXPECT_EQ(scan::git_file_list(project), (std::vector<std::string>{"a.ts"}));
    EXPECT_EQ(paths_of(scan::snapshot_files(project)), (std::vector<std::string>{"a.ts"}));
    EXPECT_EQ(scan::language_stats(project).file_count, 1u);
    EXPECT_FALSE(fs::exists(marker)) << "the repository's monitor ran";
}

}  // namespace
