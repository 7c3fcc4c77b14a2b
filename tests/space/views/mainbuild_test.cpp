#include "space/views/mainbuild.h"

#include <gtest/gtest.h>

#include "screen.h"
#include "space/views/input.h"

namespace views {
namespace {

using test::Screen;

TEST(MainBuild, sizes_the_context_and_claims_the_title_band) {
    Screen s;
    s.input.scale = 1.25f;
    s.frame();
    EXPECT_FLOAT_EQ(s.ctx.window_width, 1024);
    EXPECT_FLOAT_EQ(s.ctx.window_height, 640);
    ASSERT_FALSE(s.overlay.input_regions.empty());
    EXPECT_EQ(s.overlay.input_regions[0], (core::Rect{0, 0, 1280, 50}));
    s.input.scale = 0.1f;
    s.frame();
    EXPECT_FLOAT_EQ(s.ctx.ui_scale, 0.25f);
}

TEST(MainBuild, dialog_widths_and_the_keyboard_region) {
    EXPECT_FLOAT_EQ(dialog_width(300, 420), 280);
    EXPECT_FLOAT_EQ(dialog_width(2000, 420), 420);
    EXPECT_FLOAT_EQ(dialog_width(2000, 720), 720);
    EXPECT_EQ(keyboard_region_of(LogPanel{{0, 500, 800, 300}, 1}, 1), (core::Rect{0, 538, 800, 262}));
    EXPECT_FALSE(keyboard_region_of(LogPanel{{0, 500, 800, 300}, 0}, 1));
    EXPECT_FALSE(keyboard_region_of(std::nullopt, 1));
}

// Clicks the space tab's button of the tab with id `id`.
void click_tab(Screen& s, std::uint64_t id, const std::string& name) {
    quorl::push_id(s.ctx, static_cast<std::uint32_t>(id));
    const std::uint32_t button = quorl::id_from_label(s.ctx, name + "##tab");
    quorl::pop_id(s.ctx);
    const auto [x, y] = s.centre(button);
    s.click(x, y);
}

TEST(MainBuild, a_second_click_on_a_space_tab_within_0_4_seconds_renames_it) {
    for (auto [apart, renames] : {std::pair{0.35, true}, {0.45, false}}) {
        Screen s;
        s.input.flags.view = 1;
        s.input.flags.tabs = {{"site", 3, true}};
        s.settle();
        click_tab(s, 3, "site");
        ASSERT_NE(test::find_action<act::ShowSpace>(s.overlay.actions), nullptr);
        // The second click's own three frames take 50 ms of the time apart.
        s.now += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(apart - 0.05));
        click_tab(s, 3, "site");
        EXPECT_EQ(s.overlay.rename.kind != 2, renames) << apart;
        if (renames) {
            EXPECT_EQ(s.overlay.rename.space, 3);
            EXPECT_EQ(s.overlay.rename.name, "site");
        }
    }
}

TEST(MainBuild, renames_send_trimmed_names_and_keep_an_empty_one) {
    Screen s;
    s.settle();
    s.overlay.rename = RenameDialog{0, 0, "   ", 3, true, false};
    s.settle();
    s.key(PickerKey::Enter);
    s.settle();
    EXPECT_EQ(test::find_action<act::RenameSpace>(s.overlay.actions), nullptr);
    EXPECT_NE(s.overlay.rename.kind, 2u) << "an empty space name leaves the dialog open";
    s.overlay.rename = RenameDialog{1, 77, "", -1, true, false};
    s.settle();
    s.key(PickerKey::Enter);
    s.settle();
    const auto* terminal = test::find_action<act::RenameTerminal>(s.overlay.actions);
    ASSERT_NE(terminal, nullptr) << "a terminal takes an empty name: its default comes back";
    EXPECT_EQ(terminal->node, 77u);
    EXPECT_EQ(s.overlay.rename.kind, 2u);
}

TEST(MainBuild, the_api_key_leaves_only_in_its_action_and_goes_with_the_dialog) {
    Screen s;
    s.settle();
    s.overlay.api_key = ApiKeyDialog{"  sk-secret  ", 1, true};
    s.settle();
    s.key(PickerKey::Enter);
    s.settle();
    const auto* saved = test::find_action<act::SaveApiKey>(s.overlay.actions);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->key, "sk-secret");
    EXPECT_EQ(saved->agent, core::AgentKind::Codex);
    EXPECT_FALSE(s.overlay.api_key.has_value());
    // Closed without saving: the typed key is dropped.
    s.take_actions();
    s.overlay.api_key = ApiKeyDialog{"typed", 0, true};
    s.settle();
    s.key(PickerKey::Escape);
    s.settle();
    EXPECT_FALSE(s.overlay.api_key.has_value());
    EXPECT_EQ(test::find_action<act::SaveApiKey>(s.overlay.actions), nullptr);
}

