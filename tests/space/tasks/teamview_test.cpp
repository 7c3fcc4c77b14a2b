// The Agents sheet and the team room drawn in headless frames.
#include "space/tasks/teamview.h"

#include <gtest/gtest.h>

#include "tests/ui/page_screen.h"
#include "ui/ctx.h"

namespace {

using namespace tasks;
using quorl::testing::find_text;
using quorl::testing::PageScreen;

struct SheetScreen {
    PageScreen screen{1000, 1300};
    agents::Crew crew;
    TaskStore store;
    TeamView view;
    TeamState state;
    CardActions actions;
    SheetScreen() {
        crew.manager = agents::default_manager();
        store.prefix = "TK";
        view.crew = &crew;
        view.store = &store;
        view.claude_installed = true;
        view.body_height = 1000;  // room for the whole editor: no scrolling to its buttons
        state.sheet_open = true;
        screen.build = [this](quorl::Ctx& ctx) { agents_sheet(ctx, view, state, actions); };
        screen.frames(3);
    }
    void click_text(std::string_view text, bool last = false) {
        const quorl::Node* node = nullptr;
        for (const quorl::Node& n : screen.ctx.nodes)
            if ((n.flags & quorl::kTextNode) &&
                std::string_view(screen.ctx.text_arena).substr(n.text_start, n.text_length) == text) {
                node = &n;
                if (!last) break;
            }
        ASSERT_NE(node, nullptr) << text;
        screen.click({node->x, node->y, node->w, node->h});
        screen.frames(2);
    }
    std::size_t saves() const {
        std::size_t n = 0;
        for (const CardAction& a : actions) n += std::holds_alternative<act::SaveAgents>(a) ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST(TeamView, AddingAnAgentSelectsItAndAsksForASave) {
    SheetScreen s;
    EXPECT_TRUE(find_text(s.screen.ctx, "0 of 10"));
    EXPECT_FALSE(find_text(s.screen.ctx, "Remove"));  // the Manager's editor
    EXPECT_TRUE(find_text(s.screen.ctx, "Approvals"));
    s.click_text("Add");
    ASSERT_EQ(s.crew.members.size(), 1u);
    EXPECT_EQ(s.crew.members[0].name, "Agent 1");
    EXPECT_EQ(s.state.selected, 1u);
    EXPECT_EQ(s.saves(), 1u);
    EXPECT_TRUE(find_text(s.screen.ctx, "1 of 10"));
    EXPECT_TRUE(find_text(s.screen.ctx, "Remove"));
    EXPECT_FALSE(find_text(s.screen.ctx, "Approvals"));
}

TEST(TeamView, EditingSavesOnEnterAndDiscardDropsTheCopy) {
    SheetScreen s;
    s.click_text("Add");
    s.actions.clear();
    EXPECT_FALSE(find_text(s.screen.ctx, "Discard"));  // nothing changed yet
    ASSERT_TRUE(s.state.edit);
    s.state.edit->name = "Rita";
    s.screen.frames(2);
    EXPECT_TRUE(find_text(s.screen.ctx, "Discard"));
    s.click_text("Discard");
    EXPECT_EQ(s.crew.members[0].name, "Agent 1");
    EXPECT_EQ(s.state.edit->name, "Agent 1");
    EXPECT_EQ(s.saves(), 0u);

    // Typing into the name field and pressing Enter saves.
    // The field sits under its label "Name".
    const quorl::Node* name_label = find_text(s.screen.ctx, "Name");
    ASSERT_NE(name_label, nullptr);
    s.screen.click(name_label->x + 60, name_label->y + name_label->h + 16);
    s.screen.key(quorl::kKeyEnd);
    quorl::push_text_input(s.screen.ctx, " X");
    s.screen.frame();
    s.screen.key(quorl::kKeyEnter);
    s.screen.frames(2);
    EXPECT_EQ(s.crew.members[0].name, "Agent 1 X");
    EXPECT_EQ(s.saves(), 1u);
}

TEST(TeamView, RemovalIsConfirmedRenumbersAndIsRefusedWhileAtWork) {
    SheetScreen s;
    for (int i = 0; i < 3; ++i) s.click_text("Add");
    Task on_two;
    on_two.id = 1;
    on_two.num = 1;
    on_two.agent = 2;
    Task on_three = on_two;
    on_three.id = 2;
    on_three.num = 2;
    on_three.agent = 3;
    s.store.tasks = {on_two, on_three};
    s.actions.clear();

    s.state.selected = 2;
    s.screen.frames(2);
    s.view.at_work = {std::nullopt, std::nullopt, 1u, std::nullopt};
    s.click_text("Remove");
    EXPECT_TRUE(find_text(s.screen.ctx, "Agent 2 leaves the team. Its open job waits for you to give it to another agent."));
    s.click_text("Remove", true);
    EXPECT_EQ(s.crew.members.size(), 3u);
    EXPECT_TRUE(find_text(s.screen.ctx, "Agent 2 is working on TK-01: stop it first"));

    s.view.at_work.clear();
    s.click_text("Remove");
    s.click_text("Cancel");
    EXPECT_EQ(s.crew.members.size(), 3u);
    s.click_text("Remove");
    s.click_text("Remove", true);
    EXPECT_EQ(s.crew.members.size(), 2u);
    EXPECT_EQ(s.store.tasks[0].agent, std::nullopt);
    EXPECT_EQ(s.store.tasks[1].agent, 2u);
    ASSERT_EQ(s.actions.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<act::TasksChanged>(s.actions[0]));
    EXPECT_TRUE(std::holds_alternative<act::SaveAgents>(s.actions[1]));
    EXPECT_EQ(s.state.selected, 2u);
}

TEST(TeamView, EditorRulesAndTheRoom) {
    agents::CrewMember saved = agents::new_crew_member("custom", "A", "", 0x112233);
    agents::CrewMember edit = saved;
    EXPECT_FALSE(agent_changed(edit, &saved));
    EXPECT_TRUE(agent_changed(edit, nullptr));
    edit.tool = agents::AgentKind::ClaudeCode;
    EXPECT_TRUE(agent_changed(edit, &saved));  // the default equals only the default
    EXPECT_EQ(access_hint(false, true), "It reads the code and reports; it changes no file. Reviews always run read only.");
    EXPECT_NE(access_hint(true, true), access_hint(true, false));

    PageScreen screen(320, 200);
    agents::Crew crew = agents::default_crew();
    TeamState state;
    std::vector<bool> busy(crew.size(), false);
    std::vector<std::optional<std::uint32_t>> slots(crew.size());
    bool pressed = false;
    screen.build = [&](quorl::Ctx& ctx) { pressed = team_room(ctx, crew, busy, slots, 2, state, 0) || pressed; };
    screen.frame();
    EXPECT_TRUE(find_text(screen.ctx, crew.manager.name));  // the first frame shows names
    screen.frames(2);
    EXPECT_GT(state.last_room_width, 0);
    EXPECT_FALSE(pressed);
}

// The room is drawn on the project's colour whatever the theme: its names
// read on a dark ground in the light theme and on a light one in the dark.
TEST(TeamView, RoomNamesReadOnTheirGroundInBothThemes) {
    struct Case {
        bool dark;
        quorl::Colour ground;
    };
    const quorl::Colour slate = quorl::mix(quorl::hex(0x3A3F4B), quorl::rgba(255, 255, 255, 255), 0.035f);
    const quorl::Colour sand = quorl::hex(0xE8E2D0);
    for (const Case& c : {Case{false, slate}, Case{true, slate}, Case{false, sand}, Case{true, sand}}) {
        PageScreen screen(520, 120);
        screen.ctx.theme = quorl::derive_theme(c.dark, 0);
        screen.ctx.dark = c.dark;
        agents::Crew crew = agents::default_crew();
        TeamState state;
        std::vector<bool> busy(crew.size(), false);
        busy[0] = true;  // the Manager works: its name is the brighter one
        std::vector<std::optional<std::uint32_t>> slots(crew.size());
        screen.build = [&](quorl::Ctx& ctx) { team_room(ctx, crew, busy, slots, 2, state, c.ground); };
        screen.frames(2);
        for (std::size_t slot = 0; slot < 2; ++slot) {
            const quorl::Node* name = find_text(screen.ctx, crew.at(slot)->name);
            ASSERT_NE(name, nullptr) << crew.at(slot)->name;
            const quorl::Colour shown = quorl::resolve_theme_colour(screen.ctx, name->text_colour);
            EXPECT_GE(quorl::contrast_ratio(shown, c.ground), 4.5f)
                << crew.at(slot)->name << (c.dark ? " in the dark theme" : " in the light theme") << " on "
                << std::hex << c.ground;
        }
    }
}

// The Agents dialog is framed as every owner's dialog: the window's own
// background as its surface in the dark theme, and the shell's dim.
TEST(TeamView, TheAgentsDialogIsFramedByTheDialogShell) {
    SheetScreen s;
    quorl::set_dark(s.screen.ctx, true);
    s.screen.frames(3);
    const quorl::Ctx& ctx = s.screen.ctx;
    const quorl::Node* title = find_text(ctx, "Agents");
    ASSERT_NE(title, nullptr);
    const quorl::Node* panel = title;
    while (panel->parent >= 0 && quorl::alpha_of(panel->background) != 255)
        panel = &ctx.nodes[std::size_t(panel->parent)];
    EXPECT_EQ(panel->background, ctx.theme.palette[quorl::kBg]);
    EXPECT_NE(ctx.theme.palette[quorl::kBg], ctx.theme.palette[quorl::kRaised]);
    bool dimmed = false;
    for (const quorl::Node& n : ctx.nodes) dimmed = dimmed || quorl::alpha_of(n.background) == 179;  // 0.7 of 255
    EXPECT_TRUE(dimmed) << "the shell's backdrop dim of 0.7";
}
