/*
 * Checks how theme names, hex texts and settings tables become palettes, and how a packed cell
 * colour is then turned into plain RGB. Settings text goes through parse_settings and
 * build_palettes, which lays the user's values over the built-in palettes. Lookups are tested on
 * built-in palettes directly, with cell values packed by two small helpers. Expected values are
 * literal colours where a fallback to the built-in one has to be visible.
 */
#include "core/palette.h"

#include <gtest/gtest.h>

namespace {

// The low bits hold the kind, 3 for an exact colour, and the RGB value starts at bit 32:
// exact(0x123456) is 0x12345600000003.
core::CellColour exact(core::TermColour rgb) { return (static_cast<core::CellColour>(rgb) << 32) | 3; }
// Kind 2 keeps its index from bit 8 up. The index is not masked here, so a test can pass one above
// 15.
core::CellColour ansi(unsigned index_bits) { return (static_cast<core::CellColour>(index_bits) << 8) | 2; }

// A failed parse is reported without ending the test, so the fallback to default settings keeps
// the dereference valid.
core::Settings settings_from(std::string_view text) {
    auto settings = core::parse_settings(text);
    EXPECT_TRUE(settings);
    return settings ? *settings : core::Settings{};
}

}  // namespace

TEST(ThemeIndex, names_the_three_themes_ignoring_case) {
    struct Case {
        std::string_view name;
        int index;
    };
    // Unknown and empty names give 0, the same index as "light". Names are not trimmed, so " dark"
    // is unknown too.
    for (auto c : {Case{"Dark", 1}, Case{"dark", 1}, Case{"FRIENDLY", 2}, Case{"light", 0}, Case{"solarized", 0},
                   Case{"", 0}, Case{" dark", 0}})
        EXPECT_EQ(core::theme_index(c.name), c.index) << c.name;
}

