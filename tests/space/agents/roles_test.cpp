#include "space/agents/roles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "core/file.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "tests/space/agents/role_fixture.h"

using agents::AgentKind;
using agents::Role;

namespace {

const std::string kPathError = " is not a path inside the project (relative, without '..' or a drive)";
const std::string kIconNames =
    "code, bug, shield, rocket, search, eye, target, database, server, package, git-branch, list-checks, "
    "file-text, palette, globe, settings";

Role role(std::string name, AgentKind agent, std::string prompt) {
    Role r;
    r.name = std::move(name);
    r.agent = agent;
    r.prompt = std::move(prompt);
    return r;
}

}  // namespace

TEST(RoleFile, settings_read_into_the_role) {
    struct Case {
        std::string settings;
        Role expected;
    };
    Role lists = role("tester", AgentKind::ClaudeCode, "Test it.");
    lists.allow = {"src/", "tests/"};
    Role hashed = role("tester", AgentKind::Codex, "Test it.");
    hashed.allow = {"a#b"};
    Role icon = role("tester", AgentKind::None, "Test it.");
    icon.icon = "bug";
    icon.shell = false;
    icon.skills = {"lint", "go"};
    Role later = role("tester", AgentKind::Codex, "Test it.");
    const Case cases[] = {
        {"agent: claude\nallow: [src/, 'tests/']\n", lists},
        {"agent: CODEX\nallow: [a#b]  # paths\n", hashed},
        {"# a comment line\n\nicon: Bug\nagent: \"any\"\nshell: 'no'\nskills: lint, \"go\", \n", icon},
        {"agent: claude\nagent: codex\nshell: yes\n", later},
    };
    for (const Case& c : cases) {
        auto parsed = agents::parse_role_file("tester", "---\n" + c.settings + "---\n\n  Test it.  \n\n");
        ASSERT_TRUE(parsed) << c.settings << " -> " << parsed.error();
        EXPECT_EQ(*parsed, c.expected) << c.settings;
    }
}

TEST(RoleFile, each_problem_gives_its_message) {
    struct Case {
        std::string name;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"Tester", "---\nagent: claude\n---\nx\n",
         "Tester: a role's name is lowercase letters, digits and '-', and not shell or agent"},
        {"shell", "---\nagent: claude\n---\nx\n",
         "shell: a role's name is lowercase letters, digits and '-', and not shell or agent"},
        {"../x", "---\nagent: claude\n---\nx\n",
         "../x: a role's name is lowercase letters, digits and '-', and not shell or agent"},
        {std::string(41, 'a'), "---\nagent: claude\n---\nx\n",
         std::string(41, 'a') + ": a role's name is lowercase letters, digits and '-', and not shell or agent"},
        {"t", "\n---\nagent: claude\n---\nx\n", "the file starts with its settings between two '---' lines"},
        {"t", "---\nagent: claude\nx\n", "the settings' closing '---' line is missing"},
        {"t", "---\nagent: claude\n---", "the prompt (the text after the settings) is empty"},
        {"t", "---\nagent: claude\n---\n \n\t\n", "the prompt (the text after the settings) is empty"},
        {"t", "---\nicon: code\n---\nx\n", "agent: missing (claude, codex or any)"},
        {"t", "---\nagent: claude\nshell: Yes\n---\nx\n", "shell: Yes is not true or false"},
        {"t", "---\nagent: gpt\n---\nx\n", "agent: gpt is not claude, codex or any"},
        {"t", "---\nagent: claude\nicon: star\n---\nx\n", "icon: star is not one of the icons (" + kIconNames + ")"},
        {"t", "---\nagent: claude\ncolor: red\n---\nx\n",
         "color: not a role setting (icon, agent, allow, skills, shell)"},
        {"t", "---\nagent: claude\nthe rules\n---\nx\n", "the rules: settings are 'key: value'"},
        {"t", "---\nagent: claude\nskills: [a, b\n---\nx\n", "[a, b: a list is [a, b]"},
        {"t", "---\nagent: claude\nskills: a, b]\n---\nx\n", "a, b]: a list is [a, b]"},
        {"t", "---\nagent: claude\nallow: ../x\n---\nx\n", "allow: ../x" + kPathError},
        {"t", "---\nagent: claude\nallow: [src, a\\..\\b]\n---\nx\n", "allow: a\\..\\b" + kPathError},
        {"t", "---\nagent: claude\nallow: C:/x\n---\nx\n", "allow: C:/x" + kPathError},
        {"t", "---\nagent: claude\nallow: /x\n---\nx\n", "allow: /x" + kPathError},
        {"t", "---\nagent: claude\nallow: \\\\server\\x\n---\nx\n", "allow: \\\\server\\x" + kPathError},
        // The first error ends the parse.
        {"t", "---\nshell: maybe\nagent: gpt\n---\nx\n", "shell: maybe is not true or false"},
    };
    for (const Case& c : cases) {
        auto parsed = agents::parse_role_file(c.name, c.text);
        ASSERT_FALSE(parsed) << c.text;
        EXPECT_EQ(parsed.error(), c.error) << c.text;
    }
}

