#include "space/views/picker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/path.h"
#include "plat/listing.h"
#include "tests/space/views/picker_fixture.h"

namespace views {
namespace {

namespace fs = std::filesystem;

TEST_F(PickerTree, dot_folders_files_and_broken_links_stay_out_links_to_folders_stay_in) {
    folders({"real", ".git", ".hidden"});
    std::ofstream(root_ / "file.txt") << "x";
    std::error_code ec;
    fs::create_directory_symlink(root_ / "real", root_ / "link", ec);
    if (ec) GTEST_SKIP() << "symbolic links cannot be made here: " << ec.message();
    fs::create_symlink(root_ / "file.txt", root_ / "filelink");
    fs::create_symlink(root_ / "gone", root_ / "broken");
    FolderPicker p = new_picker(0, root());
    EXPECT_EQ(visible_entries(p), (std::vector<std::string>{"link", "real"}));
}

TEST_F(PickerTree, an_unreadable_folder_keeps_its_place_and_says_why) {
    folders({"locked/inner"});
    fs::permissions(root_ / "locked", fs::perms::none);
    std::error_code probe;
    if (fs::exists(root_ / "locked" / "inner", probe)) GTEST_SKIP() << "permissions do not hold for this user (root)";
    FolderPicker p = new_picker(0, root());
    open_entry(p, 0);
    EXPECT_EQ(p.path, core::path_to_utf8(root_ / "locked"));
    EXPECT_TRUE(p.entries.empty());
    ASSERT_TRUE(p.problem.has_value());
    EXPECT_FALSE(p.problem->empty());
}

TEST(Picker, linux_breadcrumb_has_no_drive_list) {
    FolderPicker p;
    p.path = "/home/me";
    const std::vector<Crumb> crumbs = path_crumbs(p);
    ASSERT_EQ(crumbs.size(), 3u);
    EXPECT_EQ(crumbs[0].name, "/");
    EXPECT_EQ(crumbs[0].path, "/");
    EXPECT_EQ(crumbs[1].name, "home");
    EXPECT_EQ(crumbs[1].path, "/home");
    EXPECT_EQ(crumbs[2].path, "/home/me");
    EXPECT_EQ(plat::logical_drive_mask(), 0u);
}

}  // namespace
}  // namespace views
