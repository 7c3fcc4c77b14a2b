/*
 * Checks the one-line summary of an app: framework, UI libraries, runtime and package manager,
 * joined by middle dots.
 */
#include "space/scan/stackline.h"

#include <gtest/gtest.h>

namespace {

using scan::LibraryRole;

scan::App app(std::optional<std::string> framework, std::string version, std::vector<scan::LibraryUse> libs) {
    scan::App a;
    a.framework = std::move(framework);
    a.version = std::move(version);
    a.libs = std::move(libs);
    return a;
}

TEST(StackLine, joins_what_is_known) {
    // Turbopack is missing from the line below because of its Build role.
    scan::App next = app("Next.js", "14", {{"React", "18", LibraryRole::Ui}, {"Turbopack", "", LibraryRole::Build}});
    next.runtime = "Node 20.11";
    next.pm = "pnpm 9";
    EXPECT_EQ(scan::app_stack_line(next), "Next.js 14 \xC2\xB7 React 18 \xC2\xB7 Node 20.11 \xC2\xB7 pnpm 9");
    EXPECT_EQ(scan::app_stack_line(scan::App{}), "");
}

TEST(StackLine, the_framework_is_not_shown_twice) {
    const scan::App react = app("React", "", {{"React", "18", LibraryRole::Ui}, {"Chakra UI", "2", LibraryRole::Ui}});
    EXPECT_EQ(scan::app_stack_line(react), "React \xC2\xB7 Chakra UI 2");
    // Vite has a version and there is no framework, yet it is still left out, so the role alone
    // decides.
    const scan::App plain = app(std::nullopt, "", {{"Vite", "5", LibraryRole::Build}, {"Vue", "3", LibraryRole::Ui}});
    EXPECT_EQ(scan::app_stack_line(plain), "Vue 3");
}

}  // namespace
