#include "app/jobs.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/file.h"
#include "tempdir.h"

TEST(FolderState, tells_missing_empty_full_and_not_a_folder) {
    TempDir dir;
    std::filesystem::create_directories(dir.path / "empty");
    std::filesystem::create_directories(dir.path / "hidden");
    std::ofstream(dir.path / "hidden" / ".keep") << "";
    std::ofstream(dir.path / "file.txt") << "x";
    EXPECT_EQ(app::folder_state(dir.file("missing")), app::FolderState::Missing);
    EXPECT_EQ(app::folder_state(dir.file("empty")), app::FolderState::Empty);
    EXPECT_EQ(app::folder_state(dir.file("hidden")), app::FolderState::HoldsEntries);
    EXPECT_EQ(app::folder_state(dir.file("file.txt")), app::FolderState::NotAFolder);
}

TEST(CreateProjectFolder, makes_the_folder_and_its_starting_project_file) {
    TempDir dir;
    ASSERT_EQ(app::create_project_folder(dir.file("a/b/shop"), false), std::nullopt);
    auto text = core::read_file(dir.file("a/b/shop/.tessaloo/project.json"));
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"platform\": \"not-sure\""), std::string::npos);
    EXPECT_NE(text->find("\"skipped\": true"), std::string::npos);
}

TEST(CreateProjectFolder, keeps_a_project_file_that_is_there) {
    TempDir dir;
    ASSERT_TRUE(core::write_file_atomic(dir.file("shop/.tessaloo/project.json"), "{\"platform\": \"web\"}\n"));
    ASSERT_EQ(app::create_project_folder(dir.file("shop"), false), std::nullopt);
    EXPECT_EQ(core::read_file(dir.file("shop/.tessaloo/project.json")).value_or(""), "{\"platform\": \"web\"}\n");
}

TEST(CreateProjectFolder, a_folder_that_cannot_be_made_says_why) {
    TempDir dir;
    std::ofstream(dir.path / "taken") << "a file";
    auto problem = app::create_project_folder(dir.file("taken/shop"), false);
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->starts_with("Couldn't make " + dir.file("taken/shop") + ": ")) << *problem;
}

TEST(ProjectName, is_the_folder_name_or_app) {
    EXPECT_EQ(app::project_name_from_path(TempDir().file("shop")), "shop");
    EXPECT_EQ(app::project_name_from_path("work/shop/"), "shop");
    EXPECT_EQ(app::project_name_from_path("/"), "app");
    EXPECT_EQ(app::project_name_from_path(""), "app");
}
