// The approved changes of the Git card: status letters of changed-file
// lines, the place texts, and the rows folding and unfolding in frames.
#include "space/git/approved.h"

#include <gtest/gtest.h>

#include "tests/space/views/frames.h"

namespace git {
namespace {

using views::kFinishedStatus;

namespace test = views::test;

TEST(Approved, status_letter_and_colour_by_the_first_character) {
    const std::tuple<const char*, const char*, std::uint8_t, const char*> cases[] = {
        {"?\tnew.txt", "U", 15, "new.txt"},
        {"A\tsrc/a.cpp", "A", 15, "src/a.cpp"},
        {"C75\told\tnew", "C", 18, "old\tnew"},
        {"D\tgone.txt", "D", 17, "gone.txt"},
        {"R100\told\tnew", "R", 18, "old\tnew"},
        {"T\tlink", "T", 16, "link"},
        {"UU\tboth.txt", "!", 17, "both.txt"},
        {"M\tchanged.txt", "M", 16, "changed.txt"},
        {"X\tstrange.txt", "M", 16, "strange.txt"},
        {"plain/path.txt", "M", 16, "plain/path.txt"},
        {"\tno-status.txt", "M", 16, "no-status.txt"},
    };
    for (auto [line, letter, colour, path] : cases)
        EXPECT_EQ(file_status(line), (FileStatus{letter, colour, path})) << line;
}

ApprovedEntry entry(std::uint32_t id, std::string_view title, std::string_view branch,
                    const std::vector<std::string>& changes, bool in_folder = false) {
    ApprovedEntry e;
    e.id = id;
    e.title = title;
    e.task.status = kFinishedStatus;
    e.task.ran_in_folder = in_folder;
    e.task.branch = branch;
    e.task.base = "main";
    e.task.changed_files = changes.size();
    e.changes = changes;
    return e;
}

TEST(Approved, place_text_names_the_branch_or_the_folder_unless_narrow) {
    const std::vector<std::string> three = {"M\ta", "M\tb", "M\tc"};
    const std::vector<std::string> one = {"a.txt"};
    EXPECT_EQ(approved_place_text(entry(1, "T", "task/ab-01", three), false), "3 files · task/ab-01");
    EXPECT_EQ(approved_place_text(entry(1, "T", "task/ab-01", three), true), "3 files");
    EXPECT_EQ(approved_place_text(entry(1, "T", "", one, true), false), "1 file · in the folder, no branch");
}

TEST(Approved, a_click_unfolds_a_row_to_its_files_and_a_second_folds_it) {
    test::Frames frames;
    const std::vector<std::string> changes = {"A\tsrc/app/farewell.txt", "D\told.txt"};
    const std::vector<ApprovedEntry> entries = {entry(7, "Add a farewell", "task/ab-07", changes)};
    std::vector<std::uint32_t> unfolded;
    GitAsks asks;
    frames.view = [&] {
        quorl::Style box;
        box.width = quorl::fixed(400);
        box.height = quorl::fixed(400);
        quorl::open_node(frames.ctx, box);
        approved_list(frames.ctx, 400, entries, {}, unfolded, asks);
        quorl::end_container(frames.ctx);
    };
    frames.frames(2);
    ASSERT_TRUE(frames.shows("Add a farewell"));
    EXPECT_TRUE(frames.shows("2 files · task/ab-07"));
    EXPECT_FALSE(frames.shows("farewell.txt"));
    ASSERT_TRUE(frames.click("Add a farewell"));
    frames.frame();
    EXPECT_EQ(unfolded, std::vector<std::uint32_t>{7});
    EXPECT_TRUE(frames.shows("farewell.txt"));
    EXPECT_TRUE(frames.shows("src/app"));
    EXPECT_TRUE(frames.shows("old.txt"));
    EXPECT_TRUE(frames.shows("D"));
    ASSERT_TRUE(frames.click("Add a farewell"));
    frames.frame();
    EXPECT_TRUE(unfolded.empty());
    EXPECT_FALSE(frames.shows("farewell.txt"));
    EXPECT_TRUE(asks.empty());
}

TEST(Approved, the_row_action_becomes_an_ask_for_its_task) {
    test::Frames frames;
    const std::vector<std::string> changes = {"M\ta.txt"};
    const std::vector<ApprovedEntry> entries = {entry(3, "Fix it", "task/ab-03", changes)};
    std::vector<std::uint32_t> unfolded;
    GitAsks asks;
    frames.view = [&] {
        quorl::Style box;
        box.width = quorl::fixed(500);
        box.height = quorl::fixed(300);
        quorl::open_node(frames.ctx, box);
        approved_list(frames.ctx, 500, entries, {}, unfolded, asks);
        quorl::end_container(frames.ctx);
    };
    frames.frames(2);
    ASSERT_TRUE(frames.click("Add to project"));
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0], task_ask(GitAsk::Kind::AddToProject, 3));
    EXPECT_TRUE(unfolded.empty());
}

}  // namespace
}  // namespace git
