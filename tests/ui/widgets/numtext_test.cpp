// Number formats, the general form, percentages and initials.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ui/widgets/numtext.h"
#include "ui/widgets/pad.h"

namespace quorl {
namespace {

TEST(NumberText, format_number_cases) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* format;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"%.0f", 2.5, "2"},
        {"%.0f", 3.5, "4"},
        {"%.1f", 0.25, "0.2"},
        {"%5.1f", 3.14159, "  3.1"},
        {"%-6.2f|", 1, "1.00  |"},
        {"%06.1f", -2.5, "-002.5"},
        {"%+.1f%%", 3.04, "+3.0%"},
        {"% d", 42.9, " 42"},
        {"%.3d", -7, "-007"},
        {"%u", -1, "-1"},
        {"%d", nan, "0"},
        {"%d", 1e300, "9223372036854775807"},
        {"%d", -1e300, "-9223372036854775808"},
        {"%ld tokens", 1234.9, "1234 tokens"},
        {"%f", nan, "NaN"},
        {"%.2f", -inf, "-inf"},
        {"%.2f", -0.0, "-0.00"},
        {"%.f", 7.6, "8"},
        {"%x", 1.5, "1.500000"},
        {"%G", 1e-7, "1e-07"},
        {"%.2g", 3.14159, "3.14159"},
        {"50%", 1, "501.000000"},
        {"50%-", 1, "501.000000"},
        {"%", 2, "2.000000"},
        {"a%%b", 1, "a%b"},
        {"", 1, ""},
        {"%#5.0f", 3, "    3"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_number(c.format, c.value), c.text) << c.format;
}

TEST(NumberText, format_widths_and_precisions_are_bounded) {
    std::string wide = format_number("%99999999999d", 1);
    EXPECT_EQ(wide.size(), std::size_t(kMaxFormatWidth));
    EXPECT_EQ(wide.back(), '1');
    std::string precise = format_number("%.99999999f", 1);
    EXPECT_EQ(precise.size(), std::size_t(2 + kMaxFormatPrecision));
    // The largest double in full still fits.
    EXPECT_EQ(format_number("%.2f", 1.7976931348623157e308).size(), 309u + 3u);
    // A conversion character outside ASCII is taken whole.
    EXPECT_EQ(format_number("%.1\xC3\xA9!", 2), "2.0!");
}

TEST(NumberText, general_form) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {100000, "100000"},   {1000000, "1e+06"},     {0.0001, "0.0001"}, {0.00001, "1e-05"},
        {123456789, "1.23457e+08"}, {0.5, "0.5"},     {0, "0"},           {-0.0, "-0"},
        {-2.5, "-2.5"},       {999999.5, "1e+06"},    {1e100, "1e+100"},  {3.14159265, "3.14159"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"}, {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_general(c.value), c.text) << c.value;
}

TEST(NumberText, percent_of_a_share) {
    struct Case {
        float value, total;
        const char* text;
    };
    const Case cases[] = {
        {1, 3, "33%"}, {1, 40, "2.5%"}, {0, 0, "0%"}, {5, -1, "0%"}, {7, 100, "7%"}, {1, 1, "100%"},
    };
    for (const Case& c : cases) EXPECT_EQ(percent_text(c.value, c.total), c.text) << c.value << "/" << c.total;
}

TEST(NumberText, initials_of_names) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"ada lovelace", "AL"},
        {"Ada-Lovelace", "AL"},
        {"ada.lovelace", "AL"},
        {"   grace  hopper", "GH"},
        {"x", "X"},
        {"", ""},
        {"alan mathison turing", "AM"},
        {"\xC3\xA9mile zola", "\xC3\xA9Z"},
        {"\xC3\xA9 \xC3\xA0 \xC3\xB4 \xC3\xBC \xC3\xA7", "\xC3\xA9\xC3\xA0\xC3\xB4\xC3\xBC"}, // stops at 8 bytes
        {"\xFF" "bc", "\xEF\xBF\xBD"}, // a broken first byte reads as U+FFFD
    };
    for (const Case& c : cases) EXPECT_EQ(initials(c.name), c.text) << c.name;
}

TEST(Padding, density_scales_unless_overridden) {
    struct Case {
        float base;
        std::uint8_t density;
        float padding;
    };
    const Case cases[] = {{12, 0, 8}, {12, 1, 12}, {12, 2, 15}, {10, 0, 6.5f}, {10, 2, 12.5f}, {10, 7, 12.5f}};
    for (const Case& c : cases) {
        PaddingSpec spec;
        spec.density = c.density;
        EXPECT_EQ(density_padding(spec, c.base, 0), c.padding) << c.base << " @" << int(c.density);
    }
    PaddingSpec spec;
    spec.density = 0;
    spec.base_sides[1] = 9;
    spec.base_sides[2] = 4;
    spec.top_sides[2] = 3;
    EXPECT_EQ(density_padding(spec, 12, 0), 8);
    EXPECT_EQ(density_padding(spec, 12, 1), 9); // an override is not scaled
    EXPECT_EQ(density_padding(spec, 12, 2), 3); // the top level wins
}

} // namespace
} // namespace quorl
