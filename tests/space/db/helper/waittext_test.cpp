/*
 * Checks the wording of a waited duration against a table of cases: tenths are cut, not rounded,
 * so 7999 ms reads "7.9 seconds", a zero tenth is left out, and a negative wait reads "0 ms".
 */
#include "space/db/helper/waittext.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(WaitText, states_no_more_than_the_time_waited) {
    const std::vector<std::pair<std::chrono::nanoseconds, std::string>> cases = {
        {300ms, "300 ms"},
        {999ms, "999 ms"},
        {1s, "1 second"},
        {1050ms, "1 second"},
        {7s + 300us, "7 seconds"},
        {7999ms, "7.9 seconds"},
        {10300ms, "10.3 seconds"},
        {300s, "300 seconds"},
        {-5ms, "0 ms"},
    };
    for (const auto& [waited, text] : cases) EXPECT_EQ(dbhelper::wait_text(waited), text) << waited.count();
}

}  // namespace
