// Linux paths are bytes: a name that is not UTF-8 still names its file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/path.h"
#include "tests/core/temp_folder.h"

TEST(PathFromBytes, keeps_bytes_that_are_not_utf8) {
    const std::filesystem::path folder = make_unique_temp_folder("tessaloo-path-bytes");
    const std::string name = core::path_to_utf8(folder) + "/odd\xff\xfe";
    std::ofstream(core::path_from_bytes(name)) << "x";
    EXPECT_EQ(core::path_to_utf8(core::path_from_bytes(name)), name);
    EXPECT_TRUE(std::filesystem::exists(core::path_from_bytes(name)));
    EXPECT_FALSE(std::filesystem::exists(core::path_from_utf8(name)));  // that one names odd\uFFFD\uFFFD
    std::filesystem::remove_all(folder);
}
