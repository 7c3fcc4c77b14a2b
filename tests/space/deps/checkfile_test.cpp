/*
 * Round-trips a dependency check through its JSON file and its text form, then feeds the parser
 * damaged input. Saving and loading start from a project folder, while parsing works on text
 * alone. Text without a usable time or found list gives no check, whereas odd values in lesser
 * fields fall back to defaults.
 */
#include "space/deps/checkfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/file.h"
#include "tests/core/temp_folder.h"

TEST(DependencyCheckFile, writes_every_member_and_reads_back_the_same) {
    const auto project = make_unique_temp_folder("tessaloo-deps-file");
    // The quoted title exercises escaping, and the empty version and empty vulnerability list must
    // survive the trip too.
    const deps::DepsCheck check{{{"npm", "left-pad", "^1.2.0", "1.3.0",
                                  {{"GHSA-1", "Bad \"quote\"", "1.2.5", deps::Severity::Critical},
                                   {"GHSA-2", "", "", deps::Severity::Unknown}},
                                  "1.9.4"},
                                 {"pypi", "flask", "==3.0", "", {}}},
                                1700000000,
                                2,
                                false};
    ASSERT_TRUE(deps::save_dependency_check(check, project.string()));  // .tessaloo made on the way
    const std::string text = core::read_file(deps::deps_check_path(project.string())).value();
    EXPECT_NE(text.find("\"severity\": \"critical\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"severity\": \"unknown\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"vulns\": []"), std::string::npos) << text;
    // Compares offsets in the text, which pins the order the keys are written in.
    EXPECT_LT(text.find("\"time\""), text.find("\"failed\""));
    EXPECT_LT(text.find("\"osv\""), text.find("\"found\""));
    EXPECT_EQ(deps::load_dependency_check(project.string()), check);

    EXPECT_EQ(deps::parse_dependency_check(deps::dependency_check_text({{}, 9, 0, true})),
              (deps::DepsCheck{{}, 9, 0, true}));
    std::filesystem::remove_all(project);
}

TEST(DependencyCheckFile, a_damaged_file_reads_as_none) {
    // The time must be plain digits that fit 64 bits: 1e3 is refused though it is a whole number,
    // and 18446744073709551616 is one past the largest value.
    const char* damaged[] = {
        "{broken", "[]", R"({"time":"12","found":[]})", R"({"time":1.5,"found":[]})", R"({"time":-1,"found":[]})",
        R"({"time":1e3,"found":[]})", R"({"time":1})", R"({"time":18446744073709551616,"found":[]})",
    };
    for (const char* text : damaged) EXPECT_EQ(deps::parse_dependency_check(text), std::nullopt) << text;
    // Wrong types become defaults here: failed "x" reads as 0, osv 1 as false, and the bare 7 as
    // an empty package. HIGH shows that severity ignores case.
    const auto odd = deps::parse_dependency_check(R"({"time":3,"failed":"x","osv":1,"found":[7,{"name":"a","vulns":[{"id":"b","severity":"HIGH"}]}]})");
    ASSERT_TRUE(odd);
    EXPECT_EQ(*odd, (deps::DepsCheck{{{}, {"", "a", "", "", {{"b", "", "", deps::Severity::High}}}}, 3, 0, false}));
}

TEST(DependencyCheckFile, an_unreadable_file_is_not_written_over) {
    const auto project = make_unique_temp_folder("tessaloo-deps-file");
    const std::string path = deps::deps_check_path(project.string());
    std::filesystem::create_directories(std::filesystem::path(path));  // a folder where the file goes: unreadable
    const auto saved = deps::save_dependency_check({{}, 1, 0, true}, project.string());
    EXPECT_FALSE(saved);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    std::filesystem::remove_all(project);
}
