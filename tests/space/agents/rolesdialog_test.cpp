#include "space/agents/rolesdialog.h"

#include <gtest/gtest.h>

#include <optional>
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
    agents::RolesHost host() {
        agents::RolesHost host;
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
    std::optional<agents::RolesDialog> dialog;  // as the App keeps it beside the overlay
    views::Overlay overlay;
    TestRolesHost window;
    void SetUp() override {
        RoleFolder::SetUp();
        roles.project = project();
        roles.settings_dir = settings();
    }
    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        for (const agents::RoleRecord& record : dialog->roles) names.push_back(record.name);
        return names;
    }
};

}  // namespace

TEST(RolesDialog, lists_each_role_with_its_state_and_the_form_a_selection_copies) {
    agents::ProjectRoles roles;
    roles.project = "/p";
    roles.roles = {entry("tester", kTester), entry("reviewer", kReviewer), entry("broken", "no header")};
    roles.approvals = {{"tester", kTester}, {"reviewer", "an older text"}};
    const agents::RolesDialog dialog = agents::roles_dialog_for(roles, "reviewer");
    ASSERT_EQ(dialog.roles.size(), 3u);
    EXPECT_EQ(dialog.roles[0].state, agents::RoleFileState::readable);
    EXPECT_EQ(dialog.roles[1].state, agents::RoleFileState::waiting) << "changed since it was approved";
    EXPECT_EQ(dialog.roles[2].state, agents::RoleFileState::unreadable);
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
    EXPECT_EQ(agents::roles_dialog_for(roles, std::nullopt).roles[0].state, agents::RoleFileState::waiting);
}

TEST_F(RolesDialogFiles, opens_in_a_project_only_and_shows_the_roles_again_after_each_request) {
    write_role("review", kReviewer);
    window.project_open = false;
    agents::open_roles_dialog(roles, dialog, overlay, window.host());
    EXPECT_FALSE(dialog);
    ASSERT_EQ(window.toasts.size(), 1u);
    EXPECT_EQ(window.toasts[0].title, "No project is open");

    window.project_open = true;
    agents::open_roles_dialog(roles, dialog, overlay, window.host());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(overlay.feature_dialog_open);
    EXPECT_TRUE(overlay.dirty);
    EXPECT_EQ(listed(), (std::vector<std::string>{"review"}));
    EXPECT_EQ(dialog->roles[0].state, agents::RoleFileState::waiting) << "read from its file, not yet approved";

    agents::approve_role_from_dialog(roles, dialog, overlay, "review", window.host());
    EXPECT_EQ(dialog->roles[0].state, agents::RoleFileState::readable);

    agents::RoleForm form;
    form.name = "tester";
    form.prompt = "Write the tests.";
    agents::save_role_from_dialog(roles, dialog, overlay, form, window.host());
    EXPECT_EQ(window.toasts.back().title, "Role tester saved");
    EXPECT_EQ(dialog->form.name, "tester") << "the dialog opens on the saved role";

    // A save that fails keeps the form as it was typed.
    dialog->form.prompt = "typed";
    agents::save_role_from_dialog(roles, dialog, overlay, form, window.host());
    EXPECT_EQ(window.toasts.back().level, core::ToastLevel::Error);
    EXPECT_EQ(dialog->form.prompt, "typed");

    agents::delete_role_from_dialog(roles, dialog, overlay, "review", window.host());
    EXPECT_EQ(listed(), (std::vector<std::string>{"tester"}));

    // A request while the dialog is closed leaves it closed.
    dialog.reset();
    agents::delete_role_from_dialog(roles, dialog, overlay, "tester", window.host());
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(roles.roles.empty());
    EXPECT_EQ(window.redraws, 6);  // each request in a project, none without one
}
