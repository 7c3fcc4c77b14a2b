// Set-up commands through the Windows command processor.
#include "space/git/setup.h"
#include "space/services/setupcommand.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/path.h"

TEST(SetupCommandWindows, runs_through_cmd_and_names_the_last_line_of_a_failure) {
    const auto folder = std::filesystem::temp_directory_path() / "tessaloo-setup-cmd";
    std::filesystem::create_directories(folder);
    std::vector<std::string> lines;
    auto log = [&](std::uint8_t, std::string_view line) { lines.emplace_back(line); };
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    const std::string where = core::path_to_utf8(folder);

    auto ok = services::run_setup_command("echo made> made.txt& echo done", where, log, cancel);
    EXPECT_TRUE(ok) << ok.error();
    EXPECT_TRUE(std::filesystem::exists(folder / "made.txt"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "done");

    auto failed = services::run_setup_command("echo one& exit /b 3", where, log, cancel);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "echo failed (exit code 3): one");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
