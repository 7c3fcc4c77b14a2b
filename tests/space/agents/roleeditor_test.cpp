#include "space/agents/roleeditor.h"

#include <gtest/gtest.h>

using agents::RoleApproval;
using agents::RoleEntry;

namespace {

RoleEntry entry(const std::string& name, const std::string& text) {
    return RoleEntry{name, text, agents::parse_role_file(name, text)};
}

const std::string kTester =
    "---\nicon: shield\nagent: codex\nallow: [src/, tests/]\nskills: [lint]\nshell: false\n---\nTest.\n";

}  // namespace

TEST(RoleRow, a_file_role_fills_the_row_and_is_changed_until_its_text_is_saved) {
    const RoleEntry tester = entry("tester", kTester);
    const std::vector<RoleApproval> saved{{"tester", kTester}};
    agents::RoleRow row = agents::role_row(tester, saved);
    EXPECT_FALSE(row.changed);
    EXPECT_FALSE(row.builtin);
    EXPECT_EQ(row.icon, 2);
    EXPECT_EQ(row.allow, "src/, tests/");
    EXPECT_EQ(row.skills, "lint");
    EXPECT_EQ(row.prompt, "Test.");
    EXPECT_FALSE(row.shell);
    EXPECT_EQ(row.agent, 2);
    EXPECT_EQ(row.glyph, U'\uE158');

    const std::vector<RoleApproval> other_text{{"tester", kTester + " "}};
    EXPECT_TRUE(agents::role_row(tester, other_text).changed) << "the saved pair differs only in its text";
    EXPECT_TRUE(agents::role_row(tester, {}).changed);
}

TEST(RoleRow, icon_words_agents_and_errors_map_to_the_editor) {
    struct Case {
        std::string settings;
        std::int64_t icon;
        std::int64_t agent;
    };
    const Case cases[] = {
        {"icon: settings\nagent: any\n", 15, 0},
        {"icon: bug\nagent: claude\n", 1, 1},
        {"agent: codex\n", 0, 2},
    };
    for (const Case& c : cases) {
        agents::RoleRow row = agents::role_row(entry("r", "---\n" + c.settings + "---\nx\n"), {});
        EXPECT_EQ(row.icon, c.icon) << c.settings;
        EXPECT_EQ(row.agent, c.agent) << c.settings;
    }
    // The reader stores icons lower-cased; the editor's own lookup counts case.
    EXPECT_EQ(agents::role_icon_index("Bug"), 0);
    EXPECT_EQ(agents::role_icon_index("file-text"), 12);

    agents::RoleRow broken = agents::role_row(entry("r", "no settings"), {});
    ASSERT_TRUE(broken.error);
    EXPECT_EQ(*broken.error, "the file starts with its settings between two '---' lines");
    EXPECT_EQ(broken.text, "no settings");
    EXPECT_EQ(broken.glyph, U'\uE093');

    agents::RoleRow builtin = agents::builtin_role_row("reviewer", "Reads every change");
    EXPECT_TRUE(builtin.builtin);
    EXPECT_EQ(builtin.description, "Reads every change");
    EXPECT_EQ(builtin.glyph, agents::kBuiltinRoleGlyph);
    EXPECT_TRUE(builtin.shell);
    EXPECT_EQ(builtin.agent, 0);
}
