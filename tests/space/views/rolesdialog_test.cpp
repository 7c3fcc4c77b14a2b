/*
 * Checks how a project's roles and their approvals become the model of the roles dialog: a state
 * and a form for each role, and the selected one.
 */
#include "space/views/rolesdialog.h"

#include <gtest/gtest.h>

#include "space/agents/roles.h"

namespace {

// Parses the very text it stores, so a text that cannot be read still makes an entry, one whose
// parse result carries the failure.
agents::RoleEntry entry(const std::string& name, const std::string& text) {
    return agents::RoleEntry{name, text, agents::parse_role_file(name, text)};
}

const std::string kTester =
    "---\nicon: shield\nagent: codex\nallow: [src/, tests/]\nskills: [lint]\nshell: false\n---\nTest.\n";
const std::string kReviewer = "---\nicon: eye\nagent: claude\nallow: []\nskills: []\nshell: true\n---\nReview.\n";

}  // namespace

TEST(RolesDialog, lists_each_role_with_its_state_and_the_form_a_selection_copies) {
    agents::ProjectRoles roles;
    roles.project = "/p";
    roles.roles = {entry("tester", kTester), entry("reviewer", kReviewer), entry("broken", "no header")};
    // An approval counts for the exact text it was given for: tester's matches its file,
    // reviewer's does not, and broken has none but is reported as unreadable all the same.
    roles.approvals = {{"tester", kTester}, {"reviewer", "an older text"}};
    const views::RolesDialog dialog = views::roles_dialog_for(roles, "reviewer");
    ASSERT_EQ(dialog.roles.size(), 3u);
    EXPECT_EQ(dialog.roles[0].state, views::RoleFileState::readable);
    EXPECT_EQ(dialog.roles[1].state, views::RoleFileState::waiting) << "changed since it was approved";
    EXPECT_EQ(dialog.roles[2].state, views::RoleFileState::unreadable);
    EXPECT_FALSE(dialog.roles[2].error.empty());
    EXPECT_EQ(dialog.roles[0].icon, "\xEE\x85\x98");  // the shield, U+E158

    EXPECT_EQ(dialog.selected, 1u);
    EXPECT_EQ(dialog.form.name, "reviewer");
    EXPECT_EQ(dialog.form.prompt, "Review.");
    EXPECT_TRUE(dialog.form.shell);
    EXPECT_FALSE(dialog.form.is_new);
    ASSERT_EQ(dialog.forms.size(), 3u);
    // The form holds the list as one line, its entries joined again with a comma and a space.
    EXPECT_EQ(dialog.forms[0].allow, "src/, tests/");
    EXPECT_EQ(dialog.forms[0].agent, 2);
    EXPECT_FALSE(dialog.forms[0].shell);

    // Without a project no role counts as approved.
    roles.project.clear();
    EXPECT_EQ(views::roles_dialog_for(roles, std::nullopt).roles[0].state, views::RoleFileState::waiting);
}
