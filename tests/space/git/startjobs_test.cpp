/*
 * Runs create_project_folder on real temporary folders, where nullopt means success and a string
 * says what went wrong.
 */
#include "space/git/startjobs.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/file.h"
#include "tests/app/tempdir.h"

TEST(CreateProjectFolder, makes_the_folder_and_its_starting_project_file) {
    TempDir dir;
    // Neither a nor a/b exists yet, so the whole chain of folders has to be made.
    ASSERT_EQ(git::create_project_folder(dir.file("a/b/shop"), false), std::nullopt);
    auto text = core::read_file(dir.file("a/b/shop/.tessaloo/project.json"));
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"platform\": \"not-sure\""), std::string::npos);
    EXPECT_NE(text->find("\"skipped\": true"), std::string::npos);
}

TEST(CreateProjectFolder, keeps_a_project_file_that_is_there) {
    TempDir dir;
    ASSERT_TRUE(core::write_file_atomic(dir.file("shop/.tessaloo/project.json"), "{\"platform\": \"web\"}\n"));
    ASSERT_EQ(git::create_project_folder(dir.file("shop"), false), std::nullopt);
    EXPECT_EQ(core::read_file(dir.file("shop/.tessaloo/project.json")).value_or(""), "{\"platform\": \"web\"}\n");
}

TEST(CreateProjectFolder, a_folder_that_cannot_be_made_says_why) {
    TempDir dir;
    // The unnamed stream closes at the end of this statement, so a plain file already stands where
    // a parent folder is needed.
    std::ofstream(dir.path / "taken") << "a file";
    auto problem = git::create_project_folder(dir.file("taken/shop"), false);
    ASSERT_TRUE(problem);
    // Only the start is compared, as the reason after it can differ between systems.
    EXPECT_TRUE(problem->starts_with("Couldn't make " + dir.file("taken/shop") + ": ")) << *problem;
}
