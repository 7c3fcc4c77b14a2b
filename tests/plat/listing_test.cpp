#include "plat/listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/file.h"
#include "core/path.h"

namespace fs = std::filesystem;

namespace {

const plat::FolderEntry* find(const std::vector<plat::FolderEntry>& entries, std::string_view name) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const plat::FolderEntry& e) { return e.name == name; });
    return it == entries.end() ? nullptr : &*it;
}

}  // namespace

TEST(ListFolder, tells_files_and_folders_apart) {
    fs::path root = fs::temp_directory_path() / "tessaloo-listing-test";
    fs::remove_all(root);
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(root / "sub" / "inner.txt"), "x"));
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(root / core::path_from_utf8("caf\xC3\xA9.env")), "A=1"));

    auto entries = plat::list_folder(core::path_to_utf8(root));
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), 2u);  // no "." or ".."
    const plat::FolderEntry* file = find(*entries, "caf\xC3\xA9.env");
    const plat::FolderEntry* sub = find(*entries, "sub");
    ASSERT_TRUE(file && sub);
    EXPECT_FALSE(file->is_folder || file->is_link);
    EXPECT_TRUE(sub->is_folder);
    EXPECT_FALSE(sub->is_link);

    EXPECT_FALSE(plat::list_folder(core::path_to_utf8(root / "missing")));

    std::error_code ec;
    fs::remove_all(root, ec);
}

TEST(ListFolder, marks_a_link_to_a_folder_as_a_link) {
    fs::path root = fs::temp_directory_path() / "tessaloo-listing-link-test";
    fs::remove_all(root);
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(root / "sub" / "inner.txt"), "x"));
    std::error_code ec;
    fs::create_directory_symlink(root / "sub", root / "link", ec);
    if (ec) {
        const std::string reason = ec.message();
        fs::remove_all(root, ec);
        GTEST_SKIP() << "no folder link can be made here: " << reason;
    }
    auto entries = plat::list_folder(core::path_to_utf8(root));
    ASSERT_TRUE(entries);
    const plat::FolderEntry* link = find(*entries, "link");
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->is_link);
    fs::remove_all(root, ec);
}
