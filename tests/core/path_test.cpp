/*
 * Converts UTF-8 text to a path and back. A byte that is no UTF-8 returns as U+FFFD, not as an
 * error.
 */
#include "core/path.h"

#include <gtest/gtest.h>

TEST(Path, utf8_round_trips_and_broken_bytes_never_fail) {
    for (std::string text : {"C:/Users/t\xC3\xA9ster/\xE6\x97\xA5\xE6\x9C\xAC", "plain/ascii", "emoji \xF0\x9F\x98\x80"})
        EXPECT_EQ(core::path_to_utf8(core::path_from_utf8(text)), text);
    EXPECT_EQ(core::path_to_utf8(core::path_from_utf8("bad\xFFname")), "bad\xEF\xBF\xBDname");
}
