/*
 * Tests the settings sheet at three levels: the grouping of rows into sections, the controls of
 * the sheet drawn by itself, and the settings window inside a full overlay. A fixed set of sample
 * rows feeds the first two, through a harness that spreads them over the parallel lists the view
 * reads. Clicks come back as actions to inspect, or as a flag or a choice the view writes through
 * a reference.
 */
#include "space/views/settings.h"

#include <gtest/gtest.h>

#include "frames.h"
#include "screen.h"

namespace views {
namespace {

// Each row gives title, options, kind and selected index: Size, kind 1, has option 2, "100%",
// selected. The order is not that of the sections, so the grouping has to do the sorting.
std::vector<SettingsRow> usual_rows() {
    return {{"Size", {"85%", "90%", "100%"}, 1, 2, ""},          {"Line height", {"Default", "1.2"}, 2, 0, ""},
            {"Letter spacing", {"0px", "1px"}, 3, 0, ""},         {"Start with Windows", {"On", "Off"}, 9, 1, ""},
            {"Idle glow hooks", {"On", "Off"}, 10, 0, ""},        {"Notch position", {"Top", "Bottom"}, 11, 0, ""}};
}

std::vector<std::pair<std::string, std::vector<std::uint64_t>>> shape(const std::vector<SettingsSection>& sections) {
    std::vector<std::pair<std::string, std::vector<std::uint64_t>>> out;
    for (const SettingsSection& s : sections) {
        out.push_back({s.name, {}});
        for (const SettingsRow* row : s.rows) out.back().second.push_back(row->kind);
    }
    return out;
}

TEST(SettingsSheet, sections_of_the_rows) {
    using Shape = std::vector<std::pair<std::string, std::vector<std::uint64_t>>>;
    EXPECT_EQ(shape(settings_sections_of(usual_rows())),
              (Shape{{"Notch", {11}}, {"Text", {1, 2, 3}}, {"Startup", {9, 10}}}));
    // Kinds 6 and 14 belong to no named section and end up in "More", placed last. The second row
    // of kind 1 is dropped, so "Text" still has three rows.
    auto rows = usual_rows();
    rows.push_back({"Render", {"Terminal", "Software"}, 6, 0, ""});
    rows.push_back({"Size again", {"85%"}, 1, 0, ""});
    rows.push_back({"Future", {"A"}, 14, 0, ""});
    const auto sections = settings_sections_of(rows);
    EXPECT_EQ(shape(sections), (Shape{{"Notch", {11}}, {"Text", {1, 2, 3}}, {"Startup", {9, 10}}, {"More", {6, 14}}}));
    EXPECT_EQ(sections[1].rows[0]->title, "Size");  // the first row of a kind only
    EXPECT_EQ(setting_hint(6), "");
    EXPECT_EQ(setting_hint(1), "Text size in the terminals and panel titles.");
}

// Entry i of the four setting lists in flags describes one row, so they must grow together. The
// view captures this, so an object of this type must stay where it was built.
struct SheetFrames : test::Frames {
    ViewFlags flags;
    quorl::TitleBarDrag drag;
    std::vector<OverlayAction> actions;
    bool done = false;
    int done_frames = 0;
    SheetFrames() {
        for (const SettingsRow& r : usual_rows()) {
            flags.setting_titles.push_back(r.title);
            flags.setting_options.push_back(r.options);
            flags.setting_kinds.push_back(static_cast<std::uint32_t>(r.kind));
            flags.setting_values.push_back(static_cast<std::uint32_t>(r.selected));
        }
        view = [this] {
            settings_sheet(ctx, drag, flags, actions, done);
            // Counts the frames in which done is set, since the sheet clears it again and the
            // flag's final value would not show that it had been set.
            done_frames += done ? 1 : 0;
        };
    }
};

TEST(SettingsSheet, controls_push_choices_and_done_lasts_one_frame) {
    SheetFrames f;
    f.frames(3);
    for (const char* text : {"Notch", "Text", "Startup", "Size", "Space between terminal rows."}) EXPECT_TRUE(f.shows(text)) << text;
    EXPECT_FALSE(f.shows("More"));
    ASSERT_TRUE(f.click("Bottom"));  // the notch's segmented control
    ASSERT_FALSE(f.actions.empty());
    auto* pick = std::get_if<act::SetSettingChoice>(&f.actions.back());
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->kind, 11u);
    EXPECT_EQ(pick->index, 1u);
    ASSERT_TRUE(f.click("Done"));
    f.frame();
    EXPECT_EQ(f.done_frames, 1);
    EXPECT_FALSE(f.done);
}

// The options are "On" and "Off" in that order, so switching on from Off, index 1, has to send 0.
TEST(SettingsSheet, switch_rows_send_zero_for_on) {
    SheetFrames f;
    f.flags.setting_values[3] = 1;  // Start with Windows: Off
    f.frames(3);
    // The switch is the rightmost control on the row's line.
    const auto title = f.where("Start with Windows");
    ASSERT_TRUE(title);
    // The switch is found by its place: among the hit areas that span the title's height, the one
    // with the largest x.
    const quorl::HitRect* sw = nullptr;
    for (const quorl::HitRect& hit : f.ctx.hits)
        if (hit.y <= title->second && hit.y + hit.height >= title->second && (!sw || hit.x > sw->x)) sw = &hit;
    ASSERT_NE(sw, nullptr);
    f.click_at(sw->x + sw->width / 2, sw->y + sw->height / 2);
    const act::SetSettingChoice* found = nullptr;
    for (const OverlayAction& a : f.actions)
        if (const auto* p = std::get_if<act::SetSettingChoice>(&a); p && p->kind == 9) found = p;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->index, 0u);
}

// A choice of 2 shows the placeholder text. Clicking that opens the options, and picking the
// recommending one writes 0 into choice through the reference.
TEST(SettingsSheet, setup_wording_never_chosen_shows_the_placeholder) {
    test::Frames f;
    bool ask = true;
    std::uint8_t choice = 2;
    f.view = [&] { setup_questions_block(f.ctx, ask, 2, choice); };
    f.frames(3);
    EXPECT_TRUE(f.shows("Asked the first time"));
    ASSERT_TRUE(f.click("Asked the first time"));
    f.frames(3);
    ASSERT_TRUE(f.click("Recommend things for me"));
    EXPECT_EQ(choice, 0);
}

// In this mode the sheet takes the whole window, so the one input region is the full 1280 by 800,
// and Done asks for the window to be closed.
TEST(SettingsSheet, the_settings_window_is_the_sheet_alone) {
    test::Screen s;
    s.input.flags.setting_titles = {"Size"};
    s.input.flags.setting_options = {{"85%", "100%"}};
    s.input.flags.setting_kinds = {1};
    s.input.flags.setting_values = {1};
    s.overlay.settings_window_mode = true;
    s.settle();
    EXPECT_TRUE(s.shows("Settings"));
    EXPECT_TRUE(s.shows("Text"));
    EXPECT_EQ(s.overlay.input_regions, (std::vector<core::Rect>{{0, 0, 1280, 800}}));
    const auto done = s.where("Done");
    ASSERT_TRUE(done);
    s.click(done->first, done->second);
    s.settle();
    const auto* close = test::find_action<act::WindowRequest>(s.overlay.actions);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->code, act::WindowCode::Close);
}

}  // namespace
}  // namespace views
