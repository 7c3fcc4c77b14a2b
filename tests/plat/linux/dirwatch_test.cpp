#include "plat/dirwatch.h"

#include "tests/plat/dirwatch_fixture.h"

TEST_F(DirWatchTest, changes_deep_in_the_tree_and_in_new_folders_are_reported) {
    std::ofstream(dir_ / "src" / "b.txt") << "y";
    EXPECT_TRUE(reports("src/b.txt")) << "no report of src/b.txt within 10 s";
    std::filesystem::create_directories(dir_ / "src" / "new");
    EXPECT_TRUE(reports("src/new"));
    std::ofstream(dir_ / "src" / "new" / "c.txt") << "z";
    EXPECT_TRUE(reports("src/new/c.txt")) << "a folder made after the start is watched too";
}
