// Initials of names, and padding scaled by density.
#include <gtest/gtest.h>

#include <string>

#include "ui/widgets/numtext.h"
#include "ui/widgets/pad.h"

namespace quorl {
namespace {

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
