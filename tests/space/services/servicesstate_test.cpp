// The installed packages the card shows belong to the project open now: a
// read that finishes after another project was opened is dropped.
#include "space/services/servicesstate.h"

#include <gtest/gtest.h>

namespace {

services::PackagesRead read_of(std::string project, std::string name) {
    return {std::move(project), {{"npm", std::move(name), "^1.0.0", "package.json"}}};
}

TEST(ServicesState, a_packages_read_shows_only_in_the_project_it_was_read_for) {
    services::ServicesState state;
    int repaints = 0;
    services::ServicesHost host;
    host.repaint = [&] { ++repaints; };

    host.project = "/work/old app";
    state.card.packages_reading = true;
    services::apply_packages_read(state, read_of("/work/old app", "left-pad"), host);
    ASSERT_EQ(state.card.packages.size(), 1u);
    EXPECT_EQ(state.card.packages_project, "/work/old app");
    EXPECT_FALSE(state.card.packages_reading);
    const std::uint64_t revision = state.card.packages_revision;
    EXPECT_EQ(repaints, 1);

    // The user opens another project; the old project's next read ends late.
    host.project = "/work/new app";
    state.card.packages_reading = true;
    services::apply_packages_read(state, read_of("/work/old app", "is-odd"), host);
    EXPECT_EQ(state.card.packages_project, "/work/old app");
    ASSERT_EQ(state.card.packages.size(), 1u);
    EXPECT_EQ(state.card.packages[0].name, "left-pad") << "the old project's read is not the new one's";
    EXPECT_EQ(state.card.packages_revision, revision);
    EXPECT_EQ(repaints, 1);

    // A read of a project whose path only starts like the open one's is another project's too.
    services::apply_packages_read(state, read_of("/work/new app2", "is-even"), host);
    EXPECT_EQ(state.card.packages[0].name, "left-pad");

    services::apply_packages_read(state, read_of("/work/new app", "is-even"), host);
    EXPECT_EQ(state.card.packages_project, "/work/new app");
    ASSERT_EQ(state.card.packages.size(), 1u);
    EXPECT_EQ(state.card.packages[0].name, "is-even");
    EXPECT_GT(state.card.packages_revision, revision);

    // With no project open, nothing is shown.
    host.project.clear();
    services::apply_packages_read(state, read_of("/work/new app", "left-pad"), host);
    EXPECT_EQ(state.card.packages[0].name, "is-even");
}

}  // namespace
