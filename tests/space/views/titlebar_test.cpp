#include "space/views/titlebar.h"

#include <gtest/gtest.h>

#include "screen.h"
#include "space/views/agents.h"
#include "space/views/glyphs.h"

namespace views {
namespace {

using test::Screen;

TEST(TitleBar, width_rules) {
    EXPECT_FLOAT_EQ(tab_threshold(3, 0), 1152);
    EXPECT_FLOAT_EQ(tab_threshold(2, 1), 1200);
    const std::pair<float, std::size_t> names[] = {{1000, 30}, {900, 17}, {800, 8}, {1199, 40}, {1600, 40}, {1400, 40}};
    for (auto [width, chars] : names) EXPECT_EQ(workspace_name_chars(width), chars) << width;
}

TEST(TitleBar, drags_start_at_three_units) {
    EXPECT_FALSE(drag_moves({10, 10}, 12, 10));
    EXPECT_TRUE(drag_moves({10, 10}, 13, 10));
    EXPECT_FALSE(drag_moves({10, 10}, 12, 12));  // 8 squared units
    EXPECT_TRUE(drag_moves({10, 10}, 12.2f, 12.2f));
}

TEST(TitleBar, tab_labels_and_rectangles) {
    const std::string name22(22, 'n'), name23(23, 'n');
    EXPECT_EQ(space_tab_label(name22), name22);
    EXPECT_EQ(space_tab_label(name23), std::string(21, 'n') + "\xE2\x80\xA6");
    EXPECT_EQ(to_window_pixels(100.2f, 6, 80.5f, 22, 1.5f), (core::Rect{150, 9, 122, 33}));
    TabItem waiting{"site", 4, false, true, false, "Codex"};
    EXPECT_EQ(space_tab_tooltip(waiting), "Codex is waiting here");
    waiting.waiting = false;
    EXPECT_EQ(space_tab_tooltip(waiting), "site");
}

TEST(TitleBar, a_press_that_travels_three_units_moves_the_window_once) {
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
        if (distance < 3) s.move(600 + distance, 20);
        s.frame();
        s.release(600 + distance, 20);
        s.frame();
        int requests = 0;
        for (const OverlayAction& a : s.overlay.actions)
            if (const auto* r = std::get_if<act::WindowRequest>(&a); r && r->code == act::WindowCode::Move) ++requests;
        EXPECT_EQ(requests, moves) << distance;
    }
}

TEST(TitleBar, window_buttons_raise_their_requests) {
    const std::pair<const char*, act::WindowCode> buttons[] = {
        {"win-min", act::WindowCode::Minimise}, {"win-max", act::WindowCode::ToggleMaximise}, {"win-close", act::WindowCode::Close}};
    for (auto [label, code] : buttons) {
        Screen s;
        s.settle();
        const auto [x, y] = s.centre(quorl::id_from_label(s.ctx, label));
        s.click(x, y);
        const auto* r = test::find_action<act::WindowRequest>(s.overlay.actions);
        ASSERT_NE(r, nullptr) << label;
        EXPECT_EQ(r->code, code) << label;
    }
}

TEST(TitleBar, the_environment_switch_is_centred_from_1200_units) {
    for (auto [width, layout, shown] : {std::tuple{1199, false, false}, {1200, false, true}, {1199, true, true}}) {
        Screen s;
        s.input.client_width = width;
        s.input.flags.environment = 0;
        s.input.flags.workspace_layout = layout;
        s.input.flags.workspace_name = "site";
        s.settle();
        EXPECT_EQ(s.shows("Staging"), shown) << width << (layout ? " workspace" : "");
    }
}

TEST(TitleBar, the_manager_button_shows_where_a_manager_can_start) {
    // Terminal layout: beside the Agent menu whenever offered; the workspace
    // layout shows it only with an environment switch.
    const std::tuple<bool, bool, std::uint8_t, bool> cases[] = {
        {false, false, no_environment, false}, {false, true, no_environment, true},
        {true, true, no_environment, false},   {true, true, 0, true}};
    for (auto [workspace, offered, environment, shown] : cases) {
        Screen s;
        s.input.flags.workspace_layout = workspace;
        s.input.flags.workspace_name = "site";
        s.input.flags.environment = environment;
        s.input.flags.manager_offered = offered;
        s.settle();
        EXPECT_EQ(s.shows(glyph::manager), shown) << workspace << offered << int(environment);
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
    const auto [x, y] = s.centre(quorl::icon_button_id(s.ctx, "\xEE\x84\xBD", "Open a folder as the project"));
    s.take_actions();
    s.click(x, y);
    EXPECT_NE(test::find_action<act::ChooseFolder>(s.overlay.actions), nullptr);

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
    std::vector<AgentRow> rows = agent_rows(none);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, "Claude Code");
    EXPECT_EQ(rows[0].right, "Install");
    EXPECT_TRUE(rows[1].enabled);
    ViewFlags codex;
    codex.codex_installed = true;
    rows = agent_rows(codex);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].enabled);
    EXPECT_EQ(rows[1].label, "Codex");
    EXPECT_EQ(rows[1].right, "Installed");
    EXPECT_FALSE(rows[1].enabled);
    EXPECT_EQ(upcoming_title(2), "Prod is upcoming");
    EXPECT_NE(upcoming_text(2).find("your prod server"), std::string::npos);
}

}  // namespace
}  // namespace views
