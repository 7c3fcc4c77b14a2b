/*
 * Runs window rectangles through fit_to_work_area and compares the whole result. A window is first
 * cut to the size of the work area and then moved the least distance that brings it inside.
 */
#include "core/placement.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using core::Rect;

TEST(FitToWorkArea, shrinks_and_moves_a_window_into_the_work_area) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const core::Rect screen{0, 0, 1280, 760};  // 1280 x 800 with a 40 px taskbar
    struct Case {
        const char* what;
        core::Rect window, work, fitted;
    };
    // Past the edges, x becomes 1280 - 400 = 880 and y becomes 760 - 300 = 460. In the huge case x
    // + w exceeds 32 bits, so edges need wider arithmetic. An empty work area leaves the window
    // untouched.
    const Case cases[] = {
        {"fits as it is", {26, 26, 1280 * 3 / 4, 800 * 3 / 4}, screen, {26, 26, 960, 600}},
        {"1280 x 800 at 144 DPI", {26, 26, 1920, 1200}, screen, {0, 0, 1280, 760}},
        {"the system frame's few pixels more", {-7, 0, 1294, 814}, screen, {0, 0, 1280, 760}},
        {"past the right and bottom edges", {1000, 700, 400, 300}, screen, {880, 460, 400, 300}},
        {"a second monitor left of the first", {-100, 10, 3000, 500}, {-2560, 0, 2560, 1400}, {-2560, 10, 2560, 500}},
        {"a work area that does not start at 0", {0, 0, 800, 600}, {1920, 40, 1600, 1160}, {1920, 40, 800, 600}},
        {"far away and huge", {kMax - 10, kMax - 10, kMax, kMax}, screen, {0, 0, 1280, 760}},
        {"no work area known", {-50, -50, 5000, 5000}, {0, 0, 0, 0}, {-50, -50, 5000, 5000}},
    };
    for (const Case& c : cases) {
        const core::Rect got = core::fit_to_work_area(c.window, c.work);
        EXPECT_EQ(got, c.fitted) << c.what << ": " << got.x << "," << got.y << " " << got.w << "x" << got.h;
    }
}

}  // namespace