TEST(RoleFile, crlf_and_byte_order_mark_read_like_plain_line_feeds) {
    const std::string lf = "---\nicon: eye\nagent: codex\nallow: [docs]\n---\nReview.\nTwice.\n";
    std::string crlf = "\xEF\xBB\xBF";
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    auto a = agents::parse_role_file("review", lf);
    auto b = agents::parse_role_file("review", crlf);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(a->prompt, "Review.\nTwice.");
}

TEST(RoleFile, written_roles_read_back_the_same) {
    Role full = role("deploy-2", AgentKind::Codex, "  Ship it.\n\nCarefully.  ");
    full.icon = "rocket";
    full.allow = {"infra/", "docs/deploy.md"};
    full.skills = {"release"};
    full.shell = false;
    const std::string text = agents::write_role_file(full);
    EXPECT_EQ(text,
              "---\nicon: rocket\nagent: codex\nallow: [infra/, docs/deploy.md]\nskills: [release]\nshell: false\n"
              "---\nShip it.\n\nCarefully.\n");
    for (const Role& r : {full, role("plain", AgentKind::None, "Do.")}) {
        auto back = agents::parse_role_file(r.name, agents::write_role_file(r));
        ASSERT_TRUE(back) << back.error();
        Role expected = r;
        expected.prompt = "Ship it.\n\nCarefully.";
        if (r.name == "plain") expected.prompt = "Do.";
        EXPECT_EQ(*back, expected);
    }
}

TEST(RoleFile, a_role_read_and_written_unchanged_reads_back_and_writes_the_same_bytes) {
    struct Case {
        const char* what;
        std::vector<std::string> allow, skills;
        std::string prompt;
    } cases[] = {
        {"a lone CR before a line's end", {}, {}, "First\r\r\nsecond"},
        {"CR LF inside the prompt", {}, {}, "One\r\ntwo\nthree"},
        {"a ] before a #", {"docs]", "notes#1"}, {}, "Do."},
        {"commas, quotes and brackets in entries", {"a,b", "say \"hi\"", "[x]"}, {"it's", " padded "}, "Do."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Role r = role("keeper", AgentKind::ClaudeCode, c.prompt);
        r.allow = c.allow;
        r.skills = c.skills;
        const std::string written = agents::write_role_file(r);
        auto back = agents::parse_role_file(r.name, written);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, r);
        EXPECT_EQ(agents::write_role_file(*back), written);
    }
}

TEST(RoleFile, icons_have_glyphs_and_indices_outside_the_list_give_code) {
    EXPECT_EQ(agents::role_icon_glyph("code"), U'\uE093');
    EXPECT_EQ(agents::role_icon_glyph("settings"), U'\uE154');
    EXPECT_EQ(agents::role_icon_glyph("Bug"), std::nullopt);
    EXPECT_EQ(agents::role_icon_at(-3), "code");
    EXPECT_EQ(agents::role_icon_at(1), "bug");
    EXPECT_EQ(agents::role_icon_at(15), "settings");
    EXPECT_EQ(agents::role_icon_at(16), "code");
    EXPECT_EQ(agents::unquote(" 'a' "), "a");
    EXPECT_EQ(agents::unquote("\"a'"), "\"a'");
    EXPECT_EQ(agents::unquote("'"), "'");
}

