// Windows path forms of clicked text: backslashes, drive letters and the
// colon of a drive, which never reads as a line number.

#include "core/link.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/path.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;

TEST(LinkFromTextOnWindows, joins_backslash_paths_and_keeps_the_drive) {
    fs::path root = make_unique_temp_folder("tessaloo-link-win");
    fs::create_directories(root / "src");
    std::ofstream(root / "src" / "main.rs") << "x";
    std::ofstream(root / "app.log") << "x";
    std::string base = core::path_to_utf8(root);

    auto relative = core::link_from_text("src\\main.rs:42:7", base);
    ASSERT_TRUE(relative);
    EXPECT_EQ(std::get<core::LinkFile>(*relative).path, base + "\\src\\main.rs");
    EXPECT_EQ(std::get<core::LinkFile>(*relative).line, "42");

    std::string absolute = base + "\\app.log";
    auto quoted = core::link_from_text("\"" + absolute + "\",", "D:\\elsewhere");
    ASSERT_TRUE(quoted);
    EXPECT_EQ(std::get<core::LinkFile>(*quoted).path, absolute);
    EXPECT_FALSE(std::get<core::LinkFile>(*quoted).line);
    fs::remove_all(root);
}
