/*
 * Checks the short texts that token counts, estimates and savings are shown as.
 */
#include "space/eco/tokens.h"

#include <gtest/gtest.h>

#include "space/eco/panel.h"

TEST(EcoTokens, counts_are_written_short) {
    // The unit is chosen before rounding, so 999,999 gives "1000k" and not "1M"; a zero decimal is
    // dropped.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"},         {999, "999"},         {1000, "1k"},        {12'000, "12k"},      {12'340, "12.3k"},
        {12'500, "12.5k"}, {999'999, "1000k"}, {1'000'000, "1M"}, {1'500'000, "1.5M"},
    };
    for (const auto& [count, text] : cases) EXPECT_EQ(eco::format_tokens(count), text) << count;
}

TEST(EcoTokens, text_estimate_rounds_up) {
    EXPECT_EQ(eco::text_tokens(""), 0u);
    EXPECT_EQ(eco::text_tokens("abcd"), 1u);
    EXPECT_EQ(eco::text_tokens("0123456789"), 3u);
}

TEST(EcoTokens, figures_show_the_change_and_no_percentage_from_nothing) {
    // (8,000 - 12,000) / 12,000 is -33%. From 0 there is nothing to divide by, so no percentage is
    // shown.
    EXPECT_EQ(eco::figure_text(12'000, 8'000), "12k \u2192 8k (-33%)");
    EXPECT_EQ(eco::figure_text(10'000, 10'500), "10k \u2192 10.5k (+5%)");
    EXPECT_EQ(eco::figure_text(0, 5), "0 \u2192 5");
}

TEST(EcoTokens, savings_summary) {
    EXPECT_EQ(eco::saved_summary(1500, 1, "run", "runs"), "1.5k saved, 1 run");
    EXPECT_EQ(eco::saved_summary(3000, 2, "run", "runs"), "3k saved, 2 runs");
    EXPECT_EQ(eco::saved_summary(0, 0, "read", "reads"), "Nothing measured yet");
}
