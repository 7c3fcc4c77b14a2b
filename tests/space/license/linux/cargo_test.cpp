// The cargo reader against stand-in cargo programs: shell scripts, so Linux only.
#include "space/license/readers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "tests/core/project_fixture.h"

using license::UnreadReason;

TEST(CargoReader, a_cargo_that_does_not_answer_is_ended_at_the_limit) {
    ProjectFolder project;
    // With exec the shell becomes the sleep, so the process to be ended is the sleeping one itself
    // and no child outlives it.
    project.write("cargo", "#!/bin/sh\nexec sleep 600\n");
    // Without the execute permission the script couldn't start, and the test would meet a
    // different failure than the limit.
    std::filesystem::permissions(project.file("cargo"), std::filesystem::perms::owner_all);
    license::CargoAsk ask{project.file("cargo"), std::chrono::milliseconds(300)};
    const auto started = std::chrono::steady_clock::now();
    auto read = license::read_cargo(project.dir(), ask);
    ASSERT_FALSE(read);
    // The bound is far above the 300 ms limit, to allow for a slow machine, and far below the 600
    // s sleep, so it still proves that the read didn't wait for the script.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    EXPECT_EQ(read.error(), (license::ReadFailure{UnreadReason::OfflineReadFailed, "cargo did not answer within 300 ms"}));
    // The text uses whole seconds for the default limit, but milliseconds for 300 ms.
    EXPECT_EQ(license::cargo_silent_text(license::CargoAsk{}.limit), "cargo did not answer within 30 s");
}

TEST(CargoReader, a_failing_or_missing_cargo_fails) {
    ProjectFolder project;
    project.write("cargo", "#!/bin/sh\necho 'error: no Cargo.toml' >&2\nexit 101\n");
    std::filesystem::permissions(project.file("cargo"), std::filesystem::perms::owner_all);
    auto failed = license::read_cargo(project.dir(), {project.file("cargo")});
    ASSERT_FALSE(failed);
    // What cargo wrote to its error output becomes part of the detail, without the line end.
    EXPECT_EQ(failed.error().detail, "cargo metadata failed: error: no Cargo.toml");
    auto missing = license::read_cargo(project.dir(), {project.file("no-such-cargo")});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().reason, UnreadReason::OfflineReadFailed);
}
