/*
 * Has the hooks written to a temporary settings file for a shell at a path full of quoting
 * characters, then reads the busy command back and runs it through /bin/sh. A small script at that
 * path records what it was given, so its args file proves both that the right program ran and with
 * which arguments.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "plat/paths.h"
#include "space/zen/hooks.h"

namespace fs = std::filesystem;

// The hook command runs through sh, as the agent tool runs it: quotes,
// dollars and backquotes in the shell's path must reach the program as text.
TEST(AgentHookCommand, a_strange_shell_path_runs_as_itself_through_sh) {
    auto temp = plat::make_private_temp_folder("tessaloo-hookrun");
    ASSERT_TRUE(temp) << temp.error();
    const fs::path folder = core::path_from_utf8(*temp) / "it's $HOME `touch pwned` \"q\"";
    fs::create_directories(folder);
    const fs::path shell = folder / "tessaloo_shell";
    // printf repeats its format for each argument, so the bars show where one ends: a fused
    // "--event busy" would not read as --event|busy|.
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(shell),
                                        "#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/args\"\n"));
    fs::permissions(shell, fs::perms::owner_all);
    const fs::path settings = core::path_from_utf8(*temp) / "settings.json";

    zen::HookPlaces places{core::path_to_utf8(shell), {core::path_to_utf8(settings)}, std::nullopt};
    ASSERT_TRUE(zen::strip_agent_hooks_at(places, true).empty());
    auto text = core::read_file(core::path_to_utf8(settings));
    ASSERT_TRUE(text);
    auto value = core::json_parse(*text);
    ASSERT_TRUE(value);
    const std::string command =
        *value->get("hooks")->get("UserPromptSubmit")->as_array()->at(0).get("hooks")->as_array()->at(0).get("command")->as_string();

    // The child works in the temporary folder, and leaves by _exit when exec fails, so it never
    // runs on into the parent's checks.
    const pid_t child = ::fork();
    if (child == 0) {
        ::chdir(temp->c_str());
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    auto args = core::read_file(core::path_to_utf8(folder / "args"));
    ASSERT_TRUE(args) << "the shell at the strange path did not run: " << command;
    EXPECT_EQ(*args, "notify|--event|busy|");
    // Backquotes expanded by sh would have made this file in the child's working folder.
    EXPECT_FALSE(fs::exists(core::path_from_utf8(*temp) / "pwned"));
    fs::remove_all(*temp);
}
