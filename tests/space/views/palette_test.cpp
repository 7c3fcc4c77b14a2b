// The command palette in the main window's views: opened by the main menu,
// its entries raised as the views' actions, the sample card as the approval
// dialog and the sample alert banner with the Undo of its toast.
#include "space/views/palette.h"

#include <gtest/gtest.h>

#include "screen.h"
#include "space/views/glyphs.h"
#include "space/views/logpanel.h"
#include "space/views/input.h"
#include "ui/widgets/toasts.h"

namespace views {
namespace {

using test::Screen;

constexpr std::string_view kMarkHandled = "Mark handled";

void frames(Screen& s, int n) {
    for (int i = 0; i < n; ++i) s.frame();
}

bool click_text(Screen& s, std::string_view text) {
    const auto at = s.where_last(text);
    if (!at) return false;
    s.click(at->first, at->second);
    frames(s, 3);
    return true;
}

// Opens the palette by the main menu, types `query` and presses Enter.
void choose(Screen& s, std::string_view query) {
    s.settle();
    ASSERT_TRUE(click_text(s, glyph::menu)) << "no menu button";
    ASSERT_TRUE(click_text(s, "Commands\xE2\x80\xA6")) << "the main menu offers no Commands\xE2\x80\xA6";
    ASSERT_TRUE(s.overlay.palette.open);
    EXPECT_TRUE(overlay_modal_open(s.overlay)) << "the palette takes the keys and the pointer";
    frames(s, 20);
    for (char c : query) {
        s.key(std::string(1, c));
        s.frame();
    }
    frames(s, 2);
    s.key(PickerKey::Enter);
    frames(s, 20);
}

const quorl::Toast* toast_titled(Screen& s, std::string_view title) {
    for (const quorl::Toast& t : quorl::toast_queue(s.ctx).toasts)
        if (t.title == title && !t.dismissed) return &t;
    return nullptr;
}

TEST(CommandPaletteView, the_menu_opens_it_and_a_chosen_entry_becomes_its_action) {
    Screen s;  // a dark theme
    s.settle();
    ASSERT_TRUE(click_text(s, glyph::menu));
    EXPECT_TRUE(s.shows("Ctrl+Shift+P")) << "Commands\xE2\x80\xA6 shows its key";
    s.key(PickerKey::Escape);
    s.settle();
    s.take_actions();
    choose(s, "light and dark");
    EXPECT_FALSE(s.overlay.palette.open);
    const auto theme = test::take_action<act::SetTheme>(s);
    ASSERT_TRUE(theme.has_value());
    EXPECT_EQ(theme->index, 0u) << "from a dark theme to Light";
}

TEST(CommandPaletteView, entries_raise_the_actions_of_their_commands) {
    quorl::PaletteEffects effects;
    effects.commands = {{31, -1}, {34, -1}, {35, -1}, {39, -1}, {36, -1}, {54, -1}, {47, -1}, {1, 1}};
    effects.open_code_map = true;
    const std::vector<OverlayAction> actions = palette_actions(effects);
    ASSERT_EQ(actions.size(), 9u);
    EXPECT_TRUE(std::holds_alternative<act::LoadProject>(actions[0]));
    EXPECT_TRUE(std::holds_alternative<act::OpenLayout>(actions[1]));
    EXPECT_TRUE(std::holds_alternative<act::SaveWorkspaceAs>(actions[2]));
    EXPECT_TRUE(std::holds_alternative<act::ToggleWorkspaceNote>(actions[3]));
    EXPECT_TRUE(std::holds_alternative<act::CloseWorkspace>(actions[4]));
    EXPECT_TRUE(std::holds_alternative<act::OpenRoles>(actions[5]));
    EXPECT_TRUE(std::holds_alternative<act::OpenManagerFiles>(actions[6]));
    ASSERT_TRUE(std::holds_alternative<act::SetTheme>(actions[7]));
    EXPECT_EQ(std::get<act::SetTheme>(actions[7]).index, 1u);
    EXPECT_TRUE(std::holds_alternative<act::OpenCodeMap>(actions[8]));

    const std::pair<quorl::PaletteFeature, std::size_t> built[] = {{quorl::PaletteFeature::kApiChecks, 0},
                                                                   {quorl::PaletteFeature::kEcoMode, 1},
                                                                   {quorl::PaletteFeature::kCodeReview, 2},
                                                                   {quorl::PaletteFeature::kReviews, 3}};
    for (const auto& [feature, which] : built) {
        quorl::PaletteEffects opened;
        opened.open_feature = feature;
        const std::vector<OverlayAction> raised = palette_actions(opened);
        ASSERT_EQ(raised.size(), 1u);
        EXPECT_EQ(std::holds_alternative<act::OpenApiBench>(raised[0]), which == 0);
        EXPECT_EQ(std::holds_alternative<act::OpenEcoCard>(raised[0]), which == 1);
        EXPECT_EQ(std::holds_alternative<act::StartCodeReview>(raised[0]), which == 2);
        EXPECT_EQ(std::holds_alternative<act::OpenReviews>(raised[0]), which == 3);
    }
}

TEST(CommandPaletteView, built_later_entries_raise_their_feature_from_the_window) {
    const std::pair<std::string_view, std::size_t> cases[] = {
        {"Run the API checks", 0}, {"Eco Mode", 1}, {"Code reviewer", 2}, {"Reviews and issues", 3}};
    for (const auto& [query, which] : cases) {
        Screen s;
        choose(s, query);
        const std::vector<OverlayAction> actions = s.take_actions();
        EXPECT_EQ(test::find_action<act::OpenApiBench>(actions) != nullptr, which == 0) << query;
        EXPECT_EQ(test::find_action<act::OpenEcoCard>(actions) != nullptr, which == 1) << query;
        EXPECT_EQ(test::find_action<act::StartCodeReview>(actions) != nullptr, which == 2) << query;
        EXPECT_EQ(test::find_action<act::OpenReviews>(actions) != nullptr, which == 3) << query;
        for (const quorl::Toast& t : quorl::toast_queue(s.ctx).toasts)
            EXPECT_EQ(t.title.find(" comes in "), std::string::npos) << t.title;
    }
}

TEST(CommandPaletteView, the_sample_card_is_the_approval_dialog_and_reports_its_answer) {
    struct Case {
        bool approve;
        std::string_view toast;
    };
    for (const Case c : {Case{true, "Approved (sample)"}, Case{false, "Denied (sample)"}}) {
        SCOPED_TRACE(c.toast);
        Screen s;
        choose(s, "approve an agent");
        ASSERT_TRUE(s.overlay.palette.card_open);
        EXPECT_TRUE(s.shows("Run these commands?"));
        EXPECT_TRUE(s.shows("The api agent asks to run these commands in D:\\work\\shop."));
        EXPECT_TRUE(s.shows("Sample"));
        EXPECT_TRUE(s.shows("PowerShell"));
        EXPECT_TRUE(overlay_modal_open(s.overlay));
        if (c.approve) {
            ASSERT_TRUE(click_text(s, "Approve and run"));
            EXPECT_TRUE(s.overlay.palette.card_open) << "one click only arms it";
            EXPECT_EQ(toast_titled(s, c.toast), nullptr);
            ASSERT_TRUE(click_text(s, "Click again to run"));
        } else {
            ASSERT_TRUE(click_text(s, "Deny"));
        }
        EXPECT_FALSE(s.overlay.palette.card_open);
        EXPECT_NE(toast_titled(s, c.toast), nullptr);
        frames(s, 30);
        EXPECT_FALSE(s.shows("Run these commands?"));
    }
}

TEST(CommandPaletteView, closing_the_sample_card_is_no_answer) {
    Screen s;
    choose(s, "approve an agent");
    ASSERT_TRUE(s.overlay.palette.card_open);
    s.key(PickerKey::Escape);
    frames(s, 30);
    EXPECT_FALSE(s.overlay.palette.card_open);
    EXPECT_EQ(toast_titled(s, "Approved (sample)"), nullptr);
    EXPECT_EQ(toast_titled(s, "Denied (sample)"), nullptr);
    EXPECT_FALSE(overlay_modal_open(s.overlay));
}

TEST(CommandPaletteView, the_alert_banner_takes_clicks_and_the_undo_of_its_toast_brings_it_back) {
    Screen s;
    choose(s, "an alert");
    frames(s, 10);
    ASSERT_TRUE(s.shows(sample_alert_text));
    EXPECT_NE(toast_titled(s, "api stopped on Local"), nullptr);
    const auto mark = s.where_last(kMarkHandled);
    ASSERT_TRUE(mark.has_value());
    EXPECT_TRUE(overlay_takes_point(s.overlay, static_cast<std::int32_t>(mark->first), static_cast<std::int32_t>(mark->second)))
        << "the banner lies over the panes: its clicks are the views'";
    ASSERT_TRUE(click_text(s, kMarkHandled));
    frames(s, 10);
    EXPECT_FALSE(s.shows(sample_alert_text));
    ASSERT_NE(toast_titled(s, "Alert marked handled"), nullptr);

    const auto undo = s.where_last("Undo");
    ASSERT_TRUE(undo.has_value());
    EXPECT_TRUE(overlay_takes_point(s.overlay, static_cast<std::int32_t>(undo->first), static_cast<std::int32_t>(undo->second)))
        << "a toast's action takes its clicks";
    // Under the pointer the toasts fan out: Undo is clicked where it lies then.
    s.move(undo->first, undo->second);
    frames(s, 30);
    ASSERT_TRUE(click_text(s, "Undo"));
    frames(s, 5);
    EXPECT_TRUE(s.shows(sample_alert_text));
}

}  // namespace
}  // namespace views
