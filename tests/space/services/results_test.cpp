/*
 * Checks the toasts for a service that has stopped and for a bench wait that ended without its
 * answer: exit code 0 gives no toast, while a failing code gives an error toast whose detail is
 * the reason passed in, or a stock sentence when there is none.
 */
#include "space/services/results.h"

#include <gtest/gtest.h>

TEST(ServiceStopped, only_a_failing_exit_shows_a_toast) {
    using core::Toast;
    using core::ToastLevel;
    EXPECT_EQ(services::service_stopped_toast("api", 0, std::nullopt), std::nullopt);
    EXPECT_EQ(services::service_stopped_toast("api", 1, std::nullopt),
              (Toast{"api stopped", "api exited with an error: its output says why.", ToastLevel::Error}));
    EXPECT_EQ(services::service_stopped_toast("db", 3, std::string("Port 5432 is in use.")),
              (Toast{"db stopped", "Port 5432 is in use.", ToastLevel::Error}));
    EXPECT_EQ(services::bench_wait_failed_toast(services::BenchWait::Request).title, "The request was not sent");
    EXPECT_EQ(services::bench_wait_failed_toast(services::BenchWait::ChecksRun).title, "The checks did not run");
    EXPECT_EQ(services::bench_wait_failed_toast(services::BenchWait::ChecksRun).detail,
              "The API stopped before it answered: its log says why.");
}
