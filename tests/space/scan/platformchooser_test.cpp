// The platform chooser.
#include "space/scan/platformchooser.h"

#include <gtest/gtest.h>

#include "tests/space/views/frames.h"

namespace scan {
namespace {

TEST(PlatformChooser, current_value_first_choice_then_scan) {
    App web_app{"web", {}, "", {}, {}, Platform::Web};
    App bare{"api", {}, "", {}, {}, Platform::Unknown};
    const std::vector<PlatformChoice> none;
    const std::vector<PlatformChoice> override_web{{"web", Platform::Desktop}};
    // Two choices under one key: the first is used, so the result is Mobile and not Api.
    const std::vector<PlatformChoice> twice{{"api", Platform::Mobile}, {"api", Platform::Api}};
    const std::vector<PlatformChoice> other_case{{"Web", Platform::Mobile}};
    // A platform the scan left Unknown comes back as no value, which lets a caller tell "not
    // known" from a real platform.
    EXPECT_EQ(chosen_platform(none, bare), std::nullopt);
    EXPECT_EQ(chosen_platform(none, web_app), Platform::Web);
    // A choice goes ahead of what the scan found: Desktop replaces the app's own Web.
    EXPECT_EQ(chosen_platform(override_web, web_app), Platform::Desktop);
    EXPECT_EQ(chosen_platform(twice, bare), Platform::Mobile);
    EXPECT_EQ(chosen_platform(other_case, web_app), Platform::Web);  // names compare byte for byte
}

TEST(PlatformChooser, texts_in_order) {
    const char* texts[] = {"Web app", "API only", "Mobile app", "Desktop app"};
    // The texts are matched by position, so a new option also needs its text at the same place in
    // the array above.
    for (std::size_t i = 0; i < std::size(kPlatformOptions); ++i)
        EXPECT_EQ(platform_text(kPlatformOptions[i]), texts[i]);
}

TEST(PlatformChooser, shows_the_placeholder_and_reports_a_pick) {
    views::test::Frames frames;
    App app{"api", {}, "", {}, {}, Platform::Unknown};
    std::vector<PlatformChoice> choices;
    std::optional<Platform> picked;
    // The view runs again in each frame, and picked is written only when the chooser returns a
    // value, so a later frame without a pick does not erase it.
    frames.view = [&] {
        if (auto p = platform_chooser(frames.ctx, choices, app)) picked = p;
    };
    frames.frames(2);
    // The placeholder shows because there is neither a choice nor a scanned platform. Clicking it
    // opens the options, so this has to come before the click on "API only".
    ASSERT_TRUE(frames.click("What is it?"));
    frames.frames(2);
    ASSERT_TRUE(frames.click("API only"));
    frames.frames(1);
    EXPECT_EQ(picked, Platform::Api);
    EXPECT_TRUE(choices.empty());  // the page records the choice after the frame
}

}  // namespace
}  // namespace scan
