/*
 * Checks the title bar, the main menu and the agents' menu, both as plain functions of widths and
 * flags and as drawn on a test Screen. A drawn test sets input.flags, settles the screen, finds a
 * control by its text or its id, clicks it and looks in the overlay's action queue for the
 * request. Actions stay in that queue until they are taken, so take_actions() before a click makes
 * sure that what is found afterwards came from that click. The Eco card is drawn through a slot of
 * the input and reports to its own callback instead of the queue.
 */
#include "space/views/titlebar.h"

#include <gtest/gtest.h>

#include "screen.h"
#include "space/eco/card.h"
#include "space/eco/state.h"
#include "space/views/agents.h"
#include "space/views/glyphs.h"

namespace views {
namespace {

using test::Screen;

TEST(TitleBar, width_rules) {
    EXPECT_FLOAT_EQ(tab_threshold(3, 0), 1152);
    EXPECT_FLOAT_EQ(tab_threshold(2, 1), 1200);
    // The name gives way as the window narrows: 30 characters at 1000 units, 17 at 900 and 8 at
    // 800, while the widths listed from 1199 up all give 40.
    const std::pair<float, std::size_t> names[] = {{1000, 30}, {900, 17}, {800, 8}, {1199, 40}, {1600, 40}, {1400, 40}};
    for (auto [width, chars] : names) EXPECT_EQ(workspace_name_chars(width), chars) << width;
}

TEST(TitleBar, drags_start_at_three_units) {
    // The straight distance counts, not each axis alone: (2, 2) gives 4 + 4 = 8, below 3 squared,
    // while (2.2, 2.2) gives 9.68 and starts the drag. Exactly three units is enough.
    EXPECT_FALSE(drag_moves({10, 10}, 12, 10));
    EXPECT_TRUE(drag_moves({10, 10}, 13, 10));
    EXPECT_FALSE(drag_moves({10, 10}, 12, 12));  // 8 squared units
    EXPECT_TRUE(drag_moves({10, 10}, 12.2f, 12.2f));
}

TEST(TitleBar, tab_labels_and_rectangles) {
    const std::string name22(22, 'n'), name23(23, 'n');
    // A label holds 22 characters, the ellipsis included, so a name of 23 keeps 21 of them.
    EXPECT_EQ(space_tab_label(name22), name22);
    EXPECT_EQ(space_tab_label(name23), std::string(21, 'n') + "\xE2\x80\xA6");
    // The edges are rounded outwards, not the width: the left edge 150.3 goes down to 150 and the
    // right edge 180.7 × 1.5 = 271.05 up to 272, which makes 122. Rounding the width 120.75 by
    // itself would give 121 and leave a strip uncovered.
    EXPECT_EQ(to_window_pixels(100.2f, 6, 80.5f, 22, 1.5f), (core::Rect{150, 9, 122, 33}));
    TabItem waiting{"site", 4, false, true, false, "Codex"};
    EXPECT_EQ(space_tab_tooltip(waiting), "Codex is waiting here");
    waiting.waiting = false;
    // The agent's name is still set, but the tooltip names it only while it waits.
    EXPECT_EQ(space_tab_tooltip(waiting), "site");
}

TEST(TitleBar, a_press_that_travels_three_units_moves_the_window_once) {
    // The pair is the distance the pointer travels and the number of move requests expected from
    // it.
    for (auto [distance, moves] : {std::pair{2.0f, 0}, {3.0f, 1}}) {
        Screen s;
        s.settle();
        s.move(600, 20);
        s.frame();
        s.press(600, 20);
        s.frame();
        s.move(600 + distance, 20);
        s.frame();
        s.move(700, 60);  // farther still: no second move
        // For the short press the pointer returns before the next frame is asked for, so the far
        // position does not count as travel. The long press stays there to show that one drag asks
        // only once.
        if (distance < 3) s.move(600 + distance, 20);
        s.frame();
        s.release(600 + distance, 20);
        s.frame();
        int requests = 0;
        // The whole queue is counted, since finding a first request would not reveal a second one.
        for (const OverlayAction& a : s.overlay.actions)
            if (const auto* r = std::get_if<act::WindowRequest>(&a); r && r->code == act::WindowCode::Move) ++requests;
        EXPECT_EQ(requests, moves) << distance;
    }
}

TEST(TitleBar, window_buttons_raise_their_requests) {
    const std::pair<const char*, act::WindowCode> buttons[] = {
        {"win-min", act::WindowCode::Minimise}, {"win-max", act::WindowCode::ToggleMaximise}, {"win-close", act::WindowCode::Close}};
    for (auto [label, code] : buttons) {
        // A new screen for each button keeps the request of the one before out of the queue that
        // is searched below.
        Screen s;
        s.settle();
        const auto [x, y] = s.centre(quorl::id_from_label(s.ctx, label));
        s.click(x, y);
        const auto* r = test::find_action<act::WindowRequest>(s.overlay.actions);
        ASSERT_NE(r, nullptr) << label;
        EXPECT_EQ(r->code, code) << label;
    }
}

TEST(TitleBar, the_environment_switch_is_centred_from_1200_units_and_ends_the_left_group_below) {
    // Each case holds the client width, whether the workspace layout is on, and whether the switch
    // should be centred. The border lies between 1199 and 1200 in both layouts.
    for (auto [width, layout, centred] : {std::tuple{1199, false, false}, {1200, false, true}, {1199, true, false},
                                          {1200, true, true}}) {
        Screen s;
        s.input.client_width = width;
        s.input.flags.environment = 0;
        s.input.flags.workspace_layout = layout;
        s.input.flags.workspace_name = "site";
        s.settle();
        SCOPED_TRACE(testing::Message() << width << (layout ? " workspace" : " project"));
        EXPECT_TRUE(s.shows("Staging")) << "every width can change the environment";
        // "env-before" is the filler in front of a centred switch. It has no width when the switch
        // just follows the left group, which tells the two arrangements apart.
        EXPECT_EQ(quorl::rect_of(s.ctx, quorl::id_from_label(s.ctx, "env-before")).width > 0, centred);
    }
}

TEST(TitleBar, a_narrow_project_window_keeps_the_environment_switch_clear_of_the_eco_switch) {
    // Both widths are below 1200, where the switch ends the left group and can be pushed towards
    // the tools on the right.
    for (const float width : {900.0f, 1100.0f}) {
        SCOPED_TRACE(width);
        Screen s;
        // The card's slot refers to eco and raised, so both have to last through every frame that
        // draws the card.
        eco::EcoState eco;
        std::vector<eco::EcoAction> raised;
        s.input.client_width = static_cast<std::int32_t>(width);
        // The title bar of an open project on its database page.
        s.input.flags.environment = 0;
        s.input.flags.view = 1;
        s.input.flags.tabs = {{"shop", 1, true}};
        s.input.flags.can_add = true;
        s.input.flags.terminals_per_window = 0;
        s.input.flags.layout_switch_allowed = true;
        s.input.flags.manager_offered = true;
        s.input.title_card = TitleCardDraw{
            [&](quorl::Ctx& ctx) { eco::eco_card(ctx, eco, [&](eco::EcoAction a) { raised.push_back(std::move(a)); }); },
            1};
        s.settle();
        const quorl::Rect env = quorl::rect_of(s.ctx, quorl::id_from_label(s.ctx, "env-switch"));
        const quorl::Rect card = quorl::rect_of(s.ctx, quorl::id_from_label(s.ctx, "title-card"));
        // A control that was not drawn would have an empty rectangle and could pass the comparison
        // below without proving anything.
        ASSERT_GT(env.width, 0);
        ASSERT_GT(card.width, 0);
        EXPECT_LE(env.x + env.width, card.x) << "the switch ends before the Eco switch begins";
        const auto shop = s.where("shop");
        ASSERT_TRUE(shop);
        EXPECT_LT(shop->first, env.x) << "after the tabs of the left group";

        const auto eco_at = s.where("Eco");
        ASSERT_TRUE(eco_at);
        s.take_actions();
        s.click(eco_at->first, eco_at->second);
        s.settle();
        ASSERT_EQ(raised.size(), 1u) << "the Eco switch takes its click";
        // The click on Eco must not reach the environment switch beside it.
        EXPECT_EQ(test::find_action<act::SetEnvironment>(s.overlay.actions), nullptr);

        const auto prod = s.where("Prod");
        ASSERT_TRUE(prod);
        s.take_actions();
        s.click(prod->first, prod->second);
        const auto* chosen = test::find_action<act::SetEnvironment>(s.overlay.actions);
        ASSERT_NE(chosen, nullptr) << "the environment switch takes its click";
        EXPECT_EQ(chosen->environment, act::Environment::Prod);
        // Still the one action from before: the click on Prod did not reach the Eco card.
        EXPECT_EQ(raised.size(), 1u);
    }
}

TEST(TitleBar, the_environment_switch_takes_the_centre_where_the_room_allows) {
    struct Case {
        // The first two numbers are the left and right edges of the free room. The third is the
        // width the switch is placed with, the fourth the width it needs with its glyphs, or 0
        // while that is unknown.
        SwitchRoom room;
        float window;
        float before, after;  // the fill weights: the widths of the room on each side
        bool glyphs;
    };
    // In the first case the switch is 200 wide and centred in 1280, so it starts at 640 - 100 =
    // 540. The room of 700 holds 238 + 200 + 258 = 696, and the remaining 4 go to the gaps around
    // the fillers. In the second case the centre would put the switch inside the left group, so
    // the weight in front falls to the margin of 8 and the rest, 188, goes behind it.
    const Case cases[] = {
        // Room on both sides: centred on the window (its left edge at 540).
        {{300, 1000, 200, 200}, 1280, 238, 258, true},
        // The left group reaches past the centre: the switch keeps its margin there.
        {{600, 1000, 200, 200}, 1280, 8, 188, true},
        // The tools reach past the centre: the switch moves left.
        {{100, 700, 200, 200}, 1280, 388, 8, true},
        // Too narrow for the glyphs, wide enough without them.
        {{300, 520, 180, 240}, 1280, 28, 8, false},
        // The glyphs' width is not known yet: they are drawn first.
        {{300, 520, 180, 0}, 1280, 28, 8, true},
        // No room to choose: the margins share it evenly.
        {{300, 500, 190, 240}, 1280, 1, 1, false},
    };
    // In the last case 200 - 190 - 4 leaves 6 units, less than two margins of 8. The weights 1 and
    // 1 are then no widths but an even share of what is left. In the fourth case 240 does not fit
    // into 220 but 180 does, so the glyphs go and the switch sits against the right margin.
    for (const Case& c : cases) {
        const SwitchPlace place = environment_place(c.room, c.window);
        SCOPED_TRACE(testing::Message() << c.room.left << ".." << c.room.right << " of " << c.window);
        EXPECT_NEAR(place.before, c.before, 0.01f);
        EXPECT_NEAR(place.after, c.after, 0.01f);
        EXPECT_EQ(place.glyphs, c.glyphs);
    }
}

TEST(TitleBar, the_centred_environment_switch_and_the_eco_switch_never_overlap_and_both_take_clicks) {
    // All these widths are at or above 1200, where the switch is placed by the room around it
    // instead of following the left group.
    for (const float width : {1200.0f, 1280.0f, 1440.0f, 1600.0f, 1900.0f, 2400.0f}) {
        SCOPED_TRACE(width);
        Screen s;
        eco::EcoState eco;
        std::vector<eco::EcoAction> raised;
        s.input.client_width = static_cast<std::int32_t>(width);
        // The title bar of an open project on its database page.
        s.input.flags.environment = 0;
        s.input.flags.view = 1;
        s.input.flags.tabs = {{"shop", 1, true}};
        s.input.flags.can_add = true;
        s.input.flags.terminals_per_window = 0;
        s.input.flags.layout_switch_allowed = true;
        s.input.flags.manager_offered = true;
        s.input.title_card = TitleCardDraw{
            [&](quorl::Ctx& ctx) { eco::eco_card(ctx, eco, [&](eco::EcoAction a) { raised.push_back(std::move(a)); }); },
            1};
        s.settle();
        const quorl::Rect env = quorl::rect_of(s.ctx, quorl::id_from_label(s.ctx, "env-switch"));
        const quorl::Rect card = quorl::rect_of(s.ctx, quorl::id_from_label(s.ctx, "title-card"));
        ASSERT_GT(env.width, 0);
        ASSERT_GT(card.width, 0);
        // Not touching is not enough here: the full margin must remain between the switch and the
        // card.
        EXPECT_LE(env.x + env.width + switch_margin, card.x) << "the switch ends before the Eco switch begins";
        EXPECT_LE(card.x + card.width, width);
        // Centred on the window unless the tools reach past the centre: then
        // as near it as the margin before the Eco card lets it be.
        const float nearest = std::min(width / 2, card.x - 2 * switch_gap - switch_margin - env.width / 2);
        EXPECT_NEAR(env.x + env.width / 2, nearest, 1);
        if (width >= 2400) {
            EXPECT_NEAR(env.x + env.width / 2, width / 2, 1) << "a window this wide has room to centre it";
        }

        const auto eco_at = s.where("Eco");
        ASSERT_TRUE(eco_at);
        s.take_actions();
        s.click(eco_at->first, eco_at->second);
        s.settle();
        ASSERT_EQ(raised.size(), 1u) << "the Eco switch takes its click";
        // The callback only stores what the card raises, so the test can look at the request
        // itself: it asks for the mode to be switched on.
        ASSERT_TRUE(std::holds_alternative<eco::Switch>(raised[0]));
        EXPECT_TRUE(std::get<eco::Switch>(raised[0]).on);
        EXPECT_EQ(test::find_action<act::SetEnvironment>(s.overlay.actions), nullptr);

        const auto staging = s.where("Staging");
        ASSERT_TRUE(staging);
        s.take_actions();
        s.click(staging->first, staging->second);
        const auto* chosen = test::find_action<act::SetEnvironment>(s.overlay.actions);
        ASSERT_NE(chosen, nullptr) << "the environment switch takes its click";
        EXPECT_EQ(chosen->environment, act::Environment::Staging);
        // The count has not grown, so the click on Staging went to the environment switch alone.
        EXPECT_EQ(raised.size(), 1u);
    }
}

TEST(TitleBar, the_eco_switch_stays_under_the_pointer_when_its_count_appears) {
    // Run once without an environment switch and once with it, because the switch changes how the
    // space before the Eco card is divided.
    for (const std::uint8_t environment : {no_environment, std::uint8_t{0}}) {
        SCOPED_TRACE(int(environment));
        Screen s;
        eco::EcoState eco;
        s.input.flags.environment = environment;
        s.input.flags.view = 1;
        s.input.flags.tabs = {{"shop", 1, true}};
        s.input.flags.terminals_per_window = 0;
        s.input.flags.manager_offered = true;
        // Unlike in the tests above, the callback applies the action here, because the count is
        // looked for with the mode on.
        s.input.title_card =
            TitleCardDraw{[&](quorl::Ctx& ctx) { eco::eco_card(ctx, eco, [&](eco::EcoAction) { eco.on = true; }); }, 1};
        s.settle();
        const auto before = s.where("Eco");
        ASSERT_TRUE(before);
        s.click(before->first, before->second);
        ASSERT_TRUE(eco.on);
        eco.model.cards.resize(12);  // the tips it finds: a count of two digits
        // The card's revision goes up together with the content it draws: it was 1 when the slot
        // was set.
        s.input.title_card->revision = 2;
        s.settle();
        ASSERT_TRUE(s.shows("12"));
        const auto after = s.where("Eco");
        ASSERT_TRUE(after);
        // The position must be exactly the same. If the count pushed the label aside, the pointer
        // that had just clicked it would no longer rest on it.
        EXPECT_EQ(after->first, before->first);
        s.move(before->first + 2, before->second + 2);
        // The card opens only after the pointer has rested for a while, so frames are run until it
        // shows, up to 60 of them.
        for (int i = 0; i < 60 && !s.shows("Eco Mode"); ++i) s.frame();
        EXPECT_TRUE(s.shows("Eco Mode")) << "the pointer rests on the switch and its card opens";
    }
}

TEST(TitleBar, the_manager_button_shows_where_a_manager_can_start) {
    // Terminal layout: beside the Agent menu whenever offered; the workspace
    // layout shows it only with an environment switch.
    const std::tuple<bool, bool, std::uint8_t, bool> cases[] = {
        {false, false, no_environment, false}, {false, true, no_environment, true},
        {true, true, no_environment, false},   {true, true, 0, true}};
    // The cases list the workspace layout, whether a manager is offered, the environment, and
    // whether the button should show. The last two differ only in the environment, which is what
    // decides in the workspace layout.
    for (auto [workspace, offered, environment, shown] : cases) {
        Screen s;
        s.input.flags.workspace_layout = workspace;
        s.input.flags.workspace_name = "site";
        s.input.flags.environment = environment;
        s.input.flags.manager_offered = offered;
        s.settle();
        EXPECT_EQ(s.shows(glyph::manager), shown) << workspace << offered << int(environment);
        // Where the button is hidden there is no place to click.
        if (!shown) continue;
        const auto at = s.where(glyph::manager);
        s.take_actions();
        s.click(at->first, at->second);
        EXPECT_NE(test::find_action<act::ToggleManager>(s.overlay.actions), nullptr);
    }
}

TEST(TitleBar, the_terminal_switches_and_agent_menu_show_only_where_terminals_can_run) {
    for (const bool start_page : {false, true}) {
        Screen s;
        s.input.flags.start_page = start_page;
        // Set the same way in both passes, so only the start page can make the texts disappear.
        s.input.flags.terminals_per_window = 0;
        s.settle();
        for (const char* text : {"Tabs", "Slider", "Agent"})
            EXPECT_EQ(s.shows(text), !start_page) << text << (start_page ? " on the start page" : " beside terminals");
    }
}

TEST(TitleBar, tabs_and_the_plus_button_by_view) {
    Screen s;
    s.input.flags.view = 1;
    s.settle();
    EXPECT_FALSE(s.shows("\xEE\x84\xBD")) << "no spaces: no + in the Space view";
    s.input.flags.tabs = {{"one", 1, true}, {std::string(23, 'x'), 2, false}};
    s.input.flags.can_add = true;
    s.settle();
    EXPECT_TRUE(s.shows("one"));
    EXPECT_TRUE(s.shows(std::string(21, 'x') + "\xE2\x80\xA6"));
    EXPECT_TRUE(s.shows("\xEE\x84\xBD"));
    // The button is looked up by its glyph together with its tooltip, so finding it here also ties
    // this tooltip to the state in which a space can be added.
    const auto [x, y] = s.centre(quorl::icon_button_id(s.ctx, "\xEE\x84\xBD", "Open a folder as a space"));
    s.take_actions();
    s.click(x, y);
    EXPECT_NE(test::find_action<act::ChooseSpaceFolder>(s.overlay.actions), nullptr);
    // Five spaces open: the + says why it offers no more.
    s.input.flags.can_add = false;
    s.settle();
    // The same glyph now goes with another tooltip and therefore needs a new lookup.
    const auto [fx, fy] = s.centre(quorl::icon_button_id(s.ctx, "\xEE\x84\xBD", "Close a space to open another"));
    s.take_actions();
    s.click(fx, fy);
    // The button is still drawn, but a click on it must ask for nothing.
    EXPECT_EQ(test::find_action<act::ChooseSpaceFolder>(s.overlay.actions), nullptr);

    // A fresh screen has no tabs and can_add was not set on it, so the + here owes nothing to the
    // spaces.
    Screen t;
    t.input.flags.view = 0;
    t.settle();
    EXPECT_TRUE(t.shows("\xEE\x84\xBD")) << "the Terminal view always offers a new terminal";
}

TEST(TitleBar, the_main_menu_opens_on_a_click_and_closes_on_escape) {
    Screen s;
    s.input.flags.theme_names = {"Light", "Dark", "Friendly"};
    s.settle();
    const auto [x, y] = s.centre(quorl::icon_button_id(s.ctx, "\xEE\x84\x95", "Menu"));
    s.click(x, y);
    s.settle();
    EXPECT_TRUE(s.shows("Settings\xE2\x80\xA6"));
    EXPECT_TRUE(s.shows("Zen mode")) << "outside the workspace layout";
    EXPECT_TRUE(s.overlay.popup_open);
    s.key(PickerKey::Escape);
    // The key takes effect in the frames that follow, so the screen has to settle before the menu
    // can be expected gone.
    s.settle();
    EXPECT_FALSE(s.shows("Settings\xE2\x80\xA6"));
    // Where Zen mode cannot be switched, the menu does not offer it.
    s.input.flags.zen_available = false;
    s.click(x, y);
    s.settle();
    EXPECT_TRUE(s.shows("Settings\xE2\x80\xA6"));
    EXPECT_FALSE(s.shows("Zen mode"));
}

TEST(TitleBar, the_main_menu_offers_show_tessaloo_only_where_it_brings_the_window_back) {
    Screen s;
    s.settle();
    const auto [x, y] = s.centre(quorl::icon_button_id(s.ctx, "\xEE\x84\x95", "Menu"));
    s.click(x, y);
    s.settle();
    // Finding Quit proves that the menu is open; otherwise the missing Show entry below could just
    // mean a closed menu.
    EXPECT_TRUE(s.shows("Quit tessaloo"));
    EXPECT_FALSE(s.shows("Show tessaloo")) << "the whole window is already shown";
    s.key(PickerKey::Escape);
    s.settle();

    s.input.flags.show_window_offered = true;  // the compact panel, no tray icon
    s.click(x, y);
    s.settle();
    ASSERT_TRUE(s.shows("Quit tessaloo"));
    const auto show = s.where("Show tessaloo");
    ASSERT_TRUE(show);
    s.take_actions();
    s.click(show->first, show->second);
    s.settle();
    EXPECT_TRUE(test::take_action<act::ShowMainWindow>(s));
}

TEST(Agents, the_rows_offer_to_install_what_is_not_installed) {
    ViewFlags none;
    // Without a target the menu lists both agents, installed or not. A row that offers to install
    // can be chosen, one that says Installed cannot.
    std::vector<AgentRow> rows = agent_rows(none, std::nullopt);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, "Claude Code");
    EXPECT_EQ(rows[0].right, "Install");
    EXPECT_TRUE(rows[1].enabled);
    ViewFlags codex;
    codex.codex_installed = true;
    rows = agent_rows(codex, std::nullopt);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].enabled);
    EXPECT_EQ(rows[1].label, "Codex");
    EXPECT_EQ(rows[1].right, "Installed");
    EXPECT_FALSE(rows[1].enabled);
    // Environments are counted from zero, so 2 is Prod.
    EXPECT_EQ(upcoming_title(2), "Prod is upcoming");
    EXPECT_NE(upcoming_text(2).find("your prod server"), std::string::npos);
}

