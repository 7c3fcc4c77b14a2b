/*
 * Drives the dependency feature's state through its requests and events, with the host's thread,
 * clock and posting replaced by local functions. A request marks the state as checking and hands a
 * job to the host; the job posts a finished event, and applying that event stores the result,
 * saves it under its project and returns a message for the user. Loading another project stops the
 * running job and replaces the kept check.
 */
#include "space/deps/feature.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "space/deps/checkfile.h"
#include "tests/core/temp_folder.h"

TEST(DependencyFeature, a_vulnerability_link_escapes_its_identifier) {
    EXPECT_EQ(deps::vulnerability_link("GHSA-2p57-rm9w-gvfp"), "https://osv.dev/vulnerability/GHSA-2p57-rm9w-gvfp");
    // Slash, question mark, equals sign, blank and hash are percent-encoded, which keeps the
    // identifier inside one path segment.
    EXPECT_EQ(deps::vulnerability_link("a/../b?c=1 #x"), "https://osv.dev/vulnerability/a%2F..%2Fb%3Fc%3D1%20%23x");
}

TEST(DependencyFeature, a_finished_check_is_kept_saved_and_told) {
    const auto project = make_unique_temp_folder("tessaloo-deps-feature");
    deps::DepsState state;
    state.checking = true;
    // The 1 after the time 7 counts a failed lookup, and the title below therefore says "in part".
    const deps::DepsCheck check{{{"npm", "left-pad", "1.2.0", "1.3.0", {}}}, 7, 1, true};
    deps::Event event = deps::CheckFinished{project.string(), check};
    const auto toast = deps::apply_event(state, event);
    EXPECT_FALSE(state.checking);
    EXPECT_EQ(state.updates.check, check);
    EXPECT_EQ(deps::load_dependency_check(project.string()), check);
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->title, "Checked, in part");

    // A file where the .tessaloo folder goes: the result stays shown and the user is told.
    const auto blocked = make_unique_temp_folder("tessaloo-deps-feature");
    std::ofstream(blocked / ".tessaloo") << "not a folder";
    deps::Event again = deps::CheckFinished{blocked.string(), check};
    const auto unsaved = deps::apply_event(state, again);
    ASSERT_TRUE(unsaved);
    EXPECT_EQ(unsaved->title, "The dependency check was not saved");
    EXPECT_TRUE(unsaved->detail.starts_with(deps::deps_check_path(blocked.string()) + ": ")) << unsaved->detail;
    EXPECT_EQ(state.updates.check, check);

    // A failed outcome carries an error text and no check, so there is nothing to replace the kept
    // one with.
    deps::Event failed = deps::CheckFinished{project.string(), std::unexpected(std::string("offline"))};
    EXPECT_EQ(deps::apply_event(state, failed)->title, "The dependencies were not checked");
    EXPECT_EQ(state.updates.check, check);  // the last good result stays
    std::filesystem::remove_all(project);
    std::filesystem::remove_all(blocked);
}

TEST(DependencyFeature, one_check_at_a_time_of_the_declared_packages) {
    std::vector<std::function<void()>> started;
    std::vector<deps::Event> posted;
    const std::vector<deps::Declared> declared = {{"maven", "junit", "4.12", "pom.xml", false}};
    deps::DepsHost host;
    host.project = "/p";
    host.declared = &declared;
    host.post = [&](deps::Event event) { posted.push_back(std::move(event)); };
    // Stores the job without running it, which holds the first check open while the second request
    // arrives and must start nothing.
    host.start_thread = [&](std::function<void()> body) {
        started.push_back(std::move(body));
        return true;
    };
    host.now_seconds = [] { return std::uint64_t{42}; };
    deps::DepsState state;
    deps::handle_request(state, deps::request::CheckDependencies{}, host);
    deps::handle_request(state, deps::request::CheckDependencies{}, host);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(state.checking);
    // Runs the job on this thread, so the posted event can be inspected straight away.
    started[0]();
    ASSERT_EQ(posted.size(), 1u);
    const auto& finished = std::get<deps::CheckFinished>(posted[0]);
    EXPECT_EQ(finished.project, "/p");
    ASSERT_TRUE(finished.outcome);
    // The time is the fake clock's 42. The package keeps its requirement 4.12 and an empty latest
    // version, while pom.xml is not carried into the result.
    EXPECT_EQ(*finished.outcome, (deps::DepsCheck{{{"maven", "junit", "4.12", "", {}}}, 42, 0, true}));

    deps::DepsHost unread = host;
    // A null list differs from an empty one: with it no check may start.
    unread.declared = nullptr;
    deps::DepsState fresh;
    EXPECT_FALSE(deps::check_dependency_updates(fresh, unread));
}

TEST(DependencyFeature, another_project_starts_free_of_the_last_ones_check_and_job) {
    const auto first = make_unique_temp_folder("tessaloo-deps-feature");
    const auto second = make_unique_temp_folder("tessaloo-deps-feature");
    ASSERT_TRUE(deps::save_dependency_check({{}, 5, 0, true}, second.string()));
    deps::DepsState state;
    deps::load_dependency_state(state, first.string());
    EXPECT_FALSE(state.updates.check);
    // Sets up a job still running for the first project when the second is opened.
    state.checking = true;
    state.updates.run.emplace();
    // Takes its own handle to the flag first, since the load empties run and the flag has to be
    // readable afterwards.
    const auto stop = state.updates.run->stop;
    deps::load_dependency_state(state, second.string());
    EXPECT_TRUE(stop->load());
    EXPECT_FALSE(state.checking);
    EXPECT_FALSE(state.updates.run);
    EXPECT_EQ(state.updates.check, (deps::DepsCheck{{}, 5, 0, true}));
    std::filesystem::remove_all(first);
    std::filesystem::remove_all(second);
}
