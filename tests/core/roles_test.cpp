#include "core/roles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "settings_fixture.h"

namespace {

// Stands in for the coding agents' role parser: records what it was given.
std::string describe(const std::string& name, const std::string& text) { return name + "|" + text; }

}  // namespace

TEST(RoleFromEntry, reads_markdown_files_and_hands_them_to_the_parser) {
    SettingsFolder roles;
    roles.write("review.md", "---\nmodel: x\n---\nReview the change.\n");
    roles.write(".md", "nameless");
    roles.write("notes.txt", "not a role");
    roles.write("README.MD", "capital letters");
    roles.write("latin.md", "caf\xE9");
    std::filesystem::create_directories(core::path_from_utf8(roles.file("folder.md")) / "inside");

    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(core::path_from_utf8(roles.dir()))) {
        auto role = core::role_from_entry(roles.dir(), entry, describe);
        if (!role) continue;
        ASSERT_TRUE(*role) << role->error();
        EXPECT_EQ((*role)->parsed, (*role)->name + "|" + (*role)->text);
        found[(*role)->name] = (*role)->text;
    }
    EXPECT_EQ(found, (std::map<std::string, std::string>{{"review", "---\nmodel: x\n---\nReview the change.\n"},
                                                         {"", "nameless"}}));
}
