#include "core/logbuf.h"

#include <gtest/gtest.h>

TEST(LogLineText, counts_from_the_oldest_line_and_ends_after_the_last) {
    core::LogBuffer log(3);
    EXPECT_FALSE(core::log_line_text(log, 0));
    for (std::string line : {"one", "two", "three", "four", "five"}) log.push(line);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(core::log_line_text(log, 0), "three");
    EXPECT_EQ(core::log_line_text(log, 2), "five");
    EXPECT_FALSE(core::log_line_text(log, 3));
}

TEST(LogLineText, replaces_ill_formed_bytes) {
    core::LogBuffer log;
    log.push("a\xFF" "b");
    log.push("caf\xC3\xA9 \xE2\x82");
    log.push("");
    EXPECT_EQ(core::log_line_text(log, 0), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(core::log_line_text(log, 1), "caf\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(core::log_line_text(log, 2), "");
}

TEST(LogBuffer, keeps_recent_lines_intact_through_many_overwrites) {
    core::LogBuffer log(4);
    const std::string wide(1000, 'x');
    for (int i = 0; i < 5000; ++i) log.push(std::to_string(i) + wide);
    ASSERT_EQ(log.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(log.line(i), std::to_string(4996 + i) + wide);
}

TEST(LogBuffer, cuts_overlong_lines_between_characters) {
    core::LogBuffer log;
    std::string line = std::string(core::LogBuffer::kMaxLineBytes - 1, 'a') + "\xC3\xA9" + "tail";
    log.push(line);
    auto kept = log.line(0);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size(), core::LogBuffer::kMaxLineBytes - 1);
    EXPECT_EQ(kept->back(), 'a');
}
