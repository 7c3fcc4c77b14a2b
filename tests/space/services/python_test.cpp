// Python's interpreter named as this system names it, in new and kept commands.
#include "space/services/python.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/path.h"
#include "plat/host.h"
#include "tests/app/tempdir.h"

namespace {

// A PATH of one folder holding a program file for each name given (the bare
// name with an execute bit, and name.exe for Windows' lookup).
struct FakePath {
    TempDir dir;
    explicit FakePath(const std::vector<std::string_view>& programs) {
        for (std::string_view name : programs)
            for (const std::string& file : {std::string(name), std::string(name) + ".exe"}) {
                const auto path = dir.path / file;
                std::ofstream(path) << "";
                std::filesystem::permissions(path, std::filesystem::perms::owner_all);
            }
    }
    std::string text() const { return core::path_to_utf8(dir.path); }
};

TEST(PythonHere, new_commands_name_the_interpreter_the_path_holds) {
    const std::vector<std::string_view>& names = plat::python_names();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(services::python_command_word(FakePath({names[1]}).text()), names[1]);
    // Both there: the first name is this system's own.
    EXPECT_EQ(services::python_command_word(FakePath({names[1], names[0]}).text()), names[0]);
    EXPECT_EQ(services::python_command_word(FakePath({}).text()), "python");
}

TEST(PythonHere, a_kept_command_runs_the_interpreter_this_system_has) {
    const std::string only = std::string(plat::python_names().front());
    const FakePath path({only});
    struct Case {
        std::string command;
        std::string runs;
    };
    const std::vector<Case> cases = {
        {"python app.py", only + " app.py"},
        {"python3 manage.py runserver", only + " manage.py runserver"},
        {"py -m flask run", only + " -m flask run"},
        {"python", only},
        {only + " app.py", only + " app.py"},              // already there
        {"pythonista app.py", "pythonista app.py"},        // another program
        {"uv run python app.py", "uv run python app.py"},  // Python is not the program
        {"npm run dev", "npm run dev"},
    };
    for (const Case& c : cases) EXPECT_EQ(services::with_python_here(c.command, path.text()), c.runs) << c.command;
    // No interpreter at all: the command is kept for the shell to say so.
    EXPECT_EQ(services::with_python_here("python app.py", FakePath({}).text()), "python app.py");
}

}  // namespace
