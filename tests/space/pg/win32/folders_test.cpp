#include "space/pg/folders.h"

#include <gtest/gtest.h>

TEST(PostgresFoldersWindows, one_folder_however_its_path_is_spelled) {
    const std::string name = pg::data_folder_name(0, "C:\\Work\\My App");
    EXPECT_EQ(pg::data_folder_name(0, "c:/work/my app/"), name);
    EXPECT_EQ(pg::data_folder_name(0, "C:\\Work\\My App\\\\"), name);
    EXPECT_TRUE(name.starts_with("my-app-")) << name;
    EXPECT_NE(pg::data_folder_name(0, "C:\\Work\\Other App"), name);
}
