/*
 * Checks how the command line picks the program's mode and which arguments the note mode receives.
 * The first element is the program name, so the mode comes from the second, matched exactly;
 * anything else, or nothing, starts the Gui.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Startup, OnlyTheFirstArgumentChoosesAModeAndCaseCounts) {
    struct Case {
        std::vector<std::string> args;
        app::Mode mode;
    } cases[] = {
        {{"tessaloo"}, app::Mode::Gui},
        {{"tessaloo", "hook"}, app::Mode::Hook},
        {{"tessaloo", "hook", "extra"}, app::Mode::Hook},
        {{"tessaloo", "Hook"}, app::Mode::Gui},
        {{"tessaloo", "zen-cleanup"}, app::Mode::ZenCleanup},
        {{"tessaloo", "note"}, app::Mode::Note},
        {{"tessaloo", "--verbose", "note"}, app::Mode::Gui},
        {{"tessaloo", "note "}, app::Mode::Gui},
        {{"tessaloo", "guard", "role", "/p", "shell"}, app::Mode::Guard},
        {{"tessaloo", "Guard"}, app::Mode::Gui},
        {{"tessaloo", "mcp"}, app::Mode::Mcp},
        {{"tessaloo", "MCP"}, app::Mode::Gui},
        {{"tessaloo", "run", "cargo", "test"}, app::Mode::Run},
        {{"tessaloo", "Run"}, app::Mode::Gui},
    };
    // Labelled with the last argument, which tells most failures apart.
    for (const Case& c : cases) EXPECT_EQ(app::mode_of(c.args), c.mode) << c.args.back();
}

TEST(Startup, TheNoteModeGetsEveryArgumentAfterItsName) {
    std::vector<std::string> none = {"tessaloo", "note"};
    EXPECT_TRUE(app::note_arguments(none).empty());
    std::vector<std::string> some = {"tessaloo", "note", "append", "two words"};
    // Both the program name and the mode word are dropped, and an argument containing a space
    // stays whole.
    EXPECT_EQ(app::note_arguments(some), (std::vector<std::string>{"append", "two words"}));
}

}  // namespace
