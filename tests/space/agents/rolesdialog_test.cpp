#include "space/views/rolesdialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "space/agents/roles.h"
#include "tests/space/agents/role_fixture.h"

namespace {

agents::RoleEntry entry(const std::string& name, const std::string& text) {
    return agents::RoleEntry{name, text, agents::parse_role_file(name, text)};
}

const std::string kTester =
    "---\nicon: shield\nagent: codex\nallow: [src/, tests/]\nskills: [lint]\nshell: false\n---\nTest.\n";
const std::string kReviewer = "---\nicon: eye\nagent: claude\nallow: []\nskills: []\nshell: true\n---\nReview.\n";

// What the dialog asks of the window, kept.
struct TestRolesHost {
    bool project_open = true;
    std::vector<core::Toast> toasts;
    int redraws = 0;
    views::RolesHost host() {
        views::RolesHost host;
        host.project_open = [this] { return project_open; };
        host.toast = [this](core::Toast toast) { toasts.push_back(std::move(toast)); };
        host.redraw = [this] { ++redraws; };
        host.repaint = [] {};
        return host;
    }
};

class RolesDialogFiles : public RoleFolder {
protected:
    agents::ProjectRoles roles;
    views::Overlay overlay;
    TestRolesHost window;
    void SetUp() override {
        RoleFolder::SetUp();
        roles.project = project();
        roles.settings_dir = settings();
    }
    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        for (const views::RoleRecord& record : overlay.roles->roles) names.push_back(record.name);
        return names;
    }
};

}  // namespace

TEST(RolesDialog, lists_each_role_with_its_state_and_the_form_a_selection_copies) {
    agents::ProjectRoles roles;
    roles.project = "/p";
    roles.roles = {entry("tester", kTester), entry("reviewer", kReviewer), entry("broken", "no header")};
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
    EXPECT_EQ(dialog.forms[0].allow, "src/, tests/");
    EXPECT_EQ(dialog.forms[0].agent, 2);
    EXPECT_FALSE(dialog.forms[0].shell);

    // Without a project no role counts as approved.
    roles.project.clear();
    EXPECT_EQ(views::roles_dialog_for(roles, std::nullopt).roles[0].state, views::RoleFileState::waiting);
}

TEST_F(RolesDialogFiles, opens_in_a_project_only_and_shows_the_roles_again_after_each_request) {
    write_role("review", kReviewer);
    window.project_open = false;
    views::open_roles_dialog(roles, overlay, window.host());
    EXPECT_FALSE(overlay.roles);
    ASSERT_EQ(window.toasts.size(), 1u);
    EXPECT_EQ(window.toasts[0].title, "No project is open");

    window.project_open = true;
    views::open_roles_dialog(roles, overlay, window.host());
    ASSERT_TRUE(overlay.roles);
    EXPECT_TRUE(overlay.dirty);
    EXPECT_EQ(listed(), (std::vector<std::string>{"review"}));
    EXPECT_EQ(overlay.roles->roles[0].state, views::RoleFileState::waiting) << "read from its file, not yet approved";

    views::approve_role_from_dialog(roles, overlay, "review", window.host());
    EXPECT_EQ(overlay.roles->roles[0].state, views::RoleFileState::readable);

    agents::RoleForm form;
    form.name = "tester";
    form.prompt = "Write the tests.";
    views::save_role_from_dialog(roles, overlay, form, window.host());
    EXPECT_EQ(window.toasts.back().title, "Role tester saved");
    EXPECT_EQ(overlay.roles->form.name, "tester") << "the dialog opens on the saved role";

    // A save that fails keeps the form as it was typed.
    overlay.roles->form.prompt = "typed";
    views::save_role_from_dialog(roles, overlay, form, window.host());
    EXPECT_EQ(window.toasts.back().level, core::ToastLevel::Error);
    EXPECT_EQ(overlay.roles->form.prompt, "typed");

    views::delete_role_from_dialog(roles, overlay, "review", window.host());
    EXPECT_EQ(listed(), (std::vector<std::string>{"tester"}));

    // A request while the dialog is closed leaves it closed.
    overlay.roles.reset();
    views::delete_role_from_dialog(roles, overlay, "tester", window.host());
    EXPECT_FALSE(overlay.roles);
    EXPECT_TRUE(roles.roles.empty());
    EXPECT_EQ(window.redraws, 6);  // each request in a project, none without one
}
