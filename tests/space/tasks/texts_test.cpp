#include "space/tasks/texts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using tasks::Task;
using tasks::TaskDate;
using tasks::TaskStage;

constexpr const char* kDash = "\xE2\x80\x93";

TEST(TaskTexts, DateRangeText) {
    struct Case {
        TaskDate start;
        TaskDate end;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {{}, {}, std::nullopt},
        {{}, {2025, 3, 9}, "Until Mar 9"},
        {{2025, 3, 5}, {}, "From Mar 5"},
        {{2025, 3, 5}, {2025, 3, 5}, "Mar 5"},
        {{2025, 3, 5}, {2025, 3, 9}, std::string("Mar 5 ") + kDash + " Mar 9"},
        // The year is not shown, so the same day of another year still gives a range.
        {{2025, 12, 31}, {2026, 12, 31}, std::string("Dec 31 ") + kDash + " Dec 31"},
        // Months outside the year show as its nearest end.
        {{2025, 0, 2}, {2025, 13, 4}, std::string("Jan 2 ") + kDash + " Dec 4"},
        // A year below 1 is no date.
        {{0, 3, 5}, {2025, 1, 10}, "Until Jan 10"},
    };
    for (const Case& c : cases) {
        Task task;
        task.start = c.start;
        task.end = c.end;
        EXPECT_EQ(tasks::date_range_text(task), c.text) << c.start.month << "/" << c.start.day;
    }
}

Task task_in(std::uint32_t id, std::uint32_t num, bool in_place, TaskStage stage) {
    Task task;
    task.id = id;
    task.num = num;
    task.in_place = in_place;
    task.stage = stage;
    return task;
}

TEST(TaskTexts, FolderWaitReasonLetsOneTaskWithoutBranchWorkAtATime) {
    std::vector<Task> list = {task_in(1, 4, true, TaskStage::Review), task_in(2, 5, true, TaskStage::Queued),
                              task_in(3, 6, false, TaskStage::Working), task_in(4, 7, false, TaskStage::Queued)};
    EXPECT_EQ(tasks::folder_wait_reason(list, 2, "SH", false),
              "waiting for SH-04 to be approved: one task without a branch at a time");
    // The busy task itself is not held up by itself.
    EXPECT_EQ(tasks::folder_wait_reason(list, 1, "SH", false), std::nullopt);
    // A task on a branch of its own never waits here, whatever the others do.
    EXPECT_EQ(tasks::folder_wait_reason(list, 4, "SH", true), std::nullopt);
    // Unknown ids give nothing.
    EXPECT_EQ(tasks::folder_wait_reason(list, 99, "SH", true), std::nullopt);

    list[0].stage = TaskStage::Working;
    EXPECT_EQ(tasks::folder_wait_reason(list, 2, "", false),
              "waiting for TK-04 to finish: one task without a branch at a time");

    // Tasks on branches of their own do not hold the folder; git does.
    list[0].stage = TaskStage::Done;
    EXPECT_EQ(tasks::folder_wait_reason(list, 2, "SH", false), std::nullopt);
    EXPECT_EQ(tasks::folder_wait_reason(list, 2, "SH", true), "waiting for git to finish changing the project folder");
}

}  // namespace