TEST(MainBuild, the_project_files_dialog_saves_only_changed_files_and_offers_an_index_task) {
    Screen s;
    s.settle();
    ProjectFilesDialog dialog;
    dialog.files = {{"Manager prompt", ".tessaloo/manager.md", "# Manager\n", true},
                    {"CLAUDE.md", "CLAUDE.md", "Be brief.", true},
                    {"index.md", "index.md", "", false}};
    for (const ProjectFile& f : dialog.files) dialog.saved.push_back(f.text);
    s.overlay.project_files = dialog;
    s.overlay.dirty = true;  // as the application marks it when it opens a dialog
    s.settle();
    EXPECT_TRUE(s.shows("Manager prompt and project files"));
    EXPECT_TRUE(s.shows(".tessaloo/manager.md"));
    EXPECT_FALSE(s.shows("There is no index.md yet: a map of the project every agent can read first."));
    auto save = s.where_last("Save");
    ASSERT_TRUE(save);
    s.click(save->first, save->second);
    s.settle();
    EXPECT_TRUE(s.overlay.project_files) << "nothing changed: Save is off";

    auto index = s.where_last("index.md");
    ASSERT_TRUE(index);
    s.click(index->first, index->second);
    s.settle();
    EXPECT_EQ(s.overlay.project_files->selected, 2);
    EXPECT_TRUE(s.shows("There is no index.md yet: a map of the project every agent can read first."));
    auto task = s.where("Add a task to write it");
    ASSERT_TRUE(task);
    s.click(task->first, task->second);
    EXPECT_NE(test::find_action<act::WriteIndexTask>(s.overlay.actions), nullptr);
    s.take_actions();

    // The index typed in; the other files unchanged: one file is written.
    s.overlay.project_files->files[2].text = "# Map\n";
    s.overlay.dirty = true;
    s.settle();
    EXPECT_FALSE(s.shows("There is no index.md yet: a map of the project every agent can read first."));
    save = s.where_last("Save");
    ASSERT_TRUE(save);
    s.click(save->first, save->second);
    s.settle();
    std::vector<act::SaveProjectFile> written;
    for (const OverlayAction& a : s.take_actions())
        if (const auto* f = std::get_if<act::SaveProjectFile>(&a)) written.push_back(*f);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].path, "index.md");
    EXPECT_EQ(written[0].text, "# Map\n");
    EXPECT_FALSE(s.overlay.project_files) << "the dialog goes with the save";

    // Cancel writes nothing, whatever was typed.
    s.overlay.project_files = dialog;
    s.overlay.project_files->files[0].text = "changed";
    s.overlay.dirty = true;
    s.settle();
    const auto cancel = s.where_last("Cancel");
    ASSERT_TRUE(cancel);
    s.click(cancel->first, cancel->second);
    s.settle();
    EXPECT_FALSE(s.overlay.project_files);
    EXPECT_EQ(test::find_action<act::SaveProjectFile>(s.overlay.actions), nullptr);
}