// A card's prompt bar: the agent it shows, the rows of its menu (the
// installed agents, to open there) and its button's height.
TEST(Agents, the_prompt_bar_shows_the_installed_agent_to_open) {
    ViewFlags none;
    // With no agent installed there is none to show, and the result is empty, not 0, which would
    // mean the first agent.
    EXPECT_FALSE(shown_agent(none));
    ViewFlags codex;
    codex.codex_installed = true;
    EXPECT_EQ(shown_agent(codex), 1u);
    // With a target the rows change their purpose: they open an agent there, so only installed
    // ones are listed and Codex moves up to the first row.
    std::vector<AgentRow> rows = agent_rows(codex, AgentTarget{9, 1});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].label, "Codex");
    EXPECT_EQ(rows[0].right, "Open");
    ViewFlags both;
    both.claude_installed = both.codex_installed = true;
    both.preferred_agent = 1;
    EXPECT_EQ(shown_agent(both), 1u);
    // A preference that matches no agent falls back to the first installed one instead of being
    // used as an index.
    both.preferred_agent = 5;
    EXPECT_EQ(shown_agent(both), 0u);
    // The check mark follows the agent in the target, here 1, and not the preference, which is
    // still 5 and would lead to agent 0.
    rows = agent_rows(both, AgentTarget{9, 1});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[0].checked);
    EXPECT_TRUE(rows[1].checked);
    // The button does not simply follow the height it is given: 40 yields a lower button of 26,
    // and 12 a higher one of 18.
    EXPECT_FLOAT_EQ(agent_button_height(40, 1), 26);
    EXPECT_FLOAT_EQ(agent_button_height(12, 1), 18);
}

}  // namespace
}  // namespace views
