// Linux: file names differ by letter case, so a folder of another case is
// another project, with no yes of its own.
#include "space/services/approval.h"

#include <gtest/gtest.h>

#include "tests/core/project_fixture.h"

namespace {

TEST(FileCommandsLinux, a_folder_of_another_letter_case_is_another_project) {
    ProjectFolder settings;
    ASSERT_TRUE(services::approve_command(settings.dir(), "/home/ada/Shop", "npm run dev"));
    EXPECT_TRUE(services::command_approved(settings.dir(), "/home/ada/Shop", "npm run dev"));
    EXPECT_FALSE(services::command_approved(settings.dir(), "/home/ada/shop", "npm run dev"));
}

}  // namespace
