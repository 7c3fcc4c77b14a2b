// read_change_history on real repositories.
#include "space/git/history.h"

#include <gtest/gtest.h>

#include <ctime>

#include "tests/space/git/linux/repo_fixture.h"

namespace {

git::ChangeHistory history_of(const std::string& folder, std::int64_t now) {
    git::HistoryRead read = git::read_change_history(folder, git::read_git_status(folder), 0, now);
    EXPECT_TRUE(std::holds_alternative<git::ChangeHistory>(read));
    return std::holds_alternative<git::ChangeHistory>(read) ? std::get<git::ChangeHistory>(read) : git::ChangeHistory{};
}

TEST(ChangeHistoryRead, a_file_changed_now_and_committed_today_counts_once_as_uncommitted) {
    GitSandbox box;
    box.make_project();
    box.sh("project", "echo b > b.txt && git add b.txt && git commit -qm b && echo again >> a.txt");
    const std::int64_t now = std::time(nullptr);
    git::ChangeHistory history = history_of(box.project(), now);
    ASSERT_FALSE(history.days.empty());
    EXPECT_EQ(history.days[0].day, git::local_day(now, 0));
    std::vector<std::pair<std::string, bool>> files;
    for (const git::HistoryFile& file : history.days[0].files) files.emplace_back(file.path, file.uncommitted);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::pair<std::string, bool>>{{"a.txt", true}, {"b.txt", false}}));
}

TEST(ChangeHistoryRead, without_commits_only_the_uncommitted_files_count) {
    GitSandbox box;
    box.sh("project", "git init -q && echo x > new.txt && touch -d @1700000000 new.txt");
    git::ChangeHistory history = history_of(box.project(), 1800000000);
    ASSERT_EQ(history.days.size(), 1u);
    EXPECT_EQ(history.days[0].day, git::local_day(1700000000, 0));
    EXPECT_EQ(history.days[0].files,
              (std::vector<git::HistoryFile>{{"new.txt", 1700000000, true, git::HistoryKind::Added}}));
}

TEST(ChangeHistoryRead, runs_none_of_the_repositorys_programs) {
    GitSandbox box;
    box.make_hostile_project();
    history_of(box.project(), std::time(nullptr));
    EXPECT_EQ(box.markers(), "");
}

}  // namespace
