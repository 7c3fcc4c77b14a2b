#include "space/git/setupjob.h"

#include <gtest/gtest.h>

#include "tests/app/tempdir.h"

TEST(ProjectName, is_the_folder_name_or_app) {
    EXPECT_EQ(git::project_name_from_path(TempDir().file("shop")), "shop");
    EXPECT_EQ(git::project_name_from_path("work/shop/"), "shop");
    EXPECT_EQ(git::project_name_from_path("/"), "app");
    EXPECT_EQ(git::project_name_from_path(""), "app");
}
