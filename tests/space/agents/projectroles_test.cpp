#include "space/agents/projectroles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "core/roles.h"
#include "core/workspace.h"
#include "tests/space/agents/role_fixture.h"

namespace fs = std::filesystem;
using agents::AgentKind;
using agents::NoticeKind;

namespace {

const std::string kReview = "---\nagent: claude\n---\nReview the change.\n";

class ProjectRolesTest : public RoleFolder {
protected:
    agents::ProjectRoles open(const std::string& folder) const {
        agents::ProjectRoles roles;
        roles.project = folder;
        roles.settings_dir = settings();
        agents::reload_roles(roles);
        return roles;
    }
    std::string status(const agents::ProjectRoles& roles, std::string_view name) const {
        const agents::RoleEntry* entry = agents::find_role(roles, name);
        return entry ? agents::role_status(roles, *entry) : "(none)";
    }
    std::string approvals_file() const {
        auto text = core::read_file(agents::approvals_path(settings()));
        return text ? *text : "";
    }
};

}  // namespace

TEST_F(ProjectRolesTest, a_role_needs_approval_until_approved_and_again_after_an_edit) {
    write_role("review", kReview);
    agents::ProjectRoles roles = open(project());
    EXPECT_EQ(status(roles, "review"), "Needs approval");
    EXPECT_EQ(agents::resolve_role(roles, "review", true, true, AgentKind::ClaudeCode).error(), "Needs approval");

    ASSERT_TRUE(agents::approve_role(roles, "review"));
    EXPECT_EQ(status(roles, "review"), "Approved");
    auto file = core::json_parse(approvals_file());
    ASSERT_TRUE(file);
    const core::Json* kept = file->get(agents::approval_key(project()));
    ASSERT_TRUE(kept) << approvals_file();
    EXPECT_EQ(kept->get("review")->as_string() ? *kept->get("review")->as_string() : "", kReview);
    EXPECT_FALSE(fs::exists(root() / "project" / ".tessaloo" / "workspace.json"))
        << "the approval is kept in the settings folder only";

    write_role("review", "---\nagent: claude\nshell: false\n---\nReview the change.\n");
    agents::reload_roles(roles);
    EXPECT_EQ(status(roles, "review"), "Needs approval") << "an edited role is asked again";
    EXPECT_EQ(open(project()).approvals.size(), 1u);
}

TEST_F(ProjectRolesTest, approvals_belong_to_one_project_and_a_cloned_workspace_approves_nothing) {
    write_role("review", kReview);
    agents::ProjectRoles first = open(project());
    ASSERT_TRUE(agents::approve_role(first, "review"));

    // A second project with the same role file, and a workspace file that
    // lists the role as approved, as an older version of the program wrote.
    const fs::path second = root() / "clone";
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(second / ".tessaloo" / "roles" / "review.md"), kReview));
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(second / ".tessaloo" / "workspace.json"),
                                        R"({"version": 2, "approved_roles": {"review": ")" +
                                            std::string("---\\nagent: claude\\n---\\nReview the change.\\n") + R"("}})"));
    agents::ProjectRoles clone = open(core::path_to_utf8(second));
    EXPECT_EQ(status(clone, "review"), "Needs approval");
    EXPECT_TRUE(clone.approvals.empty());

    // The same project named another way is the same project.
    agents::ProjectRoles again = open(project() + "/./");
    EXPECT_EQ(status(again, "review"), "Approved");
}

TEST_F(ProjectRolesTest, roles_that_do_not_parse_or_do_not_exist_are_never_approved) {
    write_role("broken", "---\nagent: gpt\n---\nx\n");
    agents::ProjectRoles roles = open(project());
    EXPECT_EQ(agents::approve_role(roles, "broken").error(), "agent: gpt is not claude, codex or any");
    EXPECT_EQ(agents::approve_role(roles, "missing").error(), "No such role");
    EXPECT_EQ(status(roles, "broken"), "agent: gpt is not claude, codex or any");
    EXPECT_EQ(agents::resolve_role(roles, "broken", true, true, AgentKind::ClaudeCode).error(), "Can't be read");
    EXPECT_EQ(agents::resolve_role(roles, "missing", true, true, AgentKind::ClaudeCode).error(), "No such role");
    EXPECT_FALSE(fs::exists(agents::approvals_path(settings())));
    EXPECT_EQ(*core::read_file(core::path_to_utf8(roles_dir() / "broken.md")), "---\nagent: gpt\n---\nx\n")
        << "a role that does not parse is never rewritten";
}

