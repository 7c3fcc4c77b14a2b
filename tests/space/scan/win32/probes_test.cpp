// Probes by Windows rules: PATH split at ";", name.exe before name.cmd
// before name.bat in each folder, and a .cmd tool run through cmd.exe.
#include "space/scan/probes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "plat/paths.h"
#include "plat/search_path.h"
#include "tests/core/temp_folder.h"

namespace scan {
namespace {

// Owns a folder on disk from construction until the end of the test's scope.
struct Folder {
    std::filesystem::path path = make_unique_temp_folder("tessaloo-probe-win");
    ~Folder() {
        std::error_code ec;
        // The error_code form does not throw on a file system error, such as a file still in use,
        // which must not escape from a destructor.
        std::filesystem::remove_all(path, ec);
    }
    std::string text() const { return path.string(); }
    std::string file(const std::string& name) const { return (path / name).string(); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
    }
};

TEST(WindowsProbes, try_exe_then_cmd_then_bat_in_each_folder_in_order) {
    Folder first, second;
    first.write("pnpm.cmd", "@echo 1\r\n");
    first.write("pnpm.exe", "");
    first.write("yarn.bat", "@echo 1\r\n");
    second.write("yarn.cmd", "@echo 1\r\n");
    second.write("yarn.exe", "");
    second.write("deno", "");  // no extension: never a program here
    // Empty and blank entries and spaces around the folder names are all in here, and the searches
    // below must get past them.
    const std::string path = " ;;  " + first.text() + " ; " + second.text() + " ;";
    EXPECT_EQ(plat::find_program_on_path(path, "pnpm"), first.file("pnpm.exe"));
    // The folder order outranks the extension order: yarn.bat in the first folder beats yarn.exe
    // in the second.
    EXPECT_EQ(plat::find_program_on_path(path, "yarn"), first.file("yarn.bat"));
    EXPECT_EQ(plat::find_program_on_path(path, "deno"), std::nullopt);
    // pnpm and yarn can be found on this path, yet neither is listed as an installer.
    EXPECT_EQ(installers_on_path(path), std::vector<std::string>{});
}

TEST(WindowsProbes, run_a_cmd_wrapper_through_the_command_processor) {
    Folder tools;
    // In a batch file %~1 is the first argument without its quotes, so a run with --version prints
    // "--version asked" and then 9.1.0. The probe must look past the first line to find the
    // version.
    tools.write("pnpm.cmd", "@echo off\r\necho %~1 asked\r\necho 9.1.0\r\n");
    // A bare 1 is not accepted as a version, so the tool runs and still yields none.
    tools.write("yarn.cmd", "@echo off\r\necho 1\r\n");
    const std::string system = plat::env("SystemRoot").value_or("C:\\windows") + "\\system32";
    const std::string path = tools.text() + ";" + system;
    EXPECT_EQ(probe_tool(path, Tool::Pnpm), (ProbeResult{Tool::Pnpm, "9.1.0"}));
    EXPECT_EQ(probe_tool(path, Tool::Yarn), (ProbeResult{Tool::Yarn, std::nullopt}));
    auto output = run_for_output(tools.file("pnpm.cmd"), {"--version"}, path, kProbeTimeLimit);
    // Stops here if the run gave nothing, since the next line reads through output.
    ASSERT_TRUE(output);
    EXPECT_NE(output->find("--version asked"), std::string::npos) << *output;
}

}  // namespace
}  // namespace scan
