#include "app/viewframe.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/dispatch.h"
#include "core/file.h"
#include "app/features.h"
#include "app/layout.h"
#include "app/route.h"
#include "core/path.h"
#include "space/agents/tools.h"
#include "tests/core/temp_folder.h"
#include "tests/app/opened.h"
#include "tests/plat/env_fixture.h"
#include "tests/space/views/screen.h"

#include <filesystem>
#include <fstream>

namespace {

TEST(ViewFrame, only_web_links_open) {
    const std::pair<const char*, bool> links[] = {
        {"https://example.com", true}, {"HTTP://example.com/a", true}, {"HtTpS://x", true},
        {"javascript:alert(1)", false}, {"file:///etc/passwd", false}, {"http:/broken", false},
        {"", false}, {"ftp://example.com", false},
    };
    for (auto [link, web] : links) EXPECT_EQ(app::is_web_link(link), web) << link;
}

TEST(ViewFrame, the_tabs_are_the_project_and_its_spaces) {
    app::App app;
    app.screen.frame_width = 1000;
    app.screen.frame_height = 700;
    app.views.open.spaces.push_back({std::nullopt, "site", "/tmp", 4, false});
    views::FrameInput in = app::frame_input(app);
    ASSERT_EQ(in.flags.tabs.size(), 2u);
    EXPECT_EQ(in.flags.tabs[0].name, "Terminals");
    EXPECT_TRUE(in.flags.tabs[0].active);
    EXPECT_EQ(in.flags.tabs[1].id, 4u);
    EXPECT_FALSE(in.flags.tabs[1].active);
    EXPECT_EQ(in.flags.view, 1u);
    EXPECT_TRUE(in.flags.can_add);
    EXPECT_EQ(in.flags.zoom_percent, 100u);
    app.views.open.space_view = true;
    app.views.open.active_space = 4;
    in = app::frame_input(app);
    EXPECT_FALSE(in.flags.tabs[0].active);
    EXPECT_TRUE(in.flags.tabs[1].active);
}

TEST(ViewFrame, the_project_terminals_past_one_page_get_a_tab_per_page) {
    struct Case {
        std::size_t panes;
        bool four;
        std::vector<std::string> names;  // none: the project and space tabs
    };
    const Case cases[] = {
        {2, false, {}},
        {3, false, {"01\xE2\x80\x93" "02", "03"}},
        {4, true, {}},
        {9, true, {"01\xE2\x80\x93" "04", "05\xE2\x80\x93" "08", "09"}},
    };
    for (const Case& c : cases) {
        app::App app;
        app.screen.frame_width = 1000;
        app.screen.frame_height = 700;
        app.settings.derived.four_per_screen = c.four;
        for (std::size_t i = 0; i < c.panes; ++i) {
            app.terminals.panes.emplace_back();
            app.terminals.panes.back().id = 10 + i;
        }
        app.terminals.focused = c.panes - 1;
        const views::FrameInput in = app::frame_input(app);
        std::vector<std::string> names;
        for (const views::TabItem& tab : in.flags.tabs) names.push_back(tab.name);
        if (c.names.empty()) {
            EXPECT_EQ(in.flags.view, 1u) << c.panes;
            EXPECT_EQ(names, std::vector<std::string>{"Terminals"}) << c.panes;
            continue;
        }
        EXPECT_EQ(in.flags.view, 0u) << c.panes;
        EXPECT_TRUE(in.flags.view_switch_offered);
        EXPECT_EQ(names, c.names);
        for (const views::TabItem& tab : in.flags.tabs)
            EXPECT_EQ(tab.active, tab.id + 1 == c.names.size()) << "the last page holds the focused pane";
        EXPECT_TRUE(in.flags.can_add);
    }

    // A closing pane holds no place; a pane asking for attention marks its page.
    app::App app;
    for (std::size_t i = 0; i < 4; ++i) {
        app.terminals.panes.emplace_back();
        app.terminals.panes.back().id = 10 + i;
    }
    app.terminals.panes[1].closing = true;
    app.terminals.panes[3].attention = true;
    views::FrameInput in = app::frame_input(app);
    ASSERT_EQ(in.flags.tabs.size(), 2u);
    EXPECT_FALSE(in.flags.tabs[0].page_waiting);
    EXPECT_TRUE(in.flags.tabs[1].page_waiting);
    EXPECT_EQ(in.flags.tabs[1].name, "03");

    // A pane dragged from the second page over the first page's tab: that tab
    // is the drop target; over its own page's tab nothing is.
    app.ui.overlay.page_tabs = {{0, {100, 5, 60, 30}}, {1, {170, 5, 40, 30}}};
    app.pointer.tab_drag = app::Pointer::TabDrag{13, 0, 0, true};
    app.pointer.x = 120;
    app.pointer.y = 20;
    in = app::frame_input(app);
    EXPECT_TRUE(in.flags.tabs[0].drop_target);
    EXPECT_FALSE(in.flags.tabs[1].drop_target);
    EXPECT_EQ(app::page_drop_target(app), std::optional<std::size_t>(0));
    app.pointer.x = 180;
    EXPECT_FALSE(app::page_drop_target(app));
}

TEST(ViewFrame, plus_opens_the_folder_search_for_the_project) {
    app::App app;
    app::dispatch(app, views::act::ChooseFolder{});
    ASSERT_TRUE(app.ui.overlay.folder_search.has_value());
    EXPECT_EQ(app.ui.overlay.folder_search->picker.target, views::project_folder_target);
    EXPECT_TRUE(app.ui.overlay.folder_search->open_request);
    EXPECT_TRUE(app.screen.needs_frame);
}

TEST(ViewFrame, a_refused_link_says_so) {
    app::App app;
    app::dispatch(app, views::act::OpenLink{"javascript:alert(1)"});
    ASSERT_TRUE(app.ui.notice.has_value());
    EXPECT_NE(app.ui.notice->find("Only web links"), std::string::npos);
}

TEST(ViewFrame, an_api_key_from_its_dialog_is_sealed_and_the_toast_never_shows_it) {
    const auto dir = make_unique_temp_folder("tessaloo-viewframe-key");
    ScopedEnv env;
    env.set("TESSALOO_DIR", core::path_to_utf8(dir));
    app::App app;
    app::dispatch(app, views::act::SaveApiKey{agents::AgentKind::Codex, "sk-codex-secret"});
    EXPECT_EQ(agents::load_agent_key(agents::AgentKind::Codex), "sk-codex-secret");
    EXPECT_EQ(agents::load_agent_key(agents::AgentKind::ClaudeCode), std::nullopt);
    ASSERT_TRUE(app.ui.notice.has_value());
    EXPECT_NE(app.ui.notice->find("Codex key saved"), std::string::npos) << *app.ui.notice;
    EXPECT_EQ(app.ui.notice->find("sk-codex-secret"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(ViewFrame, a_setting_that_cannot_be_saved_is_kept_and_says_so) {
    const auto dir = make_unique_temp_folder("tessaloo-viewframe-config");
    // A folder where config.toml should be: it can be neither read nor replaced.
    std::filesystem::create_directories(dir / "config.toml");
    ScopedEnv env;
    env.set("TESSALOO_DIR", core::path_to_utf8(dir));
    app::App app;
    app::dispatch(app, views::act::SetSettingChoice{1, 4});
    EXPECT_EQ(app.settings.choices[1], 4u) << "the pick is used now";
    ASSERT_TRUE(app.ui.notice.has_value());
    EXPECT_NE(app.ui.notice->find("was not saved"), std::string::npos) << *app.ui.notice;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "config.toml"));
    std::filesystem::remove_all(dir);
}

// The close button's choice is offered after the usual rows; a pick is used
// at the next close and kept in config.toml.
TEST(ViewFrame, the_settings_offer_what_the_close_button_does_and_keep_the_pick) {
    const auto dir = make_unique_temp_folder("tessaloo-viewframe-close");
    ScopedEnv env;
    env.set("TESSALOO_DIR", core::path_to_utf8(dir));
    app::App app;
    const std::pair<std::uint32_t, const char*> picks[] = {{2, "close = \"quit\""}, {1, "close = \"tray\""},
                                                           {0, "close = \"zen\""}};
    for (const auto& [pick, written] : picks) {
        SCOPED_TRACE(written);
        app::dispatch(app, views::act::SetSettingChoice{8, pick});
        EXPECT_EQ(app.settings.choices[8], pick);
        auto text = core::read_file(core::path_to_utf8(dir / "config.toml"));
        ASSERT_TRUE(text);
        EXPECT_NE(text->find(written), std::string::npos) << *text;

        const views::ViewFlags f = app::frame_input(app).flags;
        ASSERT_FALSE(f.setting_kinds.empty());
        ASSERT_EQ(f.setting_kinds.size(), 8u);
        EXPECT_EQ(f.setting_kinds.front(), 4u) << "the Accent row first";
        EXPECT_EQ(f.setting_titles.front(), "Accent");
        EXPECT_EQ(f.setting_kinds.back(), 8u) << "after Size, Line height, Letter spacing and the Zen rows";
        EXPECT_EQ(f.setting_titles.back(), "Close button");
        EXPECT_EQ(f.setting_options.back(), (std::vector<std::string>{"Zen mode", "Keep in tray", "Quit"}));
        EXPECT_EQ(f.setting_values.back(), pick);
    }
    std::filesystem::remove_all(dir);
}

TEST(ViewFrame, with_no_project_the_space_area_is_the_start_page) {
    const auto gone = make_unique_temp_folder("tessaloo-viewframe") / "gone";
    const auto here = make_unique_temp_folder("tessaloo-viewframe-here");
    std::filesystem::remove_all(gone);
    std::filesystem::create_directories(here);
    app::App app;
    app.screen.frame_width = 1000;
    app.screen.frame_height = 700;
    app.project.recent = {{core::path_to_utf8(gone), "gone", 1}, {core::path_to_utf8(here), "here", 1}};
    const views::FrameInput in = app::frame_input(app);
    ASSERT_TRUE(in.space && in.space->start);
    ASSERT_EQ(in.space->start->recent.size(), 2u);
    EXPECT_TRUE(in.space->start->recent[0].missing);
    EXPECT_FALSE(in.space->start->recent[1].missing);
    EXPECT_EQ(in.space->start->rect.y, 40);
    app.project.open.emplace();
    EXPECT_FALSE(app::frame_input(app).space);
    std::filesystem::remove_all(here);
}

TEST(ViewFrame, the_agent_menus_offer_what_the_search_found_installed) {
    app::App app;
    EXPECT_FALSE(app::frame_input(app).flags.claude_installed);
    EXPECT_FALSE(app::frame_input(app).flags.codex_installed);
    app.tasks.work.tools.located[1] = "/usr/bin/codex";
    const views::FrameInput in = app::frame_input(app);
    EXPECT_FALSE(in.flags.claude_installed);
    EXPECT_TRUE(in.flags.codex_installed);
}

TEST(ViewFrame, the_zoom_steps_by_one_and_fit_resets_it) {
    app::App app;
    app::dispatch(app, views::act::ZoomStep{1});
    EXPECT_EQ(app.terminals.zoom_step, app::default_zoom_step + 1);
    app::dispatch(app, views::act::ZoomStep{-1});
    app::dispatch(app, views::act::ZoomStep{-1});
    EXPECT_EQ(app.terminals.zoom_step, app::default_zoom_step - 1);
    app::dispatch(app, views::act::FitAllTerminals{});
    EXPECT_EQ(app.terminals.zoom_step, app::default_zoom_step);
    app.terminals.zoom_step = 0;
    app::dispatch(app, views::act::ZoomStep{-1});
    EXPECT_EQ(app.terminals.zoom_step, 0);
}

}  // namespace

namespace {

TEST(ViewFrame, browsing_a_pane_folder_opens_the_folder_search_for_that_pane) {
    app::App app;
    app::Pane pane;
    pane.id = 7;
    const std::filesystem::path folder = make_unique_temp_folder("tessaloo-browse-test");
    pane.start_folder = core::path_to_utf8(folder);
    app.terminals.panes.push_back(std::move(pane));
    ASSERT_TRUE(app::pane_folder(app.terminals.panes[0]));
    app::dispatch(app, views::act::ChangeFolder{7});
    ASSERT_TRUE(app.ui.overlay.folder_search.has_value());
    EXPECT_EQ(app.ui.overlay.folder_search->picker.target, 7u);
    EXPECT_EQ(app.ui.overlay.folder_search->picker.path, app::pane_folder(app.terminals.panes[0]).value());
    // Just closed for the same pane: a repeated request is ignored.
    app.ui.overlay.folder_search.reset();
    app.ui.overlay.folder_search_dropped = std::pair{std::uint64_t{7}, std::chrono::steady_clock::now()};
    app::dispatch(app, views::act::ChangeFolder{7});
    EXPECT_FALSE(app.ui.overlay.folder_search.has_value());
    // A terminal that is not there does nothing.
    app::dispatch(app, views::act::ChangeFolder{5});
    EXPECT_FALSE(app.ui.overlay.folder_search.has_value());
}

}  // namespace

TEST(ViewFrame, the_settings_dialogs_setup_questions_are_kept_written_and_shown) {
    const auto dir = make_unique_temp_folder("tessaloo-viewframe-setup");
    ScopedEnv env;
    env.set("TESSALOO_DIR", core::path_to_utf8(dir));
    struct Row {
        bool ask;
        views::act::SetupWording wording;
        std::uint8_t flag_ask, flag_wording;
        const char* written;
    };
    const Row rows[] = {
        {false, views::act::SetupWording::Tech, 0, 1, "setup_wording = \"tech\""},
        {true, views::act::SetupWording::Plain, 1, 0, "setup_wording = \"plain\""},
        // Never chosen keeps the wording that was written before.
        {false, views::act::SetupWording::NotChosen, 0, 0, "setup_wording = \"plain\""},
    };
    app::App app;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.written);
        app::dispatch(app, views::act::SetSetupPreferences{row.ask, row.wording});
        const views::FrameInput in = app::frame_input(app);
        EXPECT_EQ(in.flags.ask_setup, row.flag_ask);
        EXPECT_EQ(in.flags.setup_wording, row.flag_wording);
        auto text = core::read_file(core::path_to_utf8(dir / "config.toml"));
        ASSERT_TRUE(text);
        EXPECT_NE(text->find(row.ask ? "setup_questions = true" : "setup_questions = false"), std::string::npos) << *text;
        EXPECT_NE(text->find(row.written), std::string::npos) << *text;
    }
    std::filesystem::remove_all(dir);
}