TEST_F(RoleFolder, lists_md_files_by_name_with_their_errors) {
    EXPECT_TRUE(agents::read_roles(project()).entries.empty()) << "no roles folder";
    write_role("review", "---\nagent: claude\n---\nReview.\n");
    write_role("Tester", "---\nagent: claude\n---\nTest.\n");
    write_role("shell", "---\nagent: claude\n---\nRun.\n");
    write_role("build", "---\nagent: rust\n---\nBuild.\n");
    write_file("notes.txt", "not a role");
    write_file("upper.MD", "---\nagent: claude\n---\nx\n");
    write_file("bad.md", "caf\xE9");  // not UTF-8
    std::filesystem::create_directories(roles_dir() / "folder.md");

    const auto listed = agents::read_roles(project()).entries;
    std::vector<std::string> names;
    for (const auto& entry : listed) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Tester", "build", "review", "shell"})) << "byte order";
    EXPECT_EQ(listed[0].parsed.error(),
              "Tester: a role's name is lowercase letters, digits and '-', and not shell or agent");
    EXPECT_EQ(listed[1].parsed.error(), "agent: rust is not claude, codex or any");
    EXPECT_EQ(listed[1].text, "---\nagent: rust\n---\nBuild.\n");
    ASSERT_TRUE(listed[2].parsed);
    EXPECT_EQ(listed[2].parsed->prompt, "Review.");
    EXPECT_FALSE(listed[3].parsed);
}

TEST_F(RoleFolder, a_link_is_read_only_while_it_stays_inside_the_project) {
    const std::filesystem::path outside = root() / "home";
    const std::filesystem::path docs = root() / "project" / "docs";
    std::filesystem::create_directories(outside);
    std::filesystem::create_directories(docs);
    const std::string private_role = "---\nagent: claude\n---\nThe user's private text.\n";
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(outside / "spy.md"), private_role));
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(docs / "kept.md"), "---\nagent: claude\n---\nKept.\n"));
    const std::string roles = core::path_to_utf8(roles_dir());
    const std::string refused = ": " + std::string(core::kLeadsOutsideProject);

    struct Case {
        const char* name;
        std::vector<std::pair<std::filesystem::path, std::filesystem::path>> links;  // target, where
        std::vector<std::string> listed;
        std::vector<std::string> problems;  // each notice's title and text
    };
    const Case cases[] = {
        {"a role file that leads outside",
         {{outside / "spy.md", roles_dir() / "spy.md"}},
         {"own"},
         {"A role was not read|" + roles + "/spy.md" + refused + ". The role is not used; the file is left as it is."}},
        {"a role file kept elsewhere in the project", {{"../../docs/kept.md", roles_dir() / "kept.md"}}, {"kept", "own"}, {}},
        {"a dangling link out",
         {{outside / "gone.md", roles_dir() / "gone.md"}},
         {"own"},
         {"A role was not read|" + roles + "/gone.md" + refused + ". The role is not used; the file is left as it is."}},
        {"a dangling link inside", {{"nothing.md", roles_dir() / "gone.md"}}, {"own"}, {}},
        {"a roles folder that leads outside",
         {{outside, roles_dir()}},
         {},
         {"The roles were not read|" + roles + refused + ". Its roles are not used; the folder is left as it is."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(roles_dir());
        write_role("own", "---\nagent: claude\n---\nOwn.\n");
        for (const auto& [target, at] : c.links) {
            std::error_code error;
            std::filesystem::remove_all(at, error);
            std::filesystem::create_symlink(target, at, error);
            if (error) GTEST_SKIP() << "this system makes no links here: " << error.message();
        }
        const agents::RolesRead read = agents::read_roles(project());
        std::vector<std::string> names, problems;
        for (const auto& entry : read.entries) {
            names.push_back(entry.name);
            EXPECT_EQ(entry.text.find("private"), std::string::npos) << entry.name;
        }
        for (const auto& notice : read.problems) problems.push_back(notice.title + "|" + notice.text);
        EXPECT_EQ(names, c.listed);
        EXPECT_EQ(problems, c.problems);
        std::error_code error;
        std::filesystem::remove(roles_dir(), error);  // a link put in its place
    }
    EXPECT_EQ(*core::read_file(core::path_to_utf8(outside / "spy.md")), private_role);
}
