// Starting programs for the command shell on this system: a name to look up
// is found in the system's folders and on PATH, never in the current folder.

#include "plat/launch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/path.h"
#include "plat/paths.h"
#include "tests/plat/win32/planted.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own for each use, so two runs at once never share one.
fs::path scratch(const char* name) { return make_unique_temp_folder(name); }

// PATH for one scope.
class PathSetTo {
public:
    explicit PathSetTo(const std::string& value) : before_(plat::env("PATH")) { plat::set_env("PATH", value); }
    ~PathSetTo() { plat::set_env("PATH", before_); }

private:
    std::optional<std::string> before_;
};

}  // namespace

TEST(StartProcessWindows, a_looked_up_name_never_runs_from_the_current_folder) {
    ASSERT_TRUE(fs::exists(planted::program())) << "planted_program.exe is built beside the tests";
    fs::path here = scratch("tessaloo-launch-planted");
    fs::path bin = scratch("tessaloo-launch-bin");
    for (const char* name : {"cmd.exe", "cmd.com", "zztool.exe"}) planted::plant(here, name);
    planted::plant(bin, "zzonpath.exe");
    planted::InFolder inside(here);
    PathSetTo path(plat::env("PATH").value_or("") + ";" + core::path_to_utf8(bin));

    // A bare name given as the file to start (a COMSPEC of "cmd.exe") is looked up the same way.
    for (auto [name, search] : {std::pair{"cmd", true}, {"cmd.exe", true}, {"cmd.exe", false}}) {
        plat::LaunchPlan plan;
        plan.program = name;
        plan.raw_command_tail = "/d /c exit 7";
        plan.search_path = search;
        auto child = plat::start_process(plan, {});
        ASSERT_TRUE(child) << child.error().message;
        auto code = child->wait();
        ASSERT_TRUE(code) << code.error().message;
        EXPECT_EQ(*code, 7) << name << ": the system's command processor ran";
    }
    EXPECT_FALSE(planted::ran(here, "cmd.exe"));
    EXPECT_FALSE(planted::ran(here, "cmd.com"));

    plat::LaunchPlan only_here;
    only_here.program = "zztool";
    only_here.search_path = true;
    auto refused = plat::start_process(only_here, {});
    ASSERT_FALSE(refused) << "the copy in the current folder was started";
    EXPECT_TRUE(refused.error().missing);

    plat::LaunchPlan on_path;
    on_path.program = "zzonpath";
    on_path.search_path = true;
    auto found = plat::start_process(on_path, {});
    ASSERT_TRUE(found) << found.error().message;
    auto code = found->wait();
    ASSERT_TRUE(code) << code.error().message;
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(planted::ran(bin, "zzonpath.exe")) << "a program on PATH is still found";
}
