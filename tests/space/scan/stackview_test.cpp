// The Stack card: its texts, its tool rows and its two asks.
#include "space/scan/stackview.h"

#include <gtest/gtest.h>

#include "tests/space/views/frames.h"
#include "ui/widgets/widget_kit.h"

namespace scan {
namespace {

scan::App app_in(std::string dir) {
    scan::App app;
    app.dir = std::move(dir);
    return app;
}

using scan::Platform;
using scan::Tool;

TEST(DeclaredSummary, groups_by_label_largest_first_then_byte_order) {
    // Covers the thousands separator, in the total as well as in a group: 1,234 and 3 make 1,237.
    std::vector<std::string> labels(1234, "npm");
    labels.insert(labels.end(), 3, "X");
    EXPECT_EQ(declared_summary(labels), "1,237 declared: 1,234 npm \xC2\xB7 3 X");
    // Four groups of two tie on size, so bytes decide: "Go" precedes "go" because capitals have
    // lower codes, and "npm" precedes "npmx" because it is a prefix of it.
    EXPECT_EQ(declared_summary(std::vector<std::string>{"npm", "Go", "go", "npmx", "npm", "go", "Go", "npmx"}),
              "8 declared: 2 Go \xC2\xB7 2 go \xC2\xB7 2 npm \xC2\xB7 2 npmx");
    EXPECT_EQ(declared_summary(std::vector<std::string>{}), "0 declared: ");
}

TEST(StackTexts, titles_and_sentences) {
    EXPECT_EQ(app_title(scan::App{}), "The project");
    EXPECT_EQ(app_title(app_in("web")), "web");
    EXPECT_EQ(platform_sentence(Platform::Api), "Other apps talk to it");
    EXPECT_EQ(platform_sentence(std::nullopt), "The scan could not tell what it is: pick it");
    // An empty optional means that no result has arrived yet. That is not the same as a ScanResult
    // without apps, which has a text of its own in the view.
    std::optional<scan::ScanResult> none;
    EXPECT_EQ(stack_subtitle(&none), "Reading the project's manifests\xE2\x80\xA6");
    std::optional<scan::ScanResult> two = scan::ScanResult{};
    two->apps = {app_in("web"), app_in("api")};
    EXPECT_EQ(stack_subtitle(&two), "2 apps in one project, each in its own folder.");
    two->apps.pop_back();
    EXPECT_EQ(stack_subtitle(&two), "What the app is, and what it is built on, read from its manifests.");
}

// Draws the stack view from data the tests may change between frames. StackData is built anew in
// each frame, so a change to scan, choices or probe shows up in the next one. The lambda holds
// this, so an object must not be copied or moved once made. Frames that ask for neither a platform
// nor a run are not recorded, which lets the tests count asks exactly.
struct StackFrames {
    views::test::Frames frames;
    std::optional<scan::ScanResult> scan = scan::ScanResult{};
    std::vector<scan::PlatformChoice> choices;
    scan::RuntimeProbeState probe;
    std::vector<StackAsk> asks;
    StackFrames() {
        frames.view = [this] {
            StackData data{&scan, choices, &probe, true};
            StackAsk ask = stack_view(frames.ctx, data);
            if (ask.platform || ask.run) asks.push_back(ask);
        };
    }
};

TEST(StackView, an_app_overridden_by_the_user_says_what_the_scan_found) {
    StackFrames f;
    f.scan->apps = {scan::App{"web", std::string("Vite"), "5", {}, {}, Platform::Web}};
    // The choice is tied to the app by its folder, "web". It wins over the scan's Platform::Web in
    // the sentence shown, while the notice still names what the scan found.
    f.choices = {{"web", Platform::Api}};
    f.frames.frames(2);
    EXPECT_TRUE(f.frames.shows("web"));
    EXPECT_TRUE(f.frames.shows("Other apps talk to it"));
    EXPECT_TRUE(f.frames.shows("You set this. The scan found web app."));
    // An app with no folder, framework or platform, and no choice for it either, has to fall back
    // to the general texts and offer the chooser.
    f.scan->apps = {scan::App{}};
    f.choices.clear();
    f.frames.frames(2);
    EXPECT_TRUE(f.frames.shows("The project"));
    EXPECT_TRUE(f.frames.shows("No framework found in its manifests"));
    EXPECT_TRUE(f.frames.shows("What is it?"));
}

TEST(StackView, an_app_without_its_packages_says_what_installs_them) {
    StackFrames f;
    scan::App web{"web", std::string("Vite"), "5", {}, {}, Platform::Web};
    f.scan->apps = {web};
    f.frames.frames(2);
    // Checked first without a hint, so the text below can only come from the install hint and not
    // from the card itself.
    EXPECT_FALSE(f.frames.shows("No node_modules yet"));
    web.install = scan::InstallHint{"No node_modules yet", "npm install", "web"};
    f.scan->apps = {web};
    f.frames.frames(2);
    EXPECT_TRUE(f.frames.shows("No node_modules yet"));
    EXPECT_TRUE(f.frames.shows("npm install"));
}

TEST(StackView, no_app_shows_the_empty_state_with_a_chooser_for_the_whole_project) {
    StackFrames f;
    f.frames.frames(2);
    EXPECT_TRUE(f.frames.shows("Nothing to read yet"));
    ASSERT_TRUE(f.frames.click("What is it?"));
    // The chooser's entries can be clicked only after it has been drawn open, so frames must run
    // between the two clicks.
    f.frames.frames(2);
    ASSERT_TRUE(f.frames.click("Mobile app"));
    f.frames.frames(1);
    ASSERT_EQ(f.asks.size(), 1u);
    // The empty folder stands for the whole project, as there is no app to tie the choice to.
    EXPECT_EQ(f.asks[0].platform, (scan::PlatformChoice{"", Platform::Mobile}));
    // Without a result the view must not claim that there is nothing to read, since the scan has
    // not answered yet.
    f.scan.reset();
    f.frames.frames(2);
    EXPECT_FALSE(f.frames.shows("Nothing to read yet"));
}

TEST(StackView, a_fix_command_is_shown_whole_and_runs_only_on_the_second_click) {
    StackFrames f;
    scan::App app{"", {}, "", std::string("node"), {}, Platform::Web};
    app.wants = {{Tool::Node, "20", ".nvmrc"}};
    f.scan->apps = {app};
    // Node was probed but no version came back, which the view shows as "Not on PATH".
    f.probe.results = std::vector<scan::ProbeResult>{{Tool::Node, std::nullopt}};
    f.probe.installers = {"fnm"};
    f.frames.frames(2);
    EXPECT_TRUE(f.frames.shows("Not on PATH"));
    EXPECT_TRUE(f.frames.shows(".nvmrc wants 20"));
    EXPECT_TRUE(f.frames.shows("node isn't installed")) << "the problem's notice is the runtime problems card's";
    // The label is taken from install_command with the same want and installers, so the test
    // follows the command's wording and does not repeat it.
    const std::optional<scan::InstallCommand> command = scan::install_command(app.wants[0], f.probe.installers);
    ASSERT_TRUE(command);
    ASSERT_TRUE(f.frames.click(command->line()));
    f.frames.frames(2);
    // The first click only changes the button's text. An ask here would mean that a command could
    // run by a single click.
    EXPECT_TRUE(f.asks.empty());
    ASSERT_TRUE(f.frames.click("Click again to run it"));
    f.frames.frames(1);
    ASSERT_EQ(f.asks.size(), 1u);
    // The ask carries the want itself and not the command line, so the receiver has to work out
    // the command from it.
    EXPECT_EQ(f.asks[0].run, app.wants[0]);
}

TEST(StackCard, its_dependencies_button_is_asked_once_and_closes_nothing_itself) {
    views::test::Frames frames;
    std::optional<scan::ScanResult> scanned = scan::ScanResult{};
    scanned->apps = {scan::App{"web", std::string("Vite"), "5", {}, {}, Platform::Web}};
    scan::RuntimeProbeState probe;
    bool open = true;
    int asked = 0;
    frames.view = [&] {
        const StackData data{&scanned, {}, &probe, true};
        const StackAsk ask = stack_card(frames.ctx, data, open);
        // Counts every frame that raises the flag. Two frames run after the click, so a total of 1
        // means that the flag is up for one frame only.
        asked += ask.dependencies ? 1 : 0;
    };
    frames.frames(20);
    ASSERT_TRUE(frames.shows("What the app is, and what it is built on, read from its manifests."));
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(frames.click("Dependencies"));
    frames.frames(2);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(open);  // the host switches the cards
}

}  // namespace
}  // namespace scan
