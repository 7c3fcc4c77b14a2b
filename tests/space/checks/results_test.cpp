/*
 * Checks that a finished run gives a toast just when something failed and the flag is set, with
 * passing, failing and failing-flow counts in its text.
 */
#include "space/checks/results.h"

#include <gtest/gtest.h>

TEST(ChecksDone, a_failing_run_that_reports_shows_its_tally) {
    EXPECT_EQ(checks::checks_done_toast({5, 0, 0}, true), std::nullopt);
    EXPECT_EQ(checks::checks_done_toast({5, 2, 1}, false), std::nullopt);
    EXPECT_EQ(checks::checks_done_toast({5, 2, 1}, true),
              (core::Toast{"Some API checks fail",
                           "Checks: 5 passing, 2 failing. Flows failing: 1. The API workbench says why.",
                           core::ToastLevel::Error}));
}
