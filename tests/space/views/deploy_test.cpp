// The Deploy button.
#include "space/views/deploy.h"

#include <gtest/gtest.h>

#include "frames.h"

namespace views {
namespace {

TEST(DeployButton, toggles_its_popup) {
    test::Frames frames;
    frames.view = [&] {
        deploy_button(frames.ctx, true, [](quorl::Ctx& ctx) {
            quorl::text(ctx, "Coming later", 0, 13, quorl::theme_marker(6), false);
        });
    };
    frames.frames(2);
    EXPECT_FALSE(frames.shows("Coming later"));
    ASSERT_TRUE(frames.click("Deploy"));
    frames.frames(3);
    EXPECT_TRUE(frames.shows("Coming later"));
    ASSERT_TRUE(frames.click("Deploy"));
    frames.frames(10);
    EXPECT_FALSE(frames.shows("Coming later"));
}

}  // namespace
}  // namespace views
