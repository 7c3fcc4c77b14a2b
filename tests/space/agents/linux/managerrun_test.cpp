#include "space/agents/managerrun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "core/path.h"
#include "tests/space/agents/role_fixture.h"

namespace {

unsigned mode_of(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

using ManagerRunModes = RoleFolder;

}  // namespace

TEST_F(ManagerRunModes, the_run_folder_is_the_owners_only_and_so_are_its_files) {
    const std::string folder = agents::manager_run_folder(settings(), 51, 2);
    agents::ManagerLaunchInput in;
    in.executable = "tessaloo";
    in.token = "secret";
    in.run_folder = folder;
    const auto config = agents::manager_launch_config(in);
    ASSERT_TRUE(agents::write_manager_files(settings(), folder, config));
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(mode_of(core::path_to_utf8(std::filesystem::path(folder).parent_path())), 0700u);
    for (const auto& [path, text] : config.files) EXPECT_EQ(mode_of(path), 0600u) << path;
}