TEST_F(ProjectRolesTest, an_unreadable_approvals_file_approves_nothing_and_is_not_written_over) {
    write_role("review", kReview);
    ASSERT_TRUE(core::write_file_atomic(agents::approvals_path(settings()), "{ not json"));
    agents::ProjectRoles roles = open(project());
    ASSERT_TRUE(roles.approvals_error);
    EXPECT_NE(roles.approvals_error->find("approvals.json is damaged"), std::string::npos) << *roles.approvals_error;
    auto approved = agents::approve_role(roles, "review");
    ASSERT_FALSE(approved);
    EXPECT_NE(approved.error().find("approvals.json is damaged"), std::string::npos);
    EXPECT_EQ(approvals_file(), "{ not json");
    EXPECT_EQ(status(roles, "review"), "Needs approval");
}

// What opening the project says of role files it cannot use: each is named
// with why, and left as it is.
TEST_F(ProjectRolesTest, every_role_file_that_cannot_be_used_is_named_at_the_open) {
    struct Row {
        std::string name;
        std::string text;
        std::string title;
        std::string why;   // after the file's path
        std::string done;  // what was done with it
    };
    const std::string not_used = ". The role is not used; the file is left as it is.";
    const std::string until_mended = ". The role is not used until the file is mended; it is left as it is.";
    const Row rows[] = {
        {"cut", "---\nagent: claude\nicon: co", "A role cannot be used", ": the settings' closing '---' line is missing",
         until_mended},
        {"noise", "\x01\x7F#8q&zz\x02", "A role cannot be used",
         ": the file starts with its settings between two '---' lines", until_mended},
        {"latin", "---\nagent: claude\n---\nRevis\xE9 the change.\n", "A role was not read", ": it is not UTF-8 text",
         not_used},
        {"large", "---\nagent: claude\n---\n" + std::string(core::kMaxRoleFileBytes, 'x'), "A role was not read",
         ": it is larger than 1 MiB", not_used},
    };
    for (const Row& row : rows) {
        write_role(row.name, row.text);
        agents::ProjectRoles roles = open(project());
        std::vector<std::string> shown;
        for (const agents::JobNotice& notice : agents::role_notices(roles))
            shown.push_back(notice.title + "|" + notice.text);
        const std::string path = core::path_to_utf8(roles_dir() / (row.name + ".md"));
        EXPECT_EQ(shown, (std::vector<std::string>{row.title + "|" + path + row.why + row.done})) << row.name;
        auto text = core::read_file(path);
        EXPECT_EQ(text ? *text : "", row.text) << row.name;
        EXPECT_EQ(agents::resolve_role(roles, row.name, true, true, AgentKind::None).has_value(), false) << row.name;
        fs::remove(roles_dir() / (row.name + ".md"));
    }

    // Past the first few, one notice counts the rest.
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) write_role(name, "not a role");
    write_role("good", kReview);
    std::vector<agents::JobNotice> notices = agents::role_notices(open(project()));
    ASSERT_EQ(notices.size(), agents::kMaxRoleNotices + 1);
    EXPECT_EQ(notices.back().title, "More roles cannot be used");
    EXPECT_EQ(notices.back().text, "2 more role files in " + core::path_to_utf8(roles_dir()) +
                                       " were not read or do not parse; the roles list shows why.");
}

