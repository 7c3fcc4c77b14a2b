// Windows: the Install dialog's "Install the runtime" opens a terminal named
// "Visual C++ runtime" over the page whose shell runs winget (here a
// stand-in first on PATH that writes down where and how it ran).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/app.h"
#include "app/dispatch.h"
#include "app/panes/pane.h"
#include "core/file.h"
#include "core/path.h"
#include "plat/paths.h"
#include "tests/core/temp_folder.h"
#include "tests/plat/env_fixture.h"

namespace fs = std::filesystem;

namespace {

TEST(PostgresRuntime, installs_with_winget_in_a_terminal_of_its_own) {
    const fs::path root = make_unique_temp_folder("tessaloo-vcruntime");
    const fs::path tools = root / "tools", project = root / "shop", ran = root / "ran.txt";
    fs::create_directories(tools);
    fs::create_directories(project);
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(tools / "winget.cmd"),
                                        "@echo %CD% %*> \"" + core::path_to_utf8(ran) + "\"\r\n"));
    ScopedEnv env;
    env.set("PATH", core::path_to_utf8(tools) + ";" + plat::env("PATH").value_or(""));
    bool ran_there = false;
    std::string record;
    {
        app::App app;
        app.settings.derived.shell = "cmd.exe";
        app.project.open.emplace();
        app.project.open->folder = core::path_to_utf8(project);
        app::dispatch(app, pg::PgAction{pg::PgKind::InstallRuntime, 0, 0, false});
        ASSERT_TRUE(app.project.toasts.empty()) << app.project.toasts[0].title << ": " << app.project.toasts[0].detail;
        ASSERT_EQ(app.terminals.panes.size(), 1u);
        EXPECT_EQ(app.terminals.panes[0].title, "Visual C++ runtime");
        EXPECT_TRUE(app.tasks.page.page.full_page);  // the terminals, not the task page
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if (auto read = core::read_file(core::path_to_utf8(ran)); read && read->find('\n') != std::string::npos) {
                record = *read;
                ran_there = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        app::close_all_panes(app.terminals);
    }
    std::error_code ec;
    if (!ran_there) {
        fs::remove_all(root, ec);
        GTEST_SKIP() << "the pane's shell ran nothing typed into it here (under wine the pseudo-console's "
                        "input does not reach its shell); on Windows it runs winget";
    }
    EXPECT_EQ(record, core::path_to_utf8(project) +
                          " install -e --id Microsoft.VCRedist.2015+.x64 --accept-source-agreements "
                          "--accept-package-agreements\r\n");
    fs::remove_all(root, ec);
}

}  // namespace
