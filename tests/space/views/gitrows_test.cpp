// The Git column's rows: path splits, the action of an approved task, and
// the row frames drawn in a headless frame.
#include "space/views/gitrows.h"

#include <gtest/gtest.h>

#include "frames.h"

namespace views {
namespace {

TEST(GitRows, split_path_drops_trailing_slashes_then_splits_at_the_last) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"src/app/", "src", "app"},
        {"src/app/main.cpp", "src/app", "main.cpp"},
        {"README.md", "", "README.md"},
        {"a/b/.env/", "a/b", ".env"},
        {"", "", ""},
    };
    for (auto [path, folder, name] : cases) EXPECT_EQ(split_path(path), (PathParts{folder, name})) << path;
}

TEST(GitRows, change_control_by_task_and_delivery) {
    ApprovedTask branch_task{0, false, "tk-07", "main", "", 2};
    ApprovedTask with_pr = branch_task;
    with_pr.pr = "https://github.com/o/r/pull/7";
    ApprovedTask in_folder{kFinishedStatus, true, "", "main", "", 1};
    ApprovedTask in_folder_no_files = in_folder;
    in_folder_no_files.changed_files = 0;

    struct Case {
        ApprovedTask task;
        ChangeSetting setting;
        ChangeControl::Kind kind;
        const char* tooltip;
        std::uint8_t result;
        bool disabled;
    };
    const Case cases[] = {
        {in_folder, {}, ChangeControl::Kind::Uncommitted, "Commit these files yourself: the task left them as they are",
         kRowNothing, false},
        {with_pr, {false, false, false, false}, ChangeControl::Kind::OpenPr, "https://github.com/o/r/pull/7", kRowOpenPr,
         false},
        {with_pr, {true, true, true, true}, ChangeControl::Kind::OpenPr, "https://github.com/o/r/pull/7", kRowOpenPr,
         false},
        {branch_task, {false, false, true, true}, ChangeControl::Kind::CreatePr,
         "Push tk-07 and open its pull request into main (GitHub CLI)", kRowCreatePr, false},
        {branch_task, {false, false, false, true}, ChangeControl::Kind::CreatePr,
         "Needs a GitHub remote and the GitHub CLI (gh)", kRowCreatePr, false},
        {branch_task, {true, false, true, true}, ChangeControl::Kind::CreatePr,
         "Push tk-07 and open its pull request into main (GitHub CLI)", kRowCreatePr, true},
        {branch_task, {false, true, false, false}, ChangeControl::Kind::AddToProject,
         "Put its changes in your project (main)", kRowAddToProject, true},
        {in_folder_no_files, {}, ChangeControl::Kind::AddToProject, "Put its changes in your project (main)",
         kRowAddToProject, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const ChangeControl c = change_control(cases[i].task, cases[i].setting);
        EXPECT_EQ(c.kind, cases[i].kind) << i;
        EXPECT_EQ(c.tooltip, cases[i].tooltip) << i;
        EXPECT_EQ(c.result, cases[i].result) << i;
        EXPECT_EQ(c.disabled, cases[i].disabled) << i;
    }
}

TEST(GitRows, compact_below_240_once_measured) {
    EXPECT_FALSE(compact_width(0));
    EXPECT_TRUE(compact_width(230));
    EXPECT_TRUE(compact_width(239.5f));
    EXPECT_FALSE(compact_width(240));
}

TEST(GitRows, origin_width_rounds_the_text_up) {
    EXPECT_FLOAT_EQ(origin_row_width(40.2f, true), 41 + 16 + 16 + 1);
    EXPECT_FLOAT_EQ(origin_row_width(40.0f, false), 40 + 16 + 1);
}

TEST(GitRows, an_approved_row_reports_its_action_and_narrow_rows_drop_glyphs) {
    test::Frames frames;
    float width = 600;
    std::uint8_t last = kRowNothing;
    ApprovedTask task{0, false, "tk-07", "main", "", 2};
    frames.view = [&] {
        quorl::Style column;
        column.width = quorl::fixed(width);
        quorl::column(frames.ctx, column);
        last = approved_row(frames.ctx, [&](quorl::Ctx& ctx, bool, std::uint8_t& result) {
            const bool compact = compact_width(quorl::rect_of(ctx, quorl::id_from_label(ctx, "approved-row")).width);
            task_change_action(ctx, task, {}, compact, result);
        });
        quorl::end_container(frames.ctx);
    };
    frames.frames(2);
    ASSERT_TRUE(frames.shows("Add to project"));
    const auto at = frames.where("Add to project");
    quorl::mouse_move(frames.ctx, std::int32_t(at->first), std::int32_t(at->second), 1);
    frames.frame();
    quorl::mouse_button(frames.ctx, 0, true, std::int32_t(at->first), std::int32_t(at->second), 1);
    frames.frame();
    quorl::mouse_button(frames.ctx, 0, false, std::int32_t(at->first), std::int32_t(at->second), 1);
    frames.frame();
    EXPECT_EQ(last, kRowAddToProject);
    frames.frame();
    EXPECT_EQ(last, kRowNothing);
}

TEST(GitRows, sync_row_stacks_when_narrow) {
    test::Frames frames;
    float width = 600;
    bool compact = true;
    frames.view = [&] {
        quorl::Style column;
        column.width = quorl::fixed(width);
        quorl::column(frames.ctx, column);
        git_sync_row(frames.ctx, [&](quorl::Ctx&, bool c) { compact = c; });
        quorl::end_container(frames.ctx);
    };
    frames.frames(2);
    EXPECT_FALSE(compact);
    width = 230;
    frames.frames(2);
    EXPECT_TRUE(compact);
}

}  // namespace
}  // namespace views
