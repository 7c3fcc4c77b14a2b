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

// Nothing reads the watch until all is made: the new folder's own watch
// comes after its contents, which are reported all the same.
TEST_F(DirWatchTest, what_a_new_folder_holds_before_its_watch_is_reported) {
    std::filesystem::create_directories(dir_ / "src" / "fresh" / "deeper");
    std::ofstream(dir_ / "src" / "fresh" / "deeper" / "d.txt") << "w";
    EXPECT_TRUE(reports("src/fresh/deeper/d.txt"));
    std::ofstream(dir_ / "src" / "fresh" / "deeper" / "e.txt") << "v";
    EXPECT_TRUE(reports("src/fresh/deeper/e.txt")) << "the new folders are watched from then on";
}