// approvals.json of the settings folder: text that is not UTF-8 reads as
// U+FFFD and costs only the approvals of such text; entries of the wrong
// kind count for nothing. Either is told at the open; the file is kept as
// it was until an approval writes it, which keeps it aside first.
TEST_F(ProjectRolesTest, a_damaged_approvals_file_keeps_what_it_can_and_says_what_it_cannot) {
    write_role("review", kReview);
    const std::string key = core::json_to_text(core::Json::string(agents::approval_key(project())));
    struct Row {
        std::string text;
        std::string review;  // the status of the role "review"
        std::string damage;
    };
    const std::string start = "{" + key + ": {";
    const Row rows[] = {
        {start + "\"review\": " + core::json_to_text(core::Json::string(kReview)) + ", \"other\": \"caf\xE9\"}}",
         "Approved", "it holds text that is not UTF-8, read as \xEF\xBF\xBD, and no role approved with that text counts"},
        {start + "\"review\": 5}}", "Needs approval", "1 approval of this project is not a text and counts for nothing"},
        {"{" + key + ": \"review\"}", "Needs approval",
         "this project's entry is not a list of approvals, so no role of it counts as approved"},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(core::write_file_atomic(agents::approvals_path(settings()), row.text));
        agents::ProjectRoles roles = open(project());
        EXPECT_FALSE(roles.approvals_error) << row.text;
        EXPECT_EQ(status(roles, "review"), row.review) << row.text;
        std::vector<std::string> shown;
        for (const agents::JobNotice& notice : agents::role_notices(roles))
            shown.push_back(notice.title + "|" + notice.text);
        EXPECT_EQ(shown, (std::vector<std::string>{"Some role approvals were not read|" + agents::approvals_path(settings()) +
                                                   " is damaged: " + row.damage +
                                                   ". The file is left as it is until a role is approved again."}))
            << row.text;
        EXPECT_EQ(approvals_file(), row.text);
    }
    // The approval that writes the file keeps the broken bytes aside first.
    ASSERT_TRUE(core::write_file_atomic(agents::approvals_path(settings()), rows[0].text));
    agents::ProjectRoles approving = open(project());
    ASSERT_TRUE(agents::approve_role(approving, "review"));
    auto kept = core::read_file(core::path_to_utf8(fs::path(settings()) / "approvals.broken-1.json"));
    EXPECT_EQ(kept ? *kept : "", rows[0].text);
    agents::ProjectRoles after = open(project());
    EXPECT_FALSE(after.approvals_damage);
    EXPECT_EQ(status(after, "review"), "Approved");
}

TEST_F(ProjectRolesTest, deleting_drops_the_approval_and_a_name_with_a_slash_reaches_no_file) {
    write_role("review", kReview);
    write_role("keep", "---\nagent: codex\n---\nKeep.\n");
    // An approval recorded under a name that is no role name.
    ASSERT_TRUE(agents::set_approval(settings(), project(), "a/b", "text"));
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(roles_dir() / "a" / "b.md"), kReview));
    agents::ProjectRoles roles = open(project());
    ASSERT_TRUE(agents::approve_role(roles, "review"));
    ASSERT_TRUE(agents::approve_role(roles, "keep"));

    ASSERT_TRUE(agents::delete_role(roles, "a/b"));
    EXPECT_TRUE(fs::exists(roles_dir() / "a" / "b.md")) << "no file is deleted for a name with a slash";
    EXPECT_EQ(roles.approvals, (std::vector<agents::RoleApproval>{{"review", kReview},
                                                                  {"keep", "---\nagent: codex\n---\nKeep.\n"}}));

    ASSERT_TRUE(agents::delete_role(roles, "review"));
    EXPECT_FALSE(fs::exists(roles_dir() / "review.md"));
    EXPECT_EQ(agents::find_role(roles, "review"), nullptr);
    ASSERT_EQ(roles.approvals.size(), 1u);
    EXPECT_EQ(roles.approvals[0].name, "keep");
}

TEST_F(ProjectRolesTest, saving_writes_the_file_and_approves_its_text) {
    agents::ProjectRoles roles = open(project());
    agents::RoleForm form;
    form.name = "  tester ";
    form.icon = 1;
    form.skills = " lint, , tests ";
    form.allow = "tests/";
    form.prompt = "\n  Write the tests.  \n";
    auto notice = agents::save_role(roles, form);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->kind, NoticeKind::Finished);
    EXPECT_EQ(notice->title, "Role tester saved");
    const std::string text =
        "---\nicon: bug\nagent: any\nallow: [tests/]\nskills: [lint, tests]\nshell: true\n---\nWrite the tests.\n";
    EXPECT_EQ(*core::read_file(core::path_to_utf8(roles_dir() / "tester.md")), text);
    EXPECT_EQ(roles.approvals, (std::vector<agents::RoleApproval>{{"tester", text}})) << "saved means approved";
    EXPECT_EQ(status(roles, "tester"), "Approved");

    // Creating it again fails; editing it overwrites the file.
    form.prompt = "Other.";
    notice = agents::save_role(roles, form);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->kind, NoticeKind::Error);
    EXPECT_EQ(notice->title, "The role was not saved");
    EXPECT_EQ(notice->text, "a role named tester exists already");
    EXPECT_EQ(*core::read_file(core::path_to_utf8(roles_dir() / "tester.md")), text);
    form.is_new = false;
    form.agent = 2;
    ASSERT_EQ(agents::save_role(roles, form)->kind, NoticeKind::Finished);
    EXPECT_NE(core::read_file(core::path_to_utf8(roles_dir() / "tester.md"))->find("agent: codex\n"), std::string::npos);
    ASSERT_EQ(roles.approvals.size(), 1u);
    EXPECT_NE(roles.approvals[0].text.find("Other."), std::string::npos);
}