TEST(ViewFrame, the_menu_offers_the_hooks_once_claude_code_is_found_and_its_item_flips_them) {
    const auto dir = make_unique_temp_folder("tessaloo-viewframe-hooks");
    app::App app;
    app.project.settings_dir = core::path_to_utf8(dir);
    app.screen.frame_width = 1280;
    app.screen.frame_height = 800;
    views::test::Screen s;
    const auto open_menu = [&] {
        s.input = app::frame_input(app);
        s.input.scale = 1;
        s.settle();
        const auto [x, y] = s.centre(quorl::icon_button_id(s.ctx, "\xEE\x84\x95", "Menu"));
        s.click(x, y);
        s.settle();
    };
    open_menu();
    ASSERT_TRUE(s.shows("Settings\xE2\x80\xA6"));
    EXPECT_FALSE(s.shows("Install Claude hooks")) << "offered before Claude Code was found";
    s.key(views::PickerKey::Escape);
    s.settle();

    app.tasks.work.tools.located[0] = "/usr/bin/claude";
    EXPECT_TRUE(app::frame_input(app).flags.hooks_installed);
    for (const char* written : {"zen_hooks = false", "zen_hooks = true"}) {
        open_menu();
        const auto item = s.where("Install Claude hooks");
        ASSERT_TRUE(item) << "the menu shows no hooks item";
        s.take_actions();
        s.click(item->first, item->second);
        app.ui.overlay.actions = s.take_actions();
        ASSERT_NE(views::test::find_action<views::act::ToggleClaudeHooks>(app.ui.overlay.actions), nullptr);
        app::dispatch_view_actions(app);
        auto text = core::read_file(core::path_to_utf8(dir / "config.toml"));
        ASSERT_TRUE(text);
        EXPECT_NE(text->find(written), std::string::npos) << *text;
        EXPECT_EQ(app::frame_input(app).flags.hooks_installed, std::string_view(written).ends_with("true"));
        s.settle();
    }
    std::filesystem::remove_all(dir);
}

