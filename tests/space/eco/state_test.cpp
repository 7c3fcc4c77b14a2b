/*
 * Checks how the panel's state is loaded from .tessaloo/eco.json, changed by actions and saved
 * again. Actions alter the state in memory; save_eco_settings then writes the settings, and a
 * second load stands for a restart. Previews are part of the model and go away when eco is
 * switched off.
 */
#include "space/eco/state.h"

#include <gtest/gtest.h>

#include "eco_fixture.h"

namespace {

using eco_test::TempDir;

// No agent home folders are given, which the Codex preview test depends on.
eco::EcoState load(const TempDir& dir) { return eco::load_eco_state(dir.text(), {}, "tessaloo", 1000); }

}  // namespace

TEST(EcoState, settings_load_only_what_they_say_plainly) {
    TempDir dir;
    // [5] is too short and "y" is no pair, so both are dropped. A time that is not a number
    // becomes 0, and a value other than true, such as 1, reads as false. The number among the
    // muted names is left out.
    dir.write(".tessaloo/eco.json",
              R"({"on":"yes","toggles":[[5],["x",true],[7,1],[12,true],"y"],"muted":["fresh",3,"lean"]})");
    auto state = load(dir);
    EXPECT_FALSE(state.on) << "only the boolean true is on";
    EXPECT_EQ(state.toggles, (std::vector<eco::Toggle>{{0, true}, {7, false}, {12, true}}));
    EXPECT_EQ(state.muted, (std::vector<std::string>{"fresh", "lean"}));
}

TEST(EcoState, a_damaged_file_loads_as_off_and_is_kept) {
    TempDir dir;
    dir.write(".tessaloo/eco.json", "{\"on\": tru");
    auto state = load(dir);
    EXPECT_FALSE(state.on);
    // Loading must not write defaults over a file it can't parse, or the user's settings would be
    // lost.
    EXPECT_EQ(dir.read(".tessaloo/eco.json"), "{\"on\": tru");
}

TEST(EcoState, settings_survive_a_restart) {
    TempDir dir;
    auto state = load(dir);
    eco::switch_eco(state, true, 1234);
    EXPECT_TRUE(eco::apply_eco_action(state, eco::Mute{"chore"}, 1234));
    // Muting a name again still returns true but must not add a second entry.
    EXPECT_TRUE(eco::apply_eco_action(state, eco::Mute{"chore"}, 1234));
    ASSERT_TRUE(eco::save_eco_settings(state));
    auto again = load(dir);
    EXPECT_TRUE(again.on);
    EXPECT_EQ(again.toggles, (std::vector<eco::Toggle>{{1234, true}}));
    EXPECT_EQ(again.muted, std::vector<std::string>{"chore"}) << "muted once";
    EXPECT_TRUE(dir.read(".tessaloo/eco.json").ends_with("]\n}\n"));
}

TEST(EcoState, switching_off_drops_the_preview_and_stales_the_reader) {
    TempDir dir;
    auto state = load(dir);
    eco::switch_eco(state, true, 10);
    EXPECT_FALSE(eco::apply_eco_action(state, eco::Preview{eco::Measure::brief_line, eco::AgentKind::claude}, 10));
    ASSERT_TRUE(state.model.preview);
    EXPECT_EQ(state.model.preview->title, "Add to CLAUDE.md");
    EXPECT_EQ(state.model.preview->path, "CLAUDE.md");
    const auto before = state.generation->load();
    eco::switch_eco(state, false, 11);
    EXPECT_FALSE(state.pending);
    EXPECT_FALSE(state.model.preview);
    // A reader compares this number with its own, so raising it is what tells a running one to
    // end.
    EXPECT_EQ(state.generation->load(), before + 1);
}

TEST(EcoState, the_codex_map_preview_without_a_home_shows_the_error) {
    TempDir dir;
    auto state = load(dir);
    eco::apply_eco_action(state, eco::Preview{eco::Measure::code_map, eco::AgentKind::codex}, 10);
    // A failed plan still gives a preview, which carries the reason and leaves the path empty.
    ASSERT_TRUE(state.model.preview);
    EXPECT_EQ(state.model.preview->title, "Add the code map tools to Codex");
    EXPECT_EQ(state.model.preview->error, "Codex's home folder was not found");
    EXPECT_TRUE(state.model.preview->path.empty());
}
