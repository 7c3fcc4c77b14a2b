#include "space/git/watch.h"

#include <gtest/gtest.h>

namespace {

git::GitStatus status_on(std::string branch) {
    git::GitStatus status;
    status.top = "/work/shop";
    status.branch = std::move(branch);
    status.upstream = "origin/main";
    status.head = "abc";
    status.entries = {{"a.txt", std::nullopt, 'M'}};
    return status;
}

}  // namespace

TEST(GitWatch, a_status_counts_as_changed_by_each_of_its_parts) {
    const git::GitStatus base = status_on("main");
    struct Case {
        const char* name;
        git::StatusRead now;
        bool changed;
    };
    git::GitStatus same_folder_written_otherwise = base;
    same_folder_written_otherwise.top = "/work//shop";
    git::GitStatus other_folder = base, other_branch = status_on("dev"), no_upstream = base, ahead = base,
                   file_state = base, more_files = base, committed = base;
    other_folder.top = "/work/shop2";
    no_upstream.upstream.reset();
    ahead.ahead = 1;
    file_state.entries[0].staged = 'M';
    more_files.entries.push_back({"b.txt", std::nullopt, '?'});
    committed.head = "def";
    const Case cases[] = {
        {"the same status", base, false},
        {"the same folder written otherwise", same_folder_written_otherwise, false},
        {"another folder", other_folder, true},
        {"another branch", other_branch, true},
        {"no upstream any more", no_upstream, true},
        {"a commit ahead", ahead, true},
        {"a file staged", file_state, true},
        {"one more file", more_files, true},
        {"a new commit", committed, true},
        {"another kind of read", git::NotRepository{}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(git::status_changed(git::StatusRead(base), c.now), c.changed) << c.name;
    EXPECT_TRUE(git::status_changed(std::nullopt, base)) << "the first read is always sent";
    EXPECT_FALSE(git::status_changed(git::StatusRead(git::StatusFailed{"x"}), git::StatusFailed{"x"}));
    EXPECT_TRUE(git::status_changed(git::StatusRead(git::StatusFailed{"x"}), git::StatusFailed{"y"}));
}
