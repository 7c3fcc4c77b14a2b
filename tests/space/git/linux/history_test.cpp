// read_change_history on real repositories.
#include "space/git/history.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "core/path.h"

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

TEST(ChangeHistoryRead, a_committed_file_shows_its_commit_s_subject) {
    GitSandbox box;
    box.make_project();
    box.sh("project", "mkdir src && echo r > src/tax.js && git add -A && git commit -qm 'Add the tax rate'");
    git::ChangeHistory history = history_of(box.project(), std::time(nullptr));
    ASSERT_FALSE(history.days.empty());
    ASSERT_FALSE(history.days[0].files.empty());
    EXPECT_EQ(history.days[0].files[0].path, "src/tax.js");
    EXPECT_EQ(history.days[0].files[0].subject, "Add the tax rate");
    EXPECT_FALSE(history.days[0].files[0].uncommitted);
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

// Paths come as git gives them: unquoted, untrimmed, bytes unchanged, so a
// file committed and changed again today is one file of that day.
TEST(ChangeHistoryRead, hostile_names_are_listed_once_as_they_are) {
    GitSandbox box;
    box.make_project();
    const std::vector<std::string> names = {"new\nline", "dq\"uote", "\001ctrl", " lead", "trail ",
                                            "tab\there", "bad\377\376name.txt", "\xc3\xbc.txt"};
    for (const std::string& name : names)
        std::ofstream(core::path_from_bytes(box.project() + "/" + name), std::ios::binary) << "one\n";
    box.sh("project", "git add -A && git commit -qm names");
    // Changed again: each is uncommitted today and committed today.
    for (const std::string& name : names)
        std::ofstream(core::path_from_bytes(box.project() + "/" + name), std::ios::binary) << "two\n";
    const std::int64_t now = std::time(nullptr);
    git::ChangeHistory history = history_of(box.project(), now);
    ASSERT_FALSE(history.days.empty());
    std::vector<std::pair<std::string, bool>> today;
    for (const git::HistoryFile& file : history.days[0].files) today.emplace_back(file.path, file.uncommitted);
    std::sort(today.begin(), today.end());
    std::vector<std::pair<std::string, bool>> expected = {{"a.txt", false}};
    for (const std::string& name : names) expected.emplace_back(name, true);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(today, expected);
}

// An uncommitted file whose name is not UTF-8 is dated by its own time.
TEST(ChangeHistoryRead, a_name_that_is_not_utf8_still_names_its_file) {
    GitSandbox box;
    box.sh("project", "git init -q && printf x > \"$(printf 'bad\\377name')\" && touch -d @1700000000 bad*");
    git::ChangeHistory history = history_of(box.project(), 1800000000);
    ASSERT_EQ(history.days.size(), 1u);
    EXPECT_EQ(history.days[0].files,
              (std::vector<git::HistoryFile>{{"bad\377name", 1700000000, true, git::HistoryKind::Added}}));
}

TEST(ChangeHistoryRead, runs_none_of_the_repositorys_programs) {
    GitSandbox box;
    box.make_hostile_project();
    history_of(box.project(), std::time(nullptr));
    EXPECT_EQ(box.markers(), "");
}

}  // namespace
