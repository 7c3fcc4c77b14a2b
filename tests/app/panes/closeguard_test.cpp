/*
 * Raw terminal bytes go through the VT parser, and the resulting grid is paired with a report of
 * the pane's processes to decide which program closing would end. The shell marks held by the grid
 * choose which half of that report counts. The names found this way are what the close and quit
 * questions put into words.
 */
#include "app/panes/closeguard.h"

#include <gtest/gtest.h>

#include "term/vt.h"

namespace {

constexpr const char* own_prompt = "\x1b]133;A;tessaloo\x07$ ";
constexpr const char* own_command = "\x1b]133;A;tessaloo\x07$ vim notes\r\n\x1b]133;C;tessaloo\x07";

term::Terminal fed(std::string_view bytes) {
    term::Terminal t = term::new_terminal(40, 6);
    term::vt_parse(t, bytes);
    return t;
}

}  // namespace

TEST(CloseGuard, the_program_that_closing_would_end) {
    struct Case {
        std::string output;
        plat::PaneActivity activity;
        std::optional<std::string> program;
        const char* what;
    };
    // The activity holds the foreground program first and the newest child second. A mark with the
    // extra "tessaloo" field makes the child count, and only after the C mark; otherwise the
    // foreground program decides. So "sleep" as a child is ignored without marks, while "vim" as a
    // child counts after own_command.
    const Case cases[] = {
        {own_prompt, {std::nullopt, "sleep"}, std::nullopt, "the own shell at its prompt, a job in the background"},
        {own_prompt, {"htop", "htop"}, std::nullopt, "the own shell's marks win over a stray foreground group"},
        {own_command, {std::nullopt, "vim"}, "vim", "the own shell runs a command: its newest child"},
        {std::string(own_command) + "\x1b[?1049h", {std::nullopt, "vim"}, "vim", "on the alternate screen"},
        {own_command, {}, std::nullopt, "the command already ended, the prompt is not back yet"},
        {"$ ", {"htop", "htop"}, "htop", "no marks: the terminal's foreground program"},
        {"$ ", {std::nullopt, "sleep"}, std::nullopt, "no marks: a background job does not count"},
        {"\x1b]133;A\x07$ python3\r\n>>> ", {"python3", "python3"}, "python3", "other shells' marks are not trusted"},
        {"", {}, std::nullopt, "nothing runs"},
    };
    for (const Case& c : cases) EXPECT_EQ(app::running_program(fed(c.output), c.activity), c.program) << c.what;
}

// Repeated names are merged before the verb is chosen: vim, htop, vim reads as two programs with
// "are", and vim twice reads as one with "is".
TEST(CloseGuard, questions_name_the_programs) {
    EXPECT_EQ(app::close_pane_question("vim"), "Close this pane? vim is still running.");
    EXPECT_EQ(app::quit_question({"vim"}), "Quit tessaloo? vim is still running.");
    EXPECT_EQ(app::quit_question({"vim", "htop", "vim"}), "Quit tessaloo? vim and htop are still running.");
    EXPECT_EQ(app::quit_question({"vim", "htop", "less"}), "Quit tessaloo? vim, htop and less are still running.");
    EXPECT_EQ(app::close_space_question({"vim", "vim"}), "Close this space? vim is still running.");
}