TEST_F(ProjectRolesTest, a_form_the_reader_refuses_writes_nothing) {
    agents::ProjectRoles roles = open(project());
    struct Case {
        std::string name;
        std::string allow;
        std::string prompt;
        std::string detail;
    };
    const std::string name_error = ": a role's name is lowercase letters, digits and '-', and not shell or agent";
    const Case cases[] = {
        {"empty", "", "  ", "the prompt (the text after the settings) is empty"},
        {"../x", "", "Escape.", "../x" + name_error},
        {"..\\x", "", "Escape.", "..\\x" + name_error},
        {"Tester", "", "Test.", "Tester" + name_error},
        {"up", "../secrets", "Read.", "allow: ../secrets is not a path inside the project (relative, without '..' or a drive)"},
    };
    for (const Case& c : cases) {
        agents::RoleForm form;
        form.name = c.name;
        form.allow = c.allow;
        form.prompt = c.prompt;
        auto notice = agents::save_role(roles, form);
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->kind, NoticeKind::Error) << c.name;
        EXPECT_EQ(notice->text, c.detail);
    }
    EXPECT_FALSE(fs::exists(roles_dir())) << "nothing was written";
    EXPECT_FALSE(fs::exists(root() / "x.md"));
    EXPECT_FALSE(fs::exists(agents::approvals_path(settings())));

    agents::ProjectRoles closed;
    agents::RoleForm form;
    form.name = "tester";
    form.prompt = "x";
    EXPECT_FALSE(agents::save_role(closed, form)) << "without a project the form is dropped";
}

TEST_F(ProjectRolesTest, a_role_for_any_agent_runs_on_a_located_tool) {
    write_role("any", "---\nagent: any\n---\nDo.\n");
    write_role("codex-only", "---\nagent: codex\n---\nDo.\n");
    agents::ProjectRoles roles = open(project());
    ASSERT_TRUE(agents::approve_role(roles, "any"));
    ASSERT_TRUE(agents::approve_role(roles, "codex-only"));
    struct Case {
        std::string role;
        bool claude, codex;
        AgentKind default_agent;
        std::optional<AgentKind> agent;  // nothing: "Not installed"
    };
    const Case cases[] = {
        {"any", true, true, AgentKind::Codex, AgentKind::Codex},
        {"any", true, false, AgentKind::Codex, AgentKind::ClaudeCode},
        {"any", false, true, AgentKind::ClaudeCode, AgentKind::Codex},
        {"any", false, false, AgentKind::ClaudeCode, std::nullopt},
        {"codex-only", true, false, AgentKind::ClaudeCode, std::nullopt},
        {"codex-only", false, true, AgentKind::ClaudeCode, AgentKind::Codex},
    };
    for (const Case& c : cases) {
        auto resolved = agents::resolve_role(roles, c.role, c.claude, c.codex, c.default_agent);
        if (c.agent) {
            ASSERT_TRUE(resolved) << c.role << ": " << resolved.error();
            EXPECT_EQ(resolved->agent, *c.agent) << c.role;
            EXPECT_EQ(resolved->role.prompt, "Do.");
        } else {
            ASSERT_FALSE(resolved) << c.role;
            EXPECT_EQ(resolved.error(), "Not installed");
        }
    }
}

TEST_F(ProjectRolesTest, the_managers_role_list_gives_each_roles_agent_and_approval_or_error) {
    write_role("review", kReview);
    write_role("any", "---\nagent: any\n---\nDo.\n");
    write_role("broken", "---\nagent: gpt\n---\nx\n");
    agents::ProjectRoles roles = open(project());
    ASSERT_TRUE(agents::approve_role(roles, "review"));
    EXPECT_EQ(agents::roles_tool_answer(roles),
              R"([{"name":"any","agent":"any","approved":false},)"
              R"({"name":"broken","error":"agent: gpt is not claude, codex or any"},)"
              R"({"name":"review","agent":"claude","approved":true}])");
    EXPECT_EQ(agents::roles_tool_answer(agents::ProjectRoles{}), "[]");
}
