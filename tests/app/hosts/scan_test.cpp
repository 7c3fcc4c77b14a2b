#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"
#include "app/dispatch.h"
#include "space/scan/platforms.h"
#include "tests/app/opened.h"

namespace {

// The Stack card's platform choice is the scan's own request in the page's
// frame list, and is saved in project.json once the frame's requests are applied.
TEST(StackRequests, a_platform_choice_of_the_card_is_saved_for_the_project) {
    test::OpenedApp o;
    o.open();
    const scan::PlatformChoice choice{"web", scan::Platform::Api};
    o.app.tasks.page.actions.push_back(scan::SetPlatform{choice});
    app::dispatch_page_actions(o.app);
    EXPECT_TRUE(o.app.tasks.page.actions.empty());
    const scan::ProjectSettings saved = scan::read_project_settings(o.folder());
    EXPECT_EQ(saved.platforms, (std::vector<scan::PlatformChoice>{choice}));
}

}  // namespace
