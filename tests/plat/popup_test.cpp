#include "plat/popup.h"

#include <gtest/gtest.h>

namespace {

using plat::HitArea;

TEST(HitTest, EdgesCaptionAndInteractiveRectangles) {
    plat::DragAreas areas{{{300, 4, 30, 24}}, 6, 32};
    struct Case {
        int x, y;
        HitArea area;
    } cases[] = {
        {0, 0, HitArea::TopLeft},       {2, 200, HitArea::Left},      {2, 298, HitArea::BottomLeft},
        {200, 3, HitArea::Top},         {397, 3, HitArea::TopRight},  {396, 100, HitArea::Right},
        {396, 296, HitArea::BottomRight}, {200, 295, HitArea::Bottom}, {200, 20, HitArea::Caption},
        {300, 10, HitArea::Client},     {329, 27, HitArea::Client},   {330, 10, HitArea::Caption},
        {200, 32, HitArea::Client},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::hit_test(c.x, c.y, 400, 300, areas), c.area) << c.x << "," << c.y;
}

TEST(HitTest, ABorderOfZeroStillLeavesOnePixelToResize) {
    plat::DragAreas areas;  // no caption, border 0
    EXPECT_EQ(plat::hit_test(0, 50, 100, 100, areas), HitArea::Left);
    EXPECT_EQ(plat::hit_test(1, 50, 100, 100, areas), HitArea::Client);
    EXPECT_EQ(plat::hit_test(99, 99, 100, 100, areas), HitArea::BottomRight);
}

}  // namespace
