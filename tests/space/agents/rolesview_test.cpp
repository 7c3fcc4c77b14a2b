// The roles editor, its footer and the Roles dialog's sheet as the main
// window draws it through its dialog slot.
#include "space/agents/rolesview.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "space/views/input.h"
#include "tests/space/views/frames.h"
#include "tests/space/views/screen.h"
#include "ui/widgets/sheet.h"

namespace agents {
namespace {

using views::test::Frames;
using views::test::Screen;
namespace test = views::test;

TEST(RolesEditor, name_rules_and_save) {
    const std::pair<const char*, std::optional<std::string>> names[] = {
        {"tester", std::nullopt},
        {"", std::nullopt},
        {"../x", "Use lowercase letters, digits and '-'"},
        {"Tester", "Use lowercase letters, digits and '-'"},
        {"shell", "\"shell\" and \"agent\" are taken"},
        {"agent", "\"shell\" and \"agent\" are taken"},
    };
    for (const auto& [name, problem] : names) EXPECT_EQ(role_name_problem(name), problem) << name;

    agents::RoleForm form = new_role_form();
    EXPECT_FALSE(form.shell);
    EXPECT_TRUE(form.is_new);
    form.prompt = "You fix failing tests.";
    for (auto [name, ok] : {std::pair{"../x", false}, {"shell", false}, {"", false}, {"fixer", true}}) {
        form.name = name;
        EXPECT_EQ(role_can_save(form), ok) << name;
    }
    form.prompt = "  \n ";
    EXPECT_FALSE(role_can_save(form));
}

struct RolesFrames : Frames {
    std::vector<RoleRecord> roles;
    RoleSelection request;
    agents::RoleForm form = new_role_form();
    std::size_t selected = 0;
    std::optional<RoleRecord> file;
    std::vector<std::string> icons{"code", "test"}, glyphs{"\xEE\x84\xBD", "\xEE\x84\xBD"}, agents{"Any", "Claude Code"};
    RoleRequests requests;

    RolesFrames() {
        view = [this] {
            quorl::Style root;
            root.width = quorl::fill();
            quorl::open_node(ctx, root);
            RolesEditorInput in{false, roles, selected, request, form, 400, file, icons, glyphs, agents};
            roles_editor(ctx, in);
            const RoleRequests r = roles_dialog_footer(ctx, form, file);
            requests.remove |= r.remove;
            requests.approve |= r.approve;
            requests.save |= r.save;
            requests.close |= r.close;
            quorl::end_container(ctx);
        };
    }
};

TEST(RolesEditor, an_empty_list_offers_a_new_role) {
    RolesFrames f;
    f.frames(3);
    EXPECT_TRUE(f.shows("No roles yet."));
    EXPECT_FALSE(f.shows("Delete"));
    ASSERT_TRUE(f.click("New role"));
    EXPECT_TRUE(f.request.requested);
    EXPECT_EQ(f.request.index, 0u);
}

TEST(RolesEditor, rows_select_once_and_waiting_roles_can_be_approved) {
    RolesFrames f;
    f.roles = {{"fixer", "\xEE\x84\xBD", RoleFileState::readable, ""},
               {"tester", "\xEE\x84\xBD", RoleFileState::waiting, ""},
               {"broken", "\xEE\x84\xBD", RoleFileState::unreadable, "line 2: no prompt"}};
    f.form.is_new = false;
    f.form.name = "fixer";
    f.frames(3);
    ASSERT_TRUE(f.click("fixer"));  // the selected row: no request
    EXPECT_FALSE(f.request.requested);
    ASSERT_TRUE(f.click("tester"));
    EXPECT_TRUE(f.request.requested);
    EXPECT_EQ(f.request.index, 1u);
    EXPECT_TRUE(f.shows("Approve"));
    EXPECT_TRUE(f.shows("Error"));
    EXPECT_TRUE(f.shows("Delete"));
    EXPECT_FALSE(f.shows("Approve as it is"));
    f.file = f.roles[1];
    f.frames(2);
    EXPECT_TRUE(f.shows("Approve as it is"));
    EXPECT_TRUE(f.shows("Waiting for your approval"));
    // An unreadable file shows why and is never saved over.
    f.file = f.roles[2];
    f.form.prompt = "something";
    f.frames(2);
    EXPECT_TRUE(f.shows("This role's file can't be read"));
    ASSERT_TRUE(f.click("Save"));
    EXPECT_FALSE(f.requests.save);
}

TEST(RolesEditor, a_typed_bad_name_shows_its_problem_and_keeps_save_off) {
    RolesFrames f;
    f.form.name = "../x";
    f.form.prompt = "You test.";
    f.frames(3);
    EXPECT_TRUE(f.shows("Use lowercase letters, digits and '-'"));
    ASSERT_TRUE(f.click("Save"));
    EXPECT_FALSE(f.requests.save);
    f.form.name = "x-1";
    f.frames(2);
    EXPECT_TRUE(f.shows("Lowercase letters, digits and '-'"));
    ASSERT_TRUE(f.click("Save"));
    EXPECT_TRUE(f.requests.save);
}

// One role waiting for approval, one unreadable, as the dialog lists them.
RolesDialog two_roles() {
    agents::RoleForm tester;
    tester.name = "tester";
    tester.prompt = "You fix failing tests.";
    tester.shell = true;
    return roles_dialog_of({{"tester", "x", RoleFileState::waiting, ""}, {"broken", "x", RoleFileState::unreadable, "line 2: no name"}},
                           {tester, {}}, std::nullopt);
}

TEST(RolesSheet, selects_saves_approves_and_deletes_through_actions) {
    Screen s;
    s.settle();
    std::optional<RolesDialog> dialog = two_roles();
    s.input.dialog = [&dialog](quorl::Ctx& ctx, float width, float height,
                               std::vector<views::OverlayAction>& actions) {
        return roles_dialog_sheet(dialog, ctx, width, height, actions);
    };
    s.overlay.feature_dialog_open = true;  // as opening the dialog marks the overlay
    s.overlay.dirty = true;
    s.settle();
    ASSERT_TRUE(s.shows("Roles"));
    EXPECT_TRUE(views::overlay_modal_open(s.overlay));
    EXPECT_TRUE(s.shows("Waiting for your approval"));
    EXPECT_EQ(dialog->form.name, "tester");
    EXPECT_FALSE(dialog->form.is_new);

    auto approve = s.where("Approve as it is");
    ASSERT_TRUE(approve);
    s.click(approve->first, approve->second);
    s.settle();
    const auto* approved = test::find_action<views::act::ApproveRole>(s.overlay.actions);
    ASSERT_NE(approved, nullptr);
    EXPECT_EQ(approved->name, "tester");

    auto save = s.where("Save");
    ASSERT_TRUE(save);
    s.click(save->first, save->second);
    s.settle();
    const auto* saved = test::find_action<views::act::SaveRole>(s.overlay.actions);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->name, "tester");
    EXPECT_EQ(saved->prompt, "You fix failing tests.");
    EXPECT_TRUE(saved->shell);
    EXPECT_FALSE(saved->is_new);
    s.take_actions();

