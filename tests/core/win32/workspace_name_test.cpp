#include <gtest/gtest.h>

#include "core/workspace.h"

TEST(WorkspaceName, drive_roots_and_backslash_paths) {
    EXPECT_EQ(core::new_workspace("C:\\").name, "C:");
    EXPECT_EQ(core::new_workspace("C:\\work\\proj\\").name, "proj");
    EXPECT_EQ(core::new_workspace("D:\\p\\..").name, "D:\\p\\..");
}
