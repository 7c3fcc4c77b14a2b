#include "ui/widgets/chartfmt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

struct Case {
    float value;
    std::optional<std::string_view> pattern;
    const char* expected;
};

TEST(ChartFormat, PatternsAndCurrency) {
    const Case cases[] = {
        {1234567, "$%.0f", "$1,234,567"},
        {999, "$%.0f", "$999"},
        {1234.5f, "\xE2\x82\xAC%.2f", "\xE2\x82\xAC" "1,234.50"},
        {-52000, "\xC2\xA3%.0f", "\xC2\xA3-52,000"},
        {12.345f, "%.1f%%", "12.3%"},
        {12345, "%.0f items", "12345 items"},
        {0, "%.0fK", "0"},
        {0, "%.0fk", "0"},
        {10, "%.0fK", "10K"},
        {0, "%.1fM", "0.0"},
        {3.7f, "%d", "3"},
        {-3.7f, "%+.1f%%", "-3.7%"},
        {2.5f, "%+.1f%%", "+2.5%"},
        {5, "no directive", "no directive"},
        {5, "%s %n %q", "%s %n %q"},
        {5, "%.1f and %.1f", "5.0 and %.1f"},
        {1e10f, "%d", "10000000000"},
        {5, "%999999999.9999999f", "%999999999.9999999f"},
    };
    for (const Case& c : cases) EXPECT_EQ(quorl::format_chart_value(c.value, c.pattern), c.expected) << *c.pattern;
}

TEST(ChartFormat, CompactForm) {
    const Case cases[] = {
        {1500, std::nullopt, "1.5k"},
        {15000, std::nullopt, "15k"},
        {2500000, std::nullopt, "2.5M"},
        {3e9f, std::nullopt, "3.0B"},
        {7, std::nullopt, "7"},
        {7.25f, std::nullopt, "7.25"},
        {42.5f, std::nullopt, "42.5"},
        {-1500, std::nullopt, "-1.5k"},
        {0, std::nullopt, "0"},
        {-0.5f, std::nullopt, "-0.50"},
        {999.5f, std::nullopt, "999.5"},
        {1000, std::nullopt, "1.0k"},
    };
    for (const Case& c : cases) EXPECT_EQ(quorl::format_chart_value(c.value), c.expected) << c.value;
    // Not a number: no suffix, written as the formatter writes it.
    std::string nan = quorl::format_chart_value(std::nanf(""));
    EXPECT_NE(nan.find("nan"), std::string::npos) << nan;
}

} // namespace
