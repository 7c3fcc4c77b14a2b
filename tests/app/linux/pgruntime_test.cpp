// The Install dialog's "Install the runtime" in a /bin/sh pane, with a
// stand-in for winget first on PATH that writes down where and how it ran.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/app.h"
#include "app/dispatch.h"
#include "app/panes/pane.h"
#include "core/file.h"
#include "core/path.h"
#include "tests/core/temp_folder.h"
#include "tests/plat/env_fixture.h"

namespace fs = std::filesystem;

namespace {

TEST(PostgresRuntime, installs_in_a_terminal_of_its_own_shown_over_the_page) {
    const fs::path root = make_unique_temp_folder("tessaloo-vcruntime");
    const fs::path tools = root / "tools", project = root / "shop", ran = root / "ran";
    fs::create_directories(tools);
    fs::create_directories(project);
    // "$*" joins the arguments with single spaces, so the whole command can be compared as one
    // string.
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(tools / "winget"),
                                        "#!/bin/sh\necho \"$(pwd) $*\" > '" + core::path_to_utf8(ran) + "'\n"));
    fs::permissions(tools / "winget", fs::perms::owner_all);
    ScopedEnv env;
    // Must come before the dispatch, since the pane's shell takes its PATH from this process. The
    // system folders stay for the shell's other programs.
    env.set("PATH", core::path_to_utf8(tools) + ":/usr/bin:/bin");
    {
        app::App app;
        app.settings.derived.shell = "/bin/sh";
        app.project.open.emplace();
        app.project.open->folder = core::path_to_utf8(project);
        app::dispatch(app, pg::PgAction{pg::PgKind::InstallRuntime, 0, 0, false});
        EXPECT_TRUE(app.project.toasts.empty());
        ASSERT_EQ(app.terminals.panes.size(), 1u);
        EXPECT_EQ(app.terminals.panes[0].title, "Visual C++ runtime");
        EXPECT_TRUE(app.tasks.page.page.full_page);  // the terminals, not the task page
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Stays empty until a read succeeds, which tells a command that never ran from one whose
        // line is incomplete at the deadline.
        std::optional<std::string> record;
        while (std::chrono::steady_clock::now() < until) {
            // A failed read keeps the earlier record, and a newer one replaces it whole.
            if (auto read = core::read_file(core::path_to_utf8(ran))) record = *read;
            if (record && record->find('\n') != std::string::npos) break;  // the whole line is written
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(record) << "winget was not run";
        // The project folder in front shows where the pane was started.
        EXPECT_EQ(*record, core::path_to_utf8(project) +
                               " install -e --id Microsoft.VCRedist.2015+.x64 --accept-source-agreements "
                               "--accept-package-agreements\n");
        // The shell works inside the project folder, so its pane is closed before the folder is
        // removed.
        app::close_all_panes(app.terminals);
    }
    fs::remove_all(root);
}

}  // namespace
