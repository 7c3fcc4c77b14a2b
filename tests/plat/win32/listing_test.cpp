// Folder links as Windows makes them: a symbolic link to a folder is listed
// as a link, whatever it points at.

#include "plat/listing.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>

#include "core/path.h"
#include "tests/plat/win32/wine.h"

namespace fs = std::filesystem;

TEST(ListFolderWindows, a_symbolic_link_to_a_folder_is_a_link) {
    fs::path root = fs::temp_directory_path() / "tessaloo-listing-win-test";
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root / "sub");
    // Unprivileged creation needs developer mode on Windows; wine allows it.
    if (!CreateSymbolicLinkW((root / "link").c_str(), (root / "sub").c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        DWORD error = GetLastError();
        fs::remove_all(root, ec);
        GTEST_SKIP() << "no symbolic link can be made here (error " << error << "; Windows needs developer mode)";
    }
    if (GetFileAttributesW((root / "link").c_str()) == INVALID_FILE_ATTRIBUTES) {
        fs::remove_all(root, ec);
        ASSERT_TRUE(running_under_wine()) << "the symbolic link was reported made but is not there";
        GTEST_SKIP() << "wine's CreateSymbolicLinkW reports success but makes no link";
    }
    auto entries = plat::list_folder(core::path_to_utf8(root));
    ASSERT_TRUE(entries);
    auto link = std::find_if(entries->begin(), entries->end(), [](const plat::FolderEntry& e) { return e.name == "link"; });
    auto sub = std::find_if(entries->begin(), entries->end(), [](const plat::FolderEntry& e) { return e.name == "sub"; });
    ASSERT_NE(link, entries->end());
    ASSERT_NE(sub, entries->end());
    EXPECT_TRUE(link->is_link);
    EXPECT_FALSE(sub->is_link);
    fs::remove_all(root, ec);
}
