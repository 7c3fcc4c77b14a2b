// The project page's small texts: counts, ages, pasted links and their
// removal.
#include "space/views/pagetext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace views {
namespace {

TEST(PageText, group_thousands_puts_a_comma_every_three_digits) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1234567, "1,234,567"},
        {100000, "100,000"},
        {std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"},
    };
    for (auto [n, text] : cases) EXPECT_EQ(group_thousands(n), text) << n;
}

TEST(PageText, time_ago_boundaries) {
    constexpr std::uint64_t now = 1'700'000'000;
    const std::pair<std::int64_t, const char*> cases[] = {
        {-1, "just now"},  // a time one second ahead
        {0, "just now"},
        {59, "just now"},
        {60, "1 min ago"},
        {3599, "59 min ago"},
        {3600, "1 h ago"},
        {86'399, "23 h ago"},
        {86'400, "1 day ago"},
        {172'799, "1 day ago"},
        {172'800, "2 days ago"},
    };
    for (auto [age, text] : cases) EXPECT_EQ(time_ago(now, std::uint64_t(std::int64_t(now) - age)), text) << age;
    EXPECT_EQ(time_ago(0, 5), "just now");
}

TEST(PageText, pasted_link_keeps_a_single_inserted_address) {
    struct Case {
        const char* before;
        const char* after;
        std::optional<std::string> link;
    };
    const Case cases[] = {
        {"", "https://x", "https://x"},
        {"", "https://", std::nullopt},
        {"", "http://x", std::nullopt},  // 8 bytes
        {"", "http://xy", "http://xy"},
        {"fix now", "fix  https://a.b/c  now", "https://a.b/c"},
        {"", "see https://a.b", std::nullopt},  // a space inside
        {"http://x", "http://xy", std::nullopt},  // only the letter was typed
        {"", "ftp://example.org", std::nullopt},
        {"", "https://a.b/\xC2\xA0z", std::nullopt},  // a no-break space inside
        {"ab", "a https://long.example b", "https://long.example"},
    };
    for (const Case& c : cases) EXPECT_EQ(pasted_link(c.before, c.after), c.link) << c.before << " -> " << c.after;
}

TEST(PageText, pasted_link_needs_whole_characters) {
    // "é" and "è" share their first byte: the insertion starts inside a character.
    EXPECT_EQ(pasted_link("\xC3\xA9", "\xC3\xA8https://a.b"), std::nullopt);
}

}  // namespace
}  // namespace views
