#include "app/record.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../plat/env_fixture.h"
#include "core/file.h"
#include "core/path.h"
#include "tests/core/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(PaneRecording, EachPaneGetsItsOwnFileOfRawOutputAndResizeMarkers) {
    fs::path dir = make_unique_temp_folder("tessaloo-record-test");
    ScopedEnv env;
    env.set("TESSALOO_RECORD", core::path_to_utf8(dir));
    app::record_pane_output(7, "ls\r\n");
    app::record_pane_output(8, "other");
    app::record_pane_output(7, app::resize_marker(120, 40));
    app::record_pane_output(7, std::string("\0\xff", 2));
    auto seven = core::read_file(core::path_to_utf8(dir / "pane-7.out"));
    ASSERT_TRUE(seven);
    EXPECT_EQ(*seven, "ls\r\n" + std::string("\x1b_tessaloo-resize;120;40\x1b\\") + std::string("\0\xff", 2));
    auto eight = core::read_file(core::path_to_utf8(dir / "pane-8.out"));
    ASSERT_TRUE(eight);
    EXPECT_EQ(*eight, "other");
    fs::remove_all(dir);
}

TEST(PaneRecording, AMissingFolderOrVariableWritesNothing) {
    fs::path dir = make_unique_temp_folder("tessaloo-record-missing") / "record";
    ScopedEnv env;
    env.set("TESSALOO_RECORD", core::path_to_utf8(dir));
    app::record_pane_output(1, "bytes");
    EXPECT_FALSE(fs::exists(dir));
    env.set("TESSALOO_RECORD", std::nullopt);
    app::record_pane_output(1, "bytes");  // nothing to write to, and no failure
    EXPECT_FALSE(fs::exists(dir));
    fs::remove_all(dir.parent_path());
}

}  // namespace
