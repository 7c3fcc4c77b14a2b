#include "space/views/picker.h"

#include <gtest/gtest.h>

namespace views {
namespace {

TEST(Picker, windows_breadcrumb_starts_at_this_pc) {
    FolderPicker p;
    p.drive_mask = 1u << 2;
    p.path = "C:\\Users\\me";
    const std::vector<Crumb> crumbs = path_crumbs(p);
    ASSERT_EQ(crumbs.size(), 4u);
    EXPECT_EQ(crumbs[0].name, "This PC");
    EXPECT_EQ(crumbs[0].path, "");
    EXPECT_EQ(crumbs[1].name, "C:");
    EXPECT_EQ(crumbs[1].path, "C:\\");
    EXPECT_EQ(crumbs[3].path, "C:\\Users\\me");
    p.path = "C:\\";
    EXPECT_TRUE(has_parent(p));
    go_up(p);
    EXPECT_EQ(p.path, "");
}

}  // namespace
}  // namespace views