namespace {

void write_bytes(const std::filesystem::path& file, std::size_t bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << std::string(bytes, 'x');
}

// Applies what the project's jobs send until `done` holds; false when it never did.
template <class Done>
bool apply_until(test::OpenedApp& w, Done done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        while (auto event = w.channel.events.try_receive()) app::feature_event(app::feature_table(), w.app, *event);
        if (done() || std::chrono::steady_clock::now() >= give_up) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

TEST(ViewFrame, the_status_row_under_the_project_terminals_indexes_then_sums_up_the_languages) {
    test::OpenedApp w;
    w.app.screen.frame_width = 1280;
    w.app.screen.frame_height = 800;
    write_bytes(w.project / "main.go", 300);
    write_bytes(w.project / "web" / "app.ts", 100);
    write_bytes(w.project / "web" / "lib" / "util.ts", 50);
    w.open();
    // The project's page lies over the terminals: no row.
    EXPECT_FALSE(app::status_model(w.app));
    EXPECT_FALSE(app::status_row_rect(w.app));
    w.app.tasks.page.page.full_page = true;

    std::optional<views::StatusModel> reading = app::status_model(w.app);
    ASSERT_TRUE(reading);
    ASSERT_TRUE(reading->progress);
    EXPECT_EQ(reading->progress->label, "Indexing");
    EXPECT_LT(reading->progress->percent, 100);
    ASSERT_TRUE(reading->languages);
    EXPECT_FALSE(reading->languages->read);

    ASSERT_TRUE(apply_until(w, [&] {
        const auto status = app::status_model(w.app);
        return status && !status->progress && status->languages->read;
    }));
    const views::FrameInput in = app::frame_input(w.app);
    ASSERT_TRUE(in.space && in.space->status);
    const views::StatusModel& status = *in.space->status;
    EXPECT_EQ(status.languages->files, 3u);
    EXPECT_EQ(status.languages->folders, 2u);
    ASSERT_EQ(status.languages->languages.size(), 2u);
    EXPECT_EQ(status.languages->languages[0].name, "Go");
    EXPECT_EQ(status.languages->languages[0].bytes, 300u);
    EXPECT_EQ(status.languages->languages[1].name, "TypeScript");
    EXPECT_EQ(status.languages->languages[1].bytes, 150u);
    EXPECT_NE(status.languages->languages[0].colour, status.languages->languages[1].colour);
    // The row lies at the foot of the window, below the panes' area.
    const core::Rect area = app::app_pane_area(w.app);
    EXPECT_GT(status.row.h, 0);
    EXPECT_LE(status.row.y + status.row.h, 800);
    EXPECT_LT(area.y + area.h, status.row.y);
    EXPECT_FALSE(status.server_box);
}

namespace {

TEST(ViewFrame, on_staging_or_prod_the_server_box_stands_beside_the_status_row_and_goes_back_to_local) {
    test::OpenedApp w;
    w.app.screen.frame_width = 1280;
    w.app.screen.frame_height = 800;
    w.open();
    w.app.tasks.page.page.full_page = true;
    views::test::Screen s;
    const auto draw = [&] {
        s.input = app::frame_input(w.app);
        s.input.scale = 1;
        s.settle();
    };
    draw();
    ASSERT_TRUE(s.input.space && s.input.space->status);
    EXPECT_FALSE(s.input.space->status->server_box) << "Local shows no box";
    EXPECT_FALSE(s.shows("Back to Local"));

    const struct {
        views::act::Environment environment;
        const char* title;
    } cases[] = {{views::act::Environment::Staging, "Staging is upcoming"}, {views::act::Environment::Prod, "Prod is upcoming"}};
    for (const auto& c : cases) {
        app::dispatch(w.app, views::act::SetEnvironment{c.environment});
        draw();
        ASSERT_TRUE(s.input.space && s.input.space->status);
        const views::StatusModel& status = *s.input.space->status;
        ASSERT_TRUE(status.server_box) << c.title;
        // Above the row, inside the panes' area.
        const core::Rect area = app::app_pane_area(w.app);
        EXPECT_LE(status.server.y + status.server.h, status.row.y);
        EXPECT_GE(status.server.x, area.x);
        EXPECT_LE(status.server.x + status.server.w, area.x + area.w);
        EXPECT_TRUE(s.shows(c.title));
        const auto back = s.where_last("Back to Local");
        ASSERT_TRUE(back) << c.title;
        s.take_actions();
        s.click(back->first, back->second);
        w.app.ui.overlay.actions = s.take_actions();
        app::dispatch_view_actions(w.app);
        EXPECT_EQ(w.app.db.environment, 0) << c.title;
        draw();
        EXPECT_FALSE(s.input.space->status->server_box);
        EXPECT_FALSE(s.shows(c.title));
    }

    // Another project opens on Local, whatever the last one was on.
    app::dispatch(w.app, views::act::SetEnvironment{views::act::Environment::Prod});
    const std::filesystem::path other = w.dir.path / "depot";
    std::filesystem::create_directories(other);
    app::dispatch(w.app, app::OpenProjectFolder{core::path_to_utf8(other)});
    ASSERT_TRUE(test::finish_opening(w.app, w.app.project, w.channel.events));
    w.app.tasks.page.page.full_page = true;
    draw();
    ASSERT_TRUE(s.input.space && s.input.space->status);
    EXPECT_FALSE(s.input.space->status->server_box) << "the Prod of the project before";
    EXPECT_EQ(w.app.db.environment, 0);
}

}  // namespace
