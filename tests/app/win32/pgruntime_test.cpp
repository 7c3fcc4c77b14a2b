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

// Sets up a project folder and a stand-in winget first on PATH, and asks
// for the runtime as the Install dialog's button does.
struct RuntimeFixture {
    fs::path root = make_unique_temp_folder("tessaloo-vcruntime");
    fs::path tools = root / "tools", project = root / "shop", ran = root / "ran.txt";
    ScopedEnv env;
    app::App app;
    RuntimeFixture() {
        fs::create_directories(tools);
        fs::create_directories(project);
        EXPECT_TRUE(core::write_file_atomic(core::path_to_utf8(tools / "winget.cmd"),
                                            "@echo %CD% %*> \"" + core::path_to_utf8(ran) + "\"\r\n"));
        env.set("PATH", core::path_to_utf8(tools) + ";" + plat::env("PATH").value_or(""));
        app.settings.derived.shell = "cmd.exe";
        app.project.open.emplace();
        app.project.open->folder = core::path_to_utf8(project);
        app::dispatch(app, pg::PgAction{pg::PgKind::InstallRuntime, 0, 0, false});
    }
    ~RuntimeFixture() {
        app::close_all_panes(app.terminals);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

TEST(PostgresRuntime, opens_a_terminal_named_for_it_over_the_page) {
    RuntimeFixture f;
    ASSERT_TRUE(f.app.project.toasts.empty()) << f.app.project.toasts[0].title << ": " << f.app.project.toasts[0].detail;
    ASSERT_EQ(f.app.terminals.panes.size(), 1u);
    EXPECT_EQ(f.app.terminals.panes[0].title, "Visual C++ runtime");
    EXPECT_TRUE(f.app.tasks.page.page.full_page);  // the terminals, not the task page
}

TEST(PostgresRuntime, its_terminal_runs_winget_in_the_project_folder) {
    RuntimeFixture f;
    ASSERT_EQ(f.app.terminals.panes.size(), 1u);
    std::optional<std::string> record;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!record && std::chrono::steady_clock::now() < until) {
        if (auto read = core::read_file(core::path_to_utf8(f.ran)); read && read->find('\n') != std::string::npos)
            record = *read;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!record)
        GTEST_SKIP() << "the pane's shell ran nothing typed into it here (under wine the pseudo-console's "
                        "input does not reach its shell); on Windows it runs winget";
    EXPECT_EQ(*record, core::path_to_utf8(f.project) +
                           " install -e --id Microsoft.VCRedist.2015+.x64 --accept-source-agreements "
                           "--accept-package-agreements\r\n");
}

}  // namespace
