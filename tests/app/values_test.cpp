#include "app/values.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Values, clean_file_name_replaces_forbidden_and_control_characters) {
    EXPECT_EQ(app::clean_file_name("a/b:c?"), "a-b-c-");
    EXPECT_EQ(app::clean_file_name("x\ty"), "x-y");
    EXPECT_EQ(app::clean_file_name("<>\"\\|*"), "------");
    EXPECT_EQ(app::clean_file_name("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(app::clean_file_name("a\x7F" "b\xC2\x85" "c"), "a-b-c");  // DEL and U+0085
}

TEST(Values, nearest_zoom_step_cases) {
    struct Case {
        float zoom;
        std::size_t step;
    };
    const Case cases[] = {
        {1.3f, 12}, {3.0f, 15}, {0.125f, 0}, {-4.0f, 0}, {1.0f, 10}, {0.34f, 4},
        {NAN, 10},  {INFINITY, 10},
    };
    for (const Case& c : cases) EXPECT_EQ(app::nearest_zoom_step(c.zoom), c.step) << c.zoom;
}