    // The unreadable role: its error shows, and nothing of it can be saved.
    auto broken = s.where("broken");
    ASSERT_TRUE(broken);
    s.click(broken->first, broken->second);
    s.settle();
    EXPECT_EQ(dialog->selected, 1u);
    EXPECT_TRUE(s.shows("This role's file can't be read"));
    EXPECT_TRUE(s.shows("line 2: no name"));
    save = s.where("Save");
    ASSERT_TRUE(save);
    s.click(save->first, save->second);
    s.settle();
    EXPECT_EQ(test::find_action<views::act::SaveRole>(s.overlay.actions), nullptr);
    auto remove = s.where("Delete");
    ASSERT_TRUE(remove);
    s.click(remove->first, remove->second);
    s.settle();
    const auto* deleted = test::find_action<views::act::DeleteRole>(s.overlay.actions);
    ASSERT_NE(deleted, nullptr);
    EXPECT_EQ(deleted->name, "broken");
    s.take_actions();

    // A new role starts without shell access; Close drops the dialog.
    auto add = s.where("New role");
    ASSERT_TRUE(add);
    s.click(add->first, add->second);
    s.settle();
    EXPECT_EQ(dialog->selected, 2u);
    EXPECT_TRUE(dialog->form.is_new);
    EXPECT_FALSE(dialog->form.shell);
    EXPECT_FALSE(s.shows("Delete"));
    auto close = s.where("Close");
    ASSERT_TRUE(close);
    s.click(close->first, close->second);
    s.settle();
    EXPECT_FALSE(dialog.has_value());
    EXPECT_TRUE(s.overlay.actions.empty());
    EXPECT_FALSE(views::overlay_modal_open(s.overlay));
}

TEST(RolesSheet, opens_on_the_named_role_else_the_first_else_a_new_one) {
    RolesDialog named = roles_dialog_of({{"a", "x", RoleFileState::readable, ""}, {"b", "x", RoleFileState::readable, ""}}, {{}, {}}, "b");
    EXPECT_EQ(named.selected, 1u);
    RolesDialog unknown = roles_dialog_of({{"a", "x", RoleFileState::readable, ""}}, {{}}, "zz");
    EXPECT_EQ(unknown.selected, 0u);
    EXPECT_FALSE(unknown.form.is_new);
    RolesDialog none = roles_dialog_of({}, {}, std::nullopt);
    EXPECT_EQ(none.selected, 0u);
    EXPECT_TRUE(none.form.is_new);
    EXPECT_FALSE(none.form.shell);
}

}  // namespace
}  // namespace agents
