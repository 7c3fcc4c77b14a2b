// A service's command line for cmd.exe starts the program PATH names, never
// one of the same name in the folder it runs in.
#include "plat/win32/commandword.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/path.h"
#include "plat/paths.h"
#include "plat/piped.h"
#include "tests/core/temp_folder.h"
#include "tests/plat/win32/planted.h"

namespace fs = std::filesystem;

namespace {

TEST(CommandWordWindows, a_bare_first_word_becomes_the_program_path_names) {
    const fs::path bin = make_unique_temp_folder("tessaloo-commandword-bin");
    for (const char* name : {"zznpm.cmd", "zznode.exe"}) std::ofstream(bin / name) << "";
    const std::wstring search = bin.wstring();
    const std::string npm = "\"" + core::path_to_utf8(bin / "zznpm.cmd") + "\"";
    const std::string node = "\"" + core::path_to_utf8(bin / "zznode.exe") + "\"";
    struct Case {
        std::string text;
        std::string resolved;
    };
    const Case cases[] = {
        {"zznpm run dev", npm + " run dev"},
        {"  @zznode server.js", "  @" + node + " server.js"},
        {"\"zznpm\" run dev", npm + " run dev"},
        {"zznpm&&echo done", npm + "&&echo done"},
        {"zznode.exe app.js", node + " app.js"},
        // What cmd runs itself, a path and a variable stay as written.
        {"echo. ready", "echo. ready"},
        {"set PORT=3000&& zznpm start", "set PORT=3000&& zznpm start"},
        {"cd\\", "cd\\"},
        {"ECHO hi", "ECHO hi"},
        {".\\run.bat", ".\\run.bat"},
        {"C:\\tools\\x.exe a", "C:\\tools\\x.exe a"},
        {"%NPM% run dev", "%NPM% run dev"},
        {"   ", "   "},
    };
    for (const Case& c : cases) {
        auto resolved = plat::win32::with_program_resolved(c.text, search, L".com;.exe;.bat;.cmd");
        ASSERT_TRUE(resolved) << c.text << ": " << resolved.error();
        EXPECT_EQ(*resolved, c.resolved) << c.text;
    }
    auto missing = plat::win32::with_program_resolved("zzmissing run dev", search, L".EXE;.CMD");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "zzmissing was not found on PATH");
}

TEST(CommandWordWindows, a_program_planted_in_the_service_folder_never_runs) {
    ASSERT_TRUE(fs::exists(planted::program())) << "planted_program.exe is built beside the tests";
    const fs::path here = make_unique_temp_folder("tessaloo-commandword-here");
    const fs::path bin = make_unique_temp_folder("tessaloo-commandword-path");
    planted::plant(here, "zzdev.exe");
    planted::plant(here, "zzonly.exe");
    planted::plant(bin, "zzdev.exe");
    const auto run = [&](const std::string& command) {
        plat::PipedLaunch launch;
        launch.command_line = command;
        launch.folder = core::path_to_utf8(here);
        launch.env = {{"PATH", core::path_to_utf8(bin) + ";" + plat::env("PATH").value_or("")}};
        launch.null_input = true;
        auto child = plat::start_piped(launch);
        if (child) (void)child->process.wait();
        return child.has_value() ? std::string() : child.error().message;
    };
    EXPECT_EQ(run("zzdev run"), "");
    EXPECT_TRUE(planted::ran(bin, "zzdev.exe")) << "the program on PATH ran";
    EXPECT_FALSE(planted::ran(here, "zzdev.exe")) << "the copy in the service's folder ran";
    EXPECT_EQ(run("zzonly run"), "zzonly was not found on PATH");
    EXPECT_FALSE(planted::ran(here, "zzonly.exe"));
}

}  // namespace
