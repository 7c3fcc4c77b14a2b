// Windows: a project folder opened by another letter case is the same
// folder, and keeps the yes given to its commands.
#include "space/services/approval.h"

#include <gtest/gtest.h>

#include "tests/core/project_fixture.h"

namespace {

TEST(FileCommandsWindows, a_yes_holds_for_the_project_opened_by_another_letter_case) {
    ProjectFolder settings;
    ASSERT_TRUE(services::approve_command(settings.dir(), "C:\\Users\\Ada\\Shop", "npm run dev"));
    struct Case {
        const char* project;
        const char* command;
        bool approved;
    };
    const Case cases[] = {
        {"C:\\Users\\Ada\\Shop", "npm run dev", true},
        {"c:\\users\\ada\\shop", "npm run dev", true},
        {"C:\\USERS\\ADA\\SHOP", "npm run dev", true},
        {"C:\\Users\\Ada\\Shop2", "npm run dev", false},
        {"C:\\Users\\Ada\\Shop", "NPM RUN DEV", false},  // a command is the text it runs
    };
    for (const Case& c : cases)
        EXPECT_EQ(services::command_approved(settings.dir(), c.project, c.command), c.approved)
            << c.project << " " << c.command;
    // Asked again by the other case, the yes is there: nothing is added.
    ASSERT_TRUE(services::approve_command(settings.dir(), "c:\\users\\ada\\shop", "npm run dev"));
    EXPECT_EQ(settings.read("file-commands.json").find("c:\\\\users"), std::string::npos);
}

// Letters beyond A to Z match in either case as Windows names folders:
// "Café" is the folder "CAFÉ", "Ωmega" is "ωMEGA".
TEST(FileCommandsWindows, a_yes_holds_by_any_letters_case_as_windows_compares_names) {
    ProjectFolder settings;
    ASSERT_TRUE(services::approve_command(settings.dir(), "C:\\Projects\\Caf\xC3\xA9", "npm run dev"));
    ASSERT_TRUE(services::approve_command(settings.dir(), "C:\\Projects\\\xCE\xA9mega", "npm run dev"));
    struct Case {
        const char* project;
        bool approved;
    };
    const Case cases[] = {
        {"C:\\PROJECTS\\CAF\xC3\x89", true},       // CAFÉ
        {"c:\\projects\\caf\xC3\xA9", true},
        {"C:\\Projects\\\xCF\x89MEGA", true},       // ωMEGA
        {"C:\\Projects\\Cafe", false},                 // another letter, not another case
        {"C:\\Projects\\Caf\xC3\xA9s", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(services::command_approved(settings.dir(), c.project, "npm run dev"), c.approved) << c.project;
}

}  // namespace
