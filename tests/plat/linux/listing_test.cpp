// Linux names are bytes: one that is not UTF-8 is listed, but has no name
// the program can show.

#include "plat/listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/file.h"

namespace fs = std::filesystem;

TEST(ListFolderLinux, a_name_that_is_not_utf8_has_no_entry_name) {
    fs::path root = fs::temp_directory_path() / "tessaloo-listing-bytes-test";
    fs::remove_all(root);
    fs::create_directories(root / "caf\xE9");
    fs::create_directories(root / "ok");
    auto entries = plat::list_folder(root.string());
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    for (const plat::FolderEntry& entry : *entries) {
        if (entry.name == "ok")
            EXPECT_EQ(plat::entry_name(entry), "ok");
        else
            EXPECT_EQ(plat::entry_name(entry), std::nullopt) << "the raw name stays usable as a path";
    }
    fs::remove_all(root);
}