TEST(MainBuild, settings_from_the_menu_open_the_settings_dialog) {
    Screen s;
    s.input.flags.setting_titles = {"Close button"};
    s.input.flags.setting_options = {{"Quit", "Tray"}};
    s.input.flags.setting_kinds = {8};
    s.input.flags.setting_values = {5};  // out of the options' range: shown clamped, never sent
    s.settle();
    const auto [x, y] = s.centre(quorl::icon_button_id(s.ctx, "\xEE\x84\x95", "Menu"));
    s.click(x, y);
    s.settle();
    const auto item = s.where("Settings\xE2\x80\xA6");
    ASSERT_TRUE(item.has_value());
    s.click(item->first, item->second);
    s.settle();
    EXPECT_TRUE(s.overlay.settings_open);
    EXPECT_TRUE(s.shows("Close button"));
    EXPECT_TRUE(s.shows("Done"));
    EXPECT_EQ(test::find_action<act::SetSettingChoice>(s.overlay.actions), nullptr) << "an unknown value is not a pick";
    // The row's select opens on its list of options.
    const auto select = s.where("Select");
    ASSERT_TRUE(select.has_value());
    s.click(select->first, select->second);
    s.settle();
    ASSERT_TRUE(s.where("Tray").has_value());
    const auto quit = s.where_last("Quit");
    ASSERT_TRUE(quit.has_value());
    s.click(quit->first, quit->second);
    s.settle();
    const auto* picked = test::find_action<act::SetSettingChoice>(s.overlay.actions);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->kind, 8u);
    EXPECT_EQ(picked->index, 0u);
}

// Seven rows and the set-up questions are taller than a low window: the rows
// scroll and "Done" stays in the window, where a click closes the dialog.
TEST(MainBuild, the_settings_dialogs_done_stays_in_a_low_window) {
    for (std::int32_t height : {800, 560}) {
        SCOPED_TRACE(height);
        Screen s;
        s.input.client_height = height;
        const std::pair<std::uint32_t, const char*> rows[] = {
            {1, "Size"}, {2, "Line height"}, {3, "Letter spacing"}, {9, "Start"},
            {10, "Hooks"}, {11, "Notch position"}, {8, "Close button"}};
        for (const auto& [kind, title] : rows) {
            s.input.flags.setting_titles.push_back(title);
            s.input.flags.setting_options.push_back({"One", "Two", "Three"});
            s.input.flags.setting_kinds.push_back(kind);
            s.input.flags.setting_values.push_back(0);
        }
        s.input.flags.ask_setup = 1;
        s.input.flags.setup_wording = 2;
        s.overlay.settings_open = true;
        s.settle();
        const auto done = s.where_last("Done");
        ASSERT_TRUE(done.has_value());
        EXPECT_LT(done->second, static_cast<float>(height)) << "Done lies below the window";
        s.click(done->first, done->second);
        s.settle();
        EXPECT_FALSE(s.overlay.settings_open);
    }
}

// The project's page lies over the space view: both get the whole area below
// the title bar (two filling siblings would each get half of it).
TEST(MainBuild, the_page_and_the_space_view_each_fill_the_area_below_the_title_bar) {
    Screen s;
    s.input.scale = 1.25f;
    s.input.space.emplace();
    PageDraw page;
    page.draw = [](quorl::Ctx& ctx, std::vector<core::Rect>&) {
        quorl::Style probe;
        probe.label = "page-probe";
        probe.width = quorl::fill();
        probe.height = quorl::fill();
        quorl::open_node(ctx, probe);
        quorl::end_container(ctx);
    };
    s.input.page = page;
    s.frame();
    s.frame();
    quorl::push_label_id(s.ctx, "local");
    const quorl::Rect r = quorl::rect_of(s.ctx, quorl::id_from_label(s.ctx, "page-probe"));
    quorl::pop_id(s.ctx);
    EXPECT_FLOAT_EQ(r.y, 40);
    EXPECT_FLOAT_EQ(r.height, 600);
    EXPECT_FLOAT_EQ(r.width, 1024);
}

}  // namespace
}  // namespace views