TEST(ParseHexColour, takes_hash_prefixed_or_bare_hex_below_24_bits) {
    struct Case {
        std::string_view text;
        std::optional<core::TermColour> colour;
    };
    // The limit is on the value, not the digit count: "#00ff8800" has eight digits but fits in 24
    // bits, while "#ff88001" does not. Short forms are not expanded, so "#fff" is 0x000fff and not
    // white. Spaces are dropped around the text but not inside it.
    const Case cases[] = {
        {"#ff8800", 0xff8800}, {"ff8800", 0xff8800}, {"##ff8800", 0xff8800}, {" #FF8800 ", 0xff8800},
        {"#00ff8800", 0xff8800}, {"#fff", 0x000fff}, {"#0", 0}, {"#ff88001", std::nullopt}, {"#", std::nullopt},
        {"", std::nullopt}, {"#ggg", std::nullopt}, {"# ff8800", std::nullopt}, {"#ff 8800", std::nullopt},
        {"#ffffffffffffffffffff", std::nullopt}, {"0x10", std::nullopt}, {"-1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(core::parse_hex_colour(c.text), c.colour) << c.text;
}

TEST(BuildPalettes, applies_only_the_last_table_of_each_theme) {
    core::Settings s = settings_from(
        "settings = 2\n"
        "[dark]\n"
        "muted = \"#111111\"\n"
        "[dark]\n"
        "background = \"#1e1e1e\"\n"
        "[light]\n"
        "ansi = [\"#000000\", 5, \"#cd3131\"]\n"
        "cursor = \"#fff\"\n"
        "[friendly]\n"
        "ansi = [\"nope\", \"#cd3131\", \"#1\", \"#2\", \"#3\", \"#4\", \"#5\", \"#6\", \"#7\", \"#8\", \"#9\", \"#a\", \"#b\","
        " \"#c\", \"#d\", \"#e\", \"#f\"]\n"
        "green = \"#12345g\"\n");
    // The built-in set is the reference for slots that the settings leave alone.
    const auto& builtin = core::builtin_palettes();
    core::PaletteSet p = core::build_palettes(s);

    EXPECT_EQ(p[core::kThemeDark].background, 0x1e1e1eu);
    // Setting background leaves ui_background at its built-in value.
    EXPECT_EQ(p[core::kThemeDark].ui_background, 0x121212u);
    EXPECT_EQ(p[core::kThemeDark].muted, 0x9b9b9bu);  // the earlier [dark] is ignored entirely

    EXPECT_EQ(p[core::kThemeLight].ansi[0], 0x000000u);
    // The number 5 in the list is no text and uses up no slot, so the third element lands in
    // ansi[1].
    EXPECT_EQ(p[core::kThemeLight].ansi[1], 0xcd3131u);
    for (int i = 2; i < 16; ++i) EXPECT_EQ(p[core::kThemeLight].ansi[i], builtin[core::kThemeLight].ansi[i]);
    EXPECT_EQ(p[core::kThemeLight].cursor, 0x000fffu);

    // Unlike a number, a text that is no colour does use up its slot. "nope" takes slot 0, "#1"
    // therefore lands in slot 2 and "#e" in slot 15.
    EXPECT_EQ(p[core::kThemeFriendly].ansi[0], 0x2b2c2du);  // "nope" keeps the built-in colour
    EXPECT_EQ(p[core::kThemeFriendly].ansi[1], 0xcd3131u);
    EXPECT_EQ(p[core::kThemeFriendly].ansi[15], 0xeu);      // the 17th text is ignored
    EXPECT_EQ(p[core::kThemeFriendly].green, 0x3fd29au);
    for (const auto& palette : p) EXPECT_FALSE(palette.theme_colors);

    core::Settings snapping = settings_from("settings = 2\ntheme_colors = true\n");
    for (const auto& palette : core::build_palettes(snapping)) EXPECT_TRUE(palette.theme_colors);
}

TEST(BuiltinPalettes, hold_the_documented_corner_colours) {
    const auto& p = core::builtin_palettes();
    EXPECT_EQ(p[core::kThemeLight].background, 0xfafafau);
    EXPECT_EQ(p[core::kThemeLight].green, 0x047857u);
    EXPECT_EQ(p[core::kThemeLight].ansi[15], 0xb0b0b0u);
    EXPECT_EQ(p[core::kThemeDark].on_accent, 0x121212u);
    EXPECT_EQ(p[core::kThemeDark].ansi[10], p[core::kThemeDark].accent);
    EXPECT_EQ(p[core::kThemeFriendly].header_background, 0x30302eu);
    EXPECT_EQ(p[core::kThemeFriendly].ansi[0], 0x2b2c2du);
}

TEST(ResolveColour, looks_up_default_and_ansi_kinds_and_snaps_exact_colours_when_asked) {
    // A copy, so that switching theme_colors on below leaves the shared built-in palette as it
    // was.
    core::TerminalPalette light = core::builtin_palettes()[core::kThemeLight];
    EXPECT_EQ(core::resolve_colour(light, 0), light.foreground);
    EXPECT_EQ(core::resolve_colour(light, 1), light.background);
    // 17 is 0x11, and its low four bits give index 1.
    EXPECT_EQ(core::resolve_colour(light, ansi(17)), light.ansi[1]);  // only bits 8-11 count
    EXPECT_EQ(core::resolve_colour(light, ansi(15)), light.ansi[15]);

    // With theme_colors off an exact colour comes back unchanged, however near a palette colour
    // is.
    EXPECT_EQ(core::resolve_colour(light, exact(0xfafafb)), 0xfafafbu);
    EXPECT_EQ(core::resolve_colour(light, exact(0x123456)), 0x123456u);

    light.theme_colors = true;
    EXPECT_EQ(core::resolve_colour(light, exact(0xfafafb)), 0xfafafau);  // the background, distance 3
    EXPECT_EQ(core::resolve_colour(light, exact(0x404040)), light.foreground);
    EXPECT_EQ(core::resolve_colour(light, exact(0xb3261f)), 0xb3261eu);  // ansi 1
    // Green counts twice as much as red: a red step of 3 beats a green step of 2.
    core::TerminalPalette two = light;
    two.background = 0x030000;
    two.foreground = 0x000200;
    // White is far from black, which leaves only the background and foreground to compete. The
    // smaller distance, 16, wins.
    two.ansi.fill(0xffffff);
    EXPECT_EQ(core::resolve_colour(two, exact(0x000000)), 0x000200u);  // 2*9=18 vs 4*4=16
}
