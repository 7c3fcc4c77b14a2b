#include "ui/widgets/logbuf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quorl::LogBuffer;
using quorl::LogLevel;

std::vector<std::string> live_lines(const LogBuffer& b) {
    std::vector<std::string> out;
    for (std::size_t i = 0; auto l = b.line(i); ++i) out.emplace_back(l->text);
    return out;
}

// The texts of live lines must not overlap in the ring and must each be
// followed by a zero byte.
void expect_ring_sound(const LogBuffer& b) {
    std::vector<bool> used(b.byte_capacity, false);
    for (std::size_t i = 0; auto l = b.line(i); ++i) {
        const auto& e = *l->entry;
        ASSERT_LT(e.offset + e.length, b.byte_capacity);
        EXPECT_EQ(b.text[e.offset + e.length], '\0');
        for (std::uint32_t k = e.offset; k <= e.offset + e.length; ++k) {
            EXPECT_FALSE(used[k]) << "line " << i << " overlaps at " << k;
            used[k] = true;
        }
    }
}

TEST(LogBuffer, CleansLineText) {
    LogBuffer b(10, 1024);
    b.push(LogLevel::info, "abc\r\n");
    ASSERT_TRUE(b.line(0));
    EXPECT_EQ(b.line(0)->text, "abc");
    EXPECT_EQ(b.line(0)->entry->length, 3u);
    EXPECT_EQ(b.write_position, 6u);

    b.push(LogLevel::info, "a\tb\x1b[0m\x7f" "c");
    EXPECT_EQ(b.line(1)->text, "a b [0m c");
    b.push(LogLevel::info, "\n\r\n");
    EXPECT_EQ(b.line(2)->text, "");
    EXPECT_EQ(b.count, 3);
    // Bytes of 128 and above are kept; reading back as text replaces broken ones.
    b.push(LogLevel::info, "\xC3\xA9\xFF");
    EXPECT_EQ(b.line(3)->text, "\xC3\xA9\xFF");
    EXPECT_EQ(*b.line_text(3), "\xC3\xA9\xEF\xBF\xBD");
}

TEST(LogBuffer, CutsTextToTheRing) {
    LogBuffer b(10, 16);
    b.push(LogLevel::info, "0123456789abcdefghij");
    EXPECT_EQ(b.line(0)->text, "0123456789abcde");
    expect_ring_sound(b);
}

TEST(LogBuffer, LineCapacityEvictsOldestAndCounts) {
    LogBuffer b(3, 1024);
    b.clock = 12.5;
    b.push(LogLevel::error, "1");
    b.push(LogLevel::warn, "2");
    b.push(LogLevel::warn, "3");
    b.push(LogLevel::info, "4");
    EXPECT_EQ(live_lines(b), (std::vector<std::string>{"2", "3", "4"}));
    EXPECT_EQ(b.level_count(LogLevel::error), 0);
    EXPECT_EQ(b.level_count(LogLevel::warn), 2);
    EXPECT_EQ(b.level_count(LogLevel::info), 1);
    EXPECT_EQ(b.total, 4u);
    EXPECT_EQ(b.first_number(), 1u);
    EXPECT_EQ(b.line_number(3)->text, "4");
    EXPECT_FALSE(b.line_number(0));
    EXPECT_FALSE(b.line_number(4));
    EXPECT_EQ(b.line(0)->entry->time, 12.5);
    b.push_at(LogLevel::debug, 3.0, "5");
    EXPECT_EQ(b.line(2)->entry->time, 3.0);
}

TEST(LogBuffer, WrapEvictsEverythingBehindTheWritePosition) {
    LogBuffer b(10, 20);
    b.push(LogLevel::info, std::string(14, 'a')); // [0, 15)
    b.push(LogLevel::info, "xxx");                // [15, 19)
    EXPECT_EQ(b.write_position, 19u);
    b.push(LogLevel::info, "bb"); // no room at the end: wraps over a
    EXPECT_EQ(live_lines(b), (std::vector<std::string>{"xxx", "bb"}));
    EXPECT_EQ(b.write_position, 3u);
    b.push(LogLevel::info, std::string(11, 'c')); // [3, 15), xxx untouched
    EXPECT_EQ(live_lines(b), (std::vector<std::string>{"xxx", "bb", std::string(11, 'c')}));
    expect_ring_sound(b);
    // Five bytes do not fit in [15, 20): xxx goes at once, though the new
    // text lands in [0, 6) and never reaches it.
    b.push(LogLevel::info, "ddddd");
    EXPECT_EQ(live_lines(b), (std::vector<std::string>{"ddddd"}));
    EXPECT_EQ(b.write_position, 6u);
    expect_ring_sound(b);
}

TEST(LogBuffer, StaysSoundUnderManyPushes) {
    LogBuffer b(7, 64);
    for (int i = 0; i < 500; ++i) {
        b.push(LogLevel(i % 6), std::string(std::size_t(i * 7 % 23), char('a' + i % 26)));
        ASSERT_LE(b.count, 7);
        std::int32_t counted = 0;
        for (std::int32_t c : b.level_counts) counted += c;
        // Level 5 lines are stored but not counted.
        std::int32_t uncounted = 0;
        for (std::size_t k = 0; auto l = b.line(k); ++k) uncounted += l->entry->level == LogLevel(5);
        EXPECT_EQ(counted + uncounted, b.count);
        expect_ring_sound(b);
    }
    EXPECT_EQ(b.total, 500u);
}

TEST(LogBuffer, ClearKeepsNumbering) {
    LogBuffer b(5, 256);
    b.push(LogLevel::warn, "w");
    b.push(LogLevel::error, "e");
    b.clear();
    EXPECT_FALSE(b.line(0));
    EXPECT_EQ(b.level_count(LogLevel::warn), 0);
    EXPECT_EQ(b.level_count(LogLevel::error), 0);
    EXPECT_EQ(b.first_number(), 2u);
    b.push(LogLevel::info, "next");
    EXPECT_EQ(b.line_number(2)->text, "next");
}

TEST(LogBuffer, ZeroCapacityIgnoresPushes) {
    for (auto [lines, bytes] : {std::pair{0, 100}, std::pair{5, 0}, std::pair{-3, 100}}) {
        LogBuffer b(lines, std::size_t(bytes));
        b.push(LogLevel::error, "x");
        EXPECT_EQ(b.count, 0);
        EXPECT_EQ(b.total, 0u);
        EXPECT_FALSE(b.line(0));
    }
}

} // namespace
