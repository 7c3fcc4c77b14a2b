#include "core/config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "settings_fixture.h"

namespace {

core::Settings parse(std::string_view text) {
    auto settings = core::parse_settings(text);
    EXPECT_TRUE(settings) << (settings ? "" : settings.error());
    return settings ? *settings : core::Settings{};
}

std::size_t line_count(std::string_view text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

TEST(DefaultConfig, is_the_documented_text_and_reads_as_the_defaults) {
    EXPECT_EQ(core::kDefaultConfigText.size(), 3244u);
    EXPECT_EQ(line_count(core::kDefaultConfigText), 45u);
    EXPECT_TRUE(core::kDefaultConfigText.starts_with("# tessaloo config. Restart after editing.\nsettings = 2  #"));

    core::Settings s = parse(core::kDefaultConfigText);
    EXPECT_EQ(s.theme, "light");
    EXPECT_EQ(s.default_view, "terminal");
    EXPECT_EQ(s.accent, "default");
    EXPECT_EQ(s.close, "zen");
    EXPECT_EQ(s.maximize, "fullscreen");
    EXPECT_EQ(s.gpu, "auto");
    EXPECT_EQ(s.render, "terminal");
    EXPECT_EQ(s.agent, "claude");
    EXPECT_EQ(s.paging, "tabs");
    EXPECT_EQ(s.font_size, 100.0f);
    EXPECT_EQ(s.line_height, 0.0f);
    EXPECT_EQ(s.letter_spacing, 0.0f);
    EXPECT_EQ(s.per_window, 2.0f);
    EXPECT_TRUE(s.zen);
    EXPECT_FALSE(s.shell);
    EXPECT_FALSE(s.editor);
    EXPECT_FALSE(s.theme_colors);
    EXPECT_FALSE(s.zen_startup);
    EXPECT_FALSE(s.zen_hooks);
    EXPECT_EQ(s.notch_position, "");
    EXPECT_TRUE(s.panels.empty());
    EXPECT_TRUE(s.dark.ansi.empty());
}

TEST(ParseSettings, values_of_another_kind_read_as_missing) {
    core::Settings s = parse(
        "settings = 2\n"
        "zen = \"yes\"\n"
        "font_size = \"110\"\n"
        "theme = 3\n"
        "editor = true\n"
        "theme_colors = 1\n"
        "agent = \"claude\"\n"
        "agent = \"codex\"\n"
        "close = \"tray\"\n");
    EXPECT_TRUE(s.zen);  // a string is not a flag: the default stands
    EXPECT_FALSE(s.font_size);
    EXPECT_EQ(s.theme, "");
    EXPECT_FALSE(s.editor);
    EXPECT_FALSE(s.theme_colors);
    EXPECT_EQ(s.agent, "codex");  // the later line wins
    EXPECT_EQ(s.close, "tray");   // only older files lose "tray"
}

TEST(ParseSettings, older_files_drop_tray_and_always_have_zen) {
    core::Settings v1 = parse("close = \"TRAY\"\nzen = false\n");
    EXPECT_EQ(v1.close, "");
    EXPECT_TRUE(v1.zen);
    core::Settings below = parse("settings = 1.5\nclose = \"quit\"\nzen = false\n");
    EXPECT_EQ(below.close, "quit");
    EXPECT_TRUE(below.zen);
    core::Settings text_version = parse("settings = \"2\"\nzen = false\n");
    EXPECT_TRUE(text_version.zen);
    core::Settings current = parse("settings = 2\nzen = false\n");
    EXPECT_FALSE(current.zen);
}

TEST(ParseSettings, reads_theme_overrides_from_the_last_table_and_every_panel) {
    core::Settings s = parse(
        "settings = 2\n"
        "[dark]\n"
        "muted = \"#111111\"\n"
        "[light]\n"
        "ansi = [\"#000000\", 5, \"#cd3131\"]\n"
        "[[panel]]\n"
        "name = \"api\"\n"
        "dir = \"D:/work/api\"\n"
        "cmd = \"claude\"\n"
        "bg = \"#102030\"\n"
        "[dark]\n"
        "background = \"#1e1e1e\"\n"
        "background = \"#1f1f1f\"\n"
        "[[panel]]\n"
        "accent = \"#ff8800\"\n"
        "fg = 7\n"
        "[Dark]\n"
        "border = \"#000000\"\n");
    EXPECT_EQ(s.dark.colours[0], "#1f1f1f");
    EXPECT_FALSE(s.dark.colours[10]);  // muted came from the earlier [dark]
    EXPECT_FALSE(s.dark.colours[7]);   // [Dark] is another table
    EXPECT_EQ(s.light.ansi, (std::vector<std::string>{"#000000", "#cd3131"}));
    EXPECT_TRUE(s.friendly.ansi.empty());
    ASSERT_EQ(s.panels.size(), 2u);
    EXPECT_EQ(s.panels[0].name, "api");
    EXPECT_EQ(s.panels[0].dir, "D:/work/api");
    EXPECT_EQ(s.panels[0].cmd, "claude");
    EXPECT_EQ(s.panels[0].bg, "#102030");
    EXPECT_FALSE(s.panels[0].accent);
    EXPECT_EQ(s.panels[1].name, "");
    EXPECT_EQ(s.panels[1].accent, "#ff8800");
    EXPECT_FALSE(s.panels[1].fg);
}

TEST(ApplyConfigUpdates, edits_lines_in_place_and_inserts_before_the_first_header) {
    struct Case {
        std::string_view name;
        std::string text;
        std::vector<core::ConfigUpdate> updates;
        std::string expected;
    };
    const Case cases[] = {
        {"keeps the comment", "theme = \"light\"  # \"light\" or \"dark\"\nfont = \"x\"\n", {{"theme", "\"dark\""}},
         "theme = \"dark\"  # \"light\" or \"dark\"\nfont = \"x\"\n"},
        {"commented key is not the key", "# agent = \"claude\"\n", {{"agent", "\"codex\""}},
         "# agent = \"claude\"\nagent = \"codex\"\n"},
        {"inserted before the first header", "theme = \"light\"\n\n[dark]\naccent = \"#000000\"\n", {{"accent", "\"blue\""}},
         "theme = \"light\"\n\naccent = \"blue\"\n[dark]\naccent = \"#000000\"\n"},
        {"indented header counts", "a = 1\n  [[panel]]\n", {{"b", "2"}}, "a = 1\nb = 2\n  [[panel]]\n"},
        {"Windows line ends become line feeds", "a = 1\r\nb = 2\r\n", {{"b", "3"}}, "a = 1\nb = 3\n"},
        {"earlier duplicate is rewritten", "agent = \"claude\"\nagent = \"codex\"\n", {{"agent", "\"x\""}},
         "agent = \"x\"\nagent = \"codex\"\n"},
        {"spaces around the key", " \tzen\t= false\n", {{"zen", "true"}}, "zen = true\n"},
        {"Unicode spaces around the key", "\xE3\x80\x80zen\xC2\xA0= false\n", {{"zen", "true"}}, "zen = true\n"},
        {"Unicode space before a header", "a = 1\n\xE2\x80\x83[dark]\n", {{"b", "2"}}, "a = 1\nb = 2\n\xE2\x80\x83[dark]\n"},
        {"no final line feed", "a = 1", {{"a", "2"}, {"c", "3"}}, "a = 2\nc = 3\n"},
        {"empty text", "", {{"a", "1"}}, "a = 1\n"},
        {"updates in order", "a = 1\n", {{"a", "2"}, {"a", "3"}}, "a = 3\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(core::apply_config_updates(c.text, c.updates), c.expected) << c.name;
}

TEST(SetConfigKeys, saving_into_the_default_text_changes_only_its_line) {
    SettingsFolder folder;
    ASSERT_TRUE(core::set_config_keys(folder.dir(), {{"theme", "\"dark\""}}));
    std::string saved = folder.read("config.toml");
    std::string expected(core::kDefaultConfigText);
    std::string from = "theme = \"light\"  #";
    expected.replace(expected.find(from), from.size(), "theme = \"dark\"  #");
    EXPECT_EQ(saved, expected);
    EXPECT_FALSE(std::filesystem::exists(core::path_from_utf8(folder.file("config.toml.tmp"))));
}

TEST(SetConfigKeys, round_trip_keeps_the_users_comments_unknown_keys_and_tables) {
    SettingsFolder folder;
    const std::string mine =
        "# my settings\n"
        "settings = 2\n"
        "theme = \"light\"   # I like it bright\n"
        "my_own_key = [1, 2]  # not known to the program\n"
        "\n"
        "# panels\n"
        "[[panel]]\n"
        "name = \"api\"  # the backend\n"
        "theme = \"kept\"\n";
    folder.write("config.toml", mine);
    ASSERT_TRUE(core::set_config_keys(folder.dir(), {{"theme", "\"dark\""}, {"agent", "\"codex\""}}));
    EXPECT_EQ(folder.read("config.toml"),
              "# my settings\n"
              "settings = 2\n"
              "theme = \"dark\"  # I like it bright\n"
              "my_own_key = [1, 2]  # not known to the program\n"
              "\n"
              "# panels\n"
              "agent = \"codex\"\n"
              "[[panel]]\n"
              "name = \"api\"  # the backend\n"
              "theme = \"kept\"\n");
    core::ConfigLoad again = core::load_config(folder.dir());
    EXPECT_FALSE(again.problem);
    EXPECT_EQ(again.settings.theme, "dark");
    EXPECT_EQ(again.settings.agent, "codex");
    ASSERT_EQ(again.settings.panels.size(), 1u);
    EXPECT_EQ(again.settings.panels[0].name, "api");
}

TEST(LoadConfig, first_start_writes_the_default_text) {
    SettingsFolder folder;
    std::string nested = folder.file("a/b");
    core::ConfigLoad load = core::load_config(nested);
    EXPECT_FALSE(load.problem);
    EXPECT_EQ(load.settings.theme, "light");
    EXPECT_TRUE(load.settings.zen);
    auto written = core::read_file(core::config_path(nested));
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, core::kDefaultConfigText);
}

TEST(LoadConfig, upgrades_an_older_file_once_keeping_its_lines) {
    SettingsFolder folder;
    folder.write("config.toml",
                 "theme = \"dark\"\n"
                 "close = \"tray\"  # hide it\n"
                 "[dark]\n"
                 "background = \"#1e1e1e\"\n");
    core::ConfigLoad load = core::load_config(folder.dir());
    EXPECT_FALSE(load.problem);
    EXPECT_EQ(load.settings.close, "zen");
    EXPECT_TRUE(load.settings.zen);
    EXPECT_EQ(load.settings.dark.colours[0], "#1e1e1e");
    const std::string upgraded =
        "theme = \"dark\"\n"
        "close = \"zen\"  # hide it\n"
        "zen = true\n"
        "settings = 2\n"
        "[dark]\n"
        "background = \"#1e1e1e\"\n";
    EXPECT_EQ(folder.read("config.toml"), upgraded);
    core::load_config(folder.dir());
    EXPECT_EQ(folder.read("config.toml"), upgraded);  // a current file is not rewritten

    // Saving into an older file adds the upgrade keys, keeping a close the user chose.
    folder.write("config.toml", "close = \"quit\"\nzen = false\n");
    ASSERT_TRUE(core::set_config_keys(folder.dir(), {{"theme", "\"dark\""}}));
    EXPECT_EQ(folder.read("config.toml"), "close = \"quit\"\nzen = true\ntheme = \"dark\"\nsettings = 2\n");
}

TEST(LoadConfig, version_two_keeps_tray) {
    SettingsFolder folder;
    folder.write("config.toml", "settings = 2\nclose = \"tray\"\n");
    core::ConfigLoad load = core::load_config(folder.dir());
    EXPECT_EQ(load.settings.close, "tray");
    EXPECT_EQ(folder.read("config.toml"), "settings = 2\nclose = \"tray\"\n");
}

TEST(LoadConfig, a_file_that_does_not_parse_is_reported_and_kept) {
    SettingsFolder folder;
    const std::string broken = "settings = 2\ntheme = dark\naccent = \"blue\"\n";
    folder.write("config.toml", broken);
    core::ConfigLoad load = core::load_config(folder.dir());
    ASSERT_TRUE(load.problem);
    EXPECT_EQ(*load.problem, "tessaloo: bad config " + core::config_path(folder.dir()) +
                                 ": line 2: expected a value: \"text\", a number, true/false or [list]");
    EXPECT_EQ(load.settings.accent, "");
    EXPECT_FALSE(load.settings.zen);  // the empty record
    EXPECT_EQ(folder.read("config.toml"), broken);

    // A save still edits the user's own lines, so fixing a key mends the file.
    ASSERT_TRUE(core::set_config_keys(folder.dir(), {{"theme", "\"dark\""}}));
    EXPECT_EQ(folder.read("config.toml"), "settings = 2\ntheme = \"dark\"\naccent = \"blue\"\n");
}

TEST(LoadConfig, an_unreadable_or_non_utf8_file_is_never_replaced) {
    SettingsFolder folder;
    // A folder where the file should be cannot be read.
    std::filesystem::create_directories(core::path_from_utf8(folder.file("config.toml")) / "inside");
    core::ConfigLoad load = core::load_config(folder.dir());
    ASSERT_TRUE(load.problem);
    EXPECT_NE(load.problem->find("left as it is"), std::string::npos);
    EXPECT_EQ(load.settings.theme, "light");  // the default text
    auto refused = core::set_config_keys(folder.dir(), {{"theme", "\"dark\""}});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("could not be read"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(core::path_from_utf8(folder.file("config.toml")) / "inside"));

    SettingsFolder other;
    const std::string latin1 = "settings = 2\ntheme = \"dark\" # caf\xE9\n";
    other.write("config.toml", latin1);
    core::ConfigLoad bad = core::load_config(other.dir());
    ASSERT_TRUE(bad.problem);
    EXPECT_NE(bad.problem->find("not UTF-8"), std::string::npos);
    EXPECT_EQ(bad.settings.theme, "light");
    EXPECT_FALSE(core::set_config_keys(other.dir(), {{"theme", "\"light\""}}));
    EXPECT_EQ(other.read("config.toml"), latin1);
}

TEST(SetConfigKeys, refuses_an_edit_that_would_break_a_value_spanning_lines) {
    SettingsFolder folder;
    const std::string mine = "settings = 2\ncolumns = [\n  \"git\",\n]\n";
    folder.write("config.toml", mine);
    auto result = core::set_config_keys(folder.dir(), {{"columns", "\"git,processes,workstation\""}});
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("left as it is"), std::string::npos);
    EXPECT_EQ(folder.read("config.toml"), mine);
}

TEST(ConfigDependencySources, reads_the_known_keys_of_its_table) {
    const core::Settings s = parse("theme = \"dark\"\n[dependency_sources]\nnpm = \"http://127.0.0.1:4873\"\n"
                                   "osv = \"https://osv.example\"\nmaven = \"https://repo.example\"\ncargo = 3\n");
    EXPECT_EQ(s.dependency_sources, (std::vector<std::pair<std::string, std::string>>{
                                        {"npm", "http://127.0.0.1:4873"}, {"osv", "https://osv.example"}}));
    EXPECT_TRUE(parse("theme = \"dark\"\n").dependency_sources.empty());
}
