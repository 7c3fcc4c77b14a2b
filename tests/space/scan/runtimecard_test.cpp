// The runtime rows and problems card in a headless window: what each
// problem says, and an Install that runs only on its second click.
#include "space/scan/runtimecard.h"

#include <gtest/gtest.h>

#include "plat/host.h"

#include "tests/ui/widget_screen.h"

namespace scan {
namespace {

using quorl::testing::WidgetScreen;

// Winget is named only where it is the system's installer.
const std::string no_installer_text =
    plat::installs_with_winget()
        ? "go.mod asks for go, and PATH has none. No version manager or winget was found to install it with."
        : "go.mod asks for go, and PATH has none. No version manager was found to install it with.";

// The second argument lists the installers found. A notice has a heading, a body and the command
// that Install would run; the command is empty where there is nothing to run.
TEST(ProblemNotice, says_what_is_wrong_and_what_install_runs) {
    // The range >=20 is shown as written in the text, but the command takes the bare number: fnm
    // install 20.
    const ProblemRow old_node{{Tool::Node, ">=20", ".nvmrc"}, RuntimeStatus::Mismatch, "18.19.0"};
    EXPECT_EQ(problem_notice(old_node, {"fnm"}),
              (ProblemNotice{".nvmrc wants node >=20, PATH runs 18.19.0",
                             "PATH runs node 18.19.0, which .nvmrc doesn't take (>=20). Install runs, with fnm: fnm install 20",
                             "fnm install 20"}));

    // With no file to name, the body says "The app". Although winget is there, npm gets no command
    // of its own, because it arrives with Node.
    const ProblemRow no_npm{{Tool::Npm, "", ""}, RuntimeStatus::Missing, std::nullopt};
    EXPECT_EQ(problem_notice(no_npm, {"winget"}),
              (ProblemNotice{"npm isn't installed",
                             "The app asks for npm, and PATH has none. npm comes with Node: install Node.", std::nullopt}));

    // Finding fnm doesn't help here: it installs Node and not Go, so the text is the same as with
    // no installer at all.
    const ProblemRow no_go{{Tool::Go, "1.22", "go.mod"}, RuntimeStatus::Missing, std::nullopt};
    EXPECT_EQ(problem_notice(no_go, {"fnm"}), (ProblemNotice{"go isn't installed", no_installer_text, std::nullopt}));
    // The system's own package manager is named where nothing here installs.
    EXPECT_EQ(problem_notice(no_go, {"fnm", "apt-get"}).body,
              "go.mod asks for go, and PATH has none. Install it with the system's package manager: "
              "sudo apt-get install golang");

    // Pipenv is installed through pip, so a command exists even with an empty list of installers.
    // Only its end is compared, since what stands before -m is not fixed by this test.
    const ProblemRow no_pipenv{{Tool::Pipenv, "", "Pipfile"}, RuntimeStatus::Missing, std::nullopt};
    const std::optional<std::string> pip = problem_notice(no_pipenv, {}).command;
    ASSERT_TRUE(pip);
    EXPECT_TRUE(pip->ends_with(" -m pip install --user pipenv")) << *pip;

    // The wanted version becomes part of a command, so one that holds blanks or an & gives no
    // command, even though rustup could install Rust.
    const ProblemRow odd_rust{{Tool::Rust, "stable & calc", "rust-toolchain"}, RuntimeStatus::Missing, std::nullopt};
    EXPECT_EQ(problem_notice(odd_rust, {"rustup"}),
              (ProblemNotice{"rust isn't installed",
                             "rust-toolchain asks for rust, and PATH has none. The version in rust-toolchain can't be "
                             "used in an install command",
                             std::nullopt}));
}

// Draws the card with state that a test may change between frames, and collects what the card asks
// to have installed. The screen is declared last, so the members its lambda reads are made before
// it and destroyed after it.
struct Card {
    std::vector<ToolRequirement> wants;
    RuntimeProbeState probe;
    bool install_allowed = true;
    std::vector<ToolRequirement> chosen;
    // The lambda keeps this, so a Card must stay where it was made and not be copied or moved.
    WidgetScreen screen{[this](quorl::Ctx& ctx) {
        if (auto asked = runtime_problems_card(ctx, wants, probe, install_allowed)) chosen.push_back(*asked);
    }};
    Card() {
        screen.ctx.window_width = 1000;
        screen.ctx.window_height = 700;
    }
    bool shows(std::string_view text) const { return screen.text_node(text) != nullptr; }
    // Returns false if the text isn't on screen; the tests wrap it in ASSERT_TRUE, as the checks
    // after a missed click would mean nothing.
    bool click(std::string_view text) {
        const quorl::Node* node = screen.text_node(text);
        if (!node) return false;
        screen.click_centre(quorl::testing::rect(*node));
        return true;
    }
};

TEST(RuntimeProblemsCard, install_needs_a_second_click) {
    Card card;
    // Python has no wanted version, so the 3.12.1 found will do and gives a row without a problem.
    // Node is missing and gives both.
    card.wants = {{Tool::Node, ">=20", ".nvmrc"}, {Tool::Python, "", "pyproject.toml"}};
    card.probe.results = std::vector<ProbeResult>{{Tool::Node, std::nullopt}, {Tool::Python, "3.12.1"}};
    card.probe.installers = {"fnm"};
    card.screen.frames(2);
    EXPECT_TRUE(card.shows("node isn't installed"));
    EXPECT_TRUE(card.shows("Not on PATH"));
    EXPECT_TRUE(card.shows("3.12.1"));
    EXPECT_TRUE(card.shows("named by pyproject.toml"));
    EXPECT_FALSE(card.shows("python isn't installed"));

    ASSERT_TRUE(card.click("fnm install 20")) << "the button shows the whole command";
    card.screen.frames(2);
    // The first click only changes the button's text; nothing has been asked for yet.
    EXPECT_TRUE(card.chosen.empty()) << "one click ran the installer";
    ASSERT_TRUE(card.click("Click again to run it"));
    // No frames are drawn between the click and this check, so the click itself must run the card
    // and deliver the request, exactly once.
    ASSERT_EQ(card.chosen.size(), 1u);
    EXPECT_EQ(card.chosen[0], (ToolRequirement{Tool::Node, ">=20", ".nvmrc"}));
}

TEST(RuntimeProblemsCard, install_waits_while_another_runs) {
    Card card;
    card.wants = {{Tool::Node, ">=20", ".nvmrc"}};
    card.probe.results = std::vector<ProbeResult>{{Tool::Node, "18.0.0"}};
    card.probe.installers = {"nvm"};
    // The problem is still shown and its button is still there to click, but the click must not
    // bring up the second step.
    card.install_allowed = false;
    card.screen.frames(2);
    EXPECT_TRUE(card.shows(".nvmrc wants node >=20, PATH runs 18.0.0"));
    ASSERT_TRUE(card.click("nvm install 20"));
    card.screen.frames(2);
    EXPECT_FALSE(card.shows("Click again to run it"));
    EXPECT_TRUE(card.chosen.empty());
}

TEST(RuntimeProblemsCard, shows_each_body_text) {
    Card card;
    // These give three different bodies: nvm can install Node, npm points to Node, and Go has no
    // installer that fits.
    card.wants = {{Tool::Node, ">=20", ".nvmrc"}, {Tool::Npm, "", "package.json"}, {Tool::Go, "1.22", "go.mod"}};
    card.probe.results = std::vector<ProbeResult>{{Tool::Node, "18.0.0"}, {Tool::Npm, std::nullopt}, {Tool::Go, std::nullopt}};
    card.probe.installers = {"nvm"};
    card.screen.frames(2);
    EXPECT_TRUE(card.shows("PATH runs node 18.0.0, which .nvmrc doesn't take (>=20). Install runs, with nvm: nvm install 20"));
    EXPECT_TRUE(card.shows("package.json asks for npm, and PATH has none. npm comes with Node: install Node."));
    EXPECT_TRUE(card.shows(no_installer_text));
}

TEST(RuntimeRows, wait_for_the_first_probe_then_say_not_read) {
    Card card;
    card.wants = {{Tool::Deno, "", "deno.json"}};
    card.screen.frames(2);
    EXPECT_FALSE(card.shows("Not read"));  // a spinner until a probe answers
    // The results now exist but hold no entry for Deno. That differs from no results at all, where
    // the row is still waiting, and from an entry without a version, which reads "Not on PATH".
    card.probe.results = std::vector<ProbeResult>{{Tool::Node, "20.0.0"}};
    card.screen.frames(2);
    EXPECT_TRUE(card.shows("Not read"));
    EXPECT_TRUE(card.shows("named by deno.json"));
}

}  // namespace
}  // namespace scan
