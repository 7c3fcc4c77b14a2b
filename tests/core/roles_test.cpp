#include "core/roles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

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
    // The ending is compared with case, so this file is passed over.
    roles.write("README.MD", "capital letters");
    // A lone E9 byte is Latin-1 and not valid UTF-8.
    roles.write("latin.md", "caf\xE9");
    // A folder is passed over even when its name ends in .md.
    std::filesystem::create_directories(core::path_from_utf8(roles.file("folder.md")) / "inside");

    std::map<std::string, std::string> found;
    std::vector<std::string> refused;
    for (const auto& entry : std::filesystem::directory_iterator(core::path_from_utf8(roles.dir()))) {
        auto role = core::role_from_entry(roles.dir(), entry, describe);
        // The outer check asks whether the entry is a role file at all, the inner one whether it
        // could be read.
        if (!role) continue;
        if (!*role) {
            refused.push_back(role->error());
            continue;
        }
        // Shows that the parser received the same name and text that the role carries.
        EXPECT_EQ((*role)->parsed, (*role)->name + "|" + (*role)->text);
        found[(*role)->name] = (*role)->text;
    }
    EXPECT_EQ(found, (std::map<std::string, std::string>{{"review", "---\nmodel: x\n---\nReview the change.\n"},
                                                         {"", "nameless"}}));
    // A role file that is not UTF-8 text is not read, and says so.
    EXPECT_EQ(refused, (std::vector<std::string>{roles.file("latin.md") + ": it is not UTF-8 text"}));
}

TEST(RoleFromEntry, a_file_larger_than_the_limit_is_not_read) {
    SettingsFolder roles;
    roles.write("big.md", std::string(core::kMaxRoleFileBytes + 1, 'x'));
    // The limit itself is still allowed; one byte more is refused.
    roles.write("edge.md", std::string(core::kMaxRoleFileBytes, 'x'));
    // Directory iteration has no fixed order, so the outcomes are keyed by file name.
    std::map<std::string, std::string> outcome;
    for (const auto& entry : std::filesystem::directory_iterator(core::path_from_utf8(roles.dir()))) {
        auto role = core::role_from_entry(roles.dir(), entry, describe);
        // Both files end in .md, so even the one that is too large must give a result, namely an
        // error.
        ASSERT_TRUE(role);
        outcome[core::path_to_utf8(entry.path().filename())] = *role ? "read" : role->error();
    }
    EXPECT_EQ(outcome, (std::map<std::string, std::string>{
                           {"big.md", roles.file("big.md") + ": it is larger than 1 MiB"}, {"edge.md", "read"}}));
}
