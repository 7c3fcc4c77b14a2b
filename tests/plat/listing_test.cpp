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

TEST(FolderEntry, names_with_a_leading_dot_or_the_hidden_attributes_are_hidden) {
    struct Case {
        plat::FolderEntry entry;
        bool hidden;
    };
    const Case cases[] = {
        {{".git", true, false, false, true}, true},
        {{"Build", true, false, true, true}, true},  // the system or hidden attribute
        {{"Build", true, false, false, true}, false},
        {{"src.", true, false, false, true}, false},
        {{"", false, false, false, true}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::is_hidden_entry(c.entry), c.hidden) << c.entry.name;
    EXPECT_EQ(plat::entry_name({"caf\xC3\xA9", false, false, false, true}), "caf\xC3\xA9");
    EXPECT_EQ(plat::entry_name({"caf\xEF\xBF\xBD", false, false, false, false}), std::nullopt);
}

TEST(FolderEntry, a_listed_dot_folder_is_hidden_and_its_name_is_kept) {
    fs::path root = fs::temp_directory_path() / "tessaloo-listing-hidden-test";
    fs::remove_all(root);
    fs::create_directories(root / ".git");
    fs::create_directories(root / "Build");
    auto entries = plat::list_folder(core::path_to_utf8(root));
    ASSERT_TRUE(entries);
    const plat::FolderEntry* git = find(*entries, ".git");
    const plat::FolderEntry* build = find(*entries, "Build");
    ASSERT_TRUE(git && build);
    EXPECT_TRUE(plat::is_hidden_entry(*git));
    EXPECT_FALSE(plat::is_hidden_entry(*build));
    EXPECT_EQ(plat::entry_name(*build), "Build");
    std::error_code ec;
    fs::remove_all(root, ec);
}

TEST(ListFolderSized, each_file_has_its_own_size_and_folders_and_links_none) {
    fs::path root = fs::temp_directory_path() / "tessaloo-listing-sized-test";
    fs::remove_all(root);
    struct Case {
        const char* name;
        std::size_t bytes;
    };
    const Case files[] = {{"empty.txt", 0}, {"one.txt", 1}, {"page.bin", 4096}, {"big.bin", 70001}};
    for (const Case& file : files)
        ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(root / file.name), std::string(file.bytes, 'x')));
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(root / "sub" / "inner.txt"), std::string(50, 'y')));
    std::error_code ec;
    fs::create_symlink(root / "big.bin", root / "link.bin", ec);
    const bool linked = !ec;

    auto entries = plat::list_folder_sized(core::path_to_utf8(root));
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), std::size(files) + 1 + (linked ? 1 : 0));
    for (const Case& file : files) {
        const plat::FolderEntry* entry = find(*entries, file.name);
        ASSERT_TRUE(entry) << file.name;
        EXPECT_FALSE(entry->is_folder || entry->is_link) << file.name;
        EXPECT_EQ(entry->size, file.bytes) << file.name;
    }
    const plat::FolderEntry* sub = find(*entries, "sub");
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->is_folder);
    EXPECT_EQ(sub->size, 0u) << "a folder holds no bytes of its own";
    if (linked) {
        const plat::FolderEntry* link = find(*entries, "link.bin");
        ASSERT_TRUE(link);
        EXPECT_TRUE(link->is_link);
        EXPECT_EQ(link->size, 0u) << "a link is never followed for its target's size";
    }
    EXPECT_FALSE(plat::list_folder_sized(core::path_to_utf8(root / "missing")));
    EXPECT_FALSE(plat::list_folder_sized(core::path_to_utf8(root / "one.txt"))) << "a file is no folder";
    fs::remove_all(root, ec);
}
