// The command palette's entries and samples: commands sent, toasts posted,
// the Undo of a marked alert and the overlay bookkeeping.
#include <gtest/gtest.h>

#include <string>

#include "ui/widgets/palette_cmd.h"
#include "ui/quorl.h"

namespace quorl {
namespace {

std::size_t entry_index(std::string_view label) {
    const auto& entries = palette_entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].label == label) return i;
    ADD_FAILURE() << "no entry " << label;
    return 0;
}

PaletteFrame choosing(std::string_view label, bool dark = false) {
    PaletteFrame f;
    f.chosen = entry_index(label);
    f.dark = dark;
    return f;
}

TEST(CommandPalette, entries_send_their_commands) {
    struct Case {
        const char* label;
        bool dark;
        AppCommandValue command;
    };
    const Case cases[] = {
        {"Load a project\xE2\x80\xA6", false, {31, -1}}, {"Open layout\xE2\x80\xA6", false, {34, -1}},
        {"Save layout as\xE2\x80\xA6", false, {35, -1}}, {"Workspace note", false, {39, -1}},
        {"Close workspace", false, {36, -1}},            {"Roles", false, {54, -1}},
        {"Manager prompt and project files", false, {47, -1}},
        {"Switch between light and dark", true, {kCommandSetTheme, kThemeLight}},
        {"Switch between light and dark", false, {kCommandSetTheme, kThemeDark}},
    };
    for (const Case& c : cases) {
        PaletteViewState state;
        ToastQueue toasts;
        PaletteEffects e = palette_frame(state, choosing(c.label, c.dark), toasts);
        ASSERT_EQ(e.commands.size(), 1u) << c.label;
        EXPECT_EQ(e.commands[0], c.command) << c.label;
        EXPECT_TRUE(toasts.toasts.empty());
    }
    PaletteViewState state;
    ToastQueue toasts;
    PaletteEffects e = palette_frame(state, choosing("Open the code map"), toasts);
    EXPECT_TRUE(e.open_code_map);
    EXPECT_TRUE(e.commands.empty());
    EXPECT_TRUE(palette_frame(state, PaletteFrame{}, toasts).commands.empty());
}

TEST(CommandPalette, items_follow_the_theme_and_show_phases) {
    std::vector<PaletteItem> light = palette_items(false), dark = palette_items(true);
    ASSERT_EQ(light.size(), kPaletteEntryCount);
    EXPECT_EQ(light[8].icon, "\xEE\x85\xB8"); // U+E178
    EXPECT_EQ(dark[8].icon, "\xEE\x84\x9E");  // U+E11E
    EXPECT_EQ(light[0].hint, "Ctrl Shift O");
    EXPECT_EQ(light[1].hint, "");
    EXPECT_EQ(light[27].hint, "Phase 13");
    EXPECT_EQ(light[27].group, "Coming later");
    // Built: no phase it would come in.
    EXPECT_EQ(light[28].hint, "");
    EXPECT_EQ(light[13].hint, "");

    PaletteViewState state;
    ToastQueue toasts;
    palette_frame(state, PaletteFrame{.dark = true}, toasts);
    EXPECT_EQ(state.items[8].icon, dark[8].icon);
    palette_frame(state, PaletteFrame{.dark = false}, toasts);
    EXPECT_EQ(state.items[8].icon, light[8].icon);
}

TEST(CommandPalette, later_entries_say_when_they_come) {
    struct Case {
        const char* label;
        const char* title;
        const char* detail;
    };
    const Case cases[] = {
        {"Plugins", "Plugins comes in Phase 13", "Phase 13 brings plugins."},
        {"Deploy to staging", "Deploy to staging comes in Phase 8",
         "Phase 8 brings tessaloo-server: server setup, manual deploy and domains."},
        {"Show changes (diff)", "Show changes (diff) comes in Phase 3",
         "Phase 3 brings git on the desktop and the diff viewer."},
        {"Budgets", "Budgets comes in Phase 11", "Phase 11 brings tasks: the code reviewer, the bug finder and budgets."},
    };
    for (const Case& c : cases) {
        PaletteViewState state;
        ToastQueue toasts;
        palette_frame(state, choosing(c.label), toasts);
        ASSERT_EQ(toasts.toasts.size(), 1u);
        EXPECT_EQ(toasts.toasts[0].title, c.title);
        EXPECT_EQ(toasts.toasts[0].body, c.detail);
        EXPECT_EQ(toasts.toasts[0].kind, kToastInfo);
        EXPECT_TRUE(state.queue.empty());
    }
}

// The API checks, Eco Mode, the code reviewer (a review task) and the
// reviews of agents' work with the issues are built: their entries open
// them, and say nothing of a phase they would come in.
TEST(CommandPalette, later_entries_of_built_features_open_them) {
    struct Case {
        const char* label;
        PaletteFeature feature;
    };
    const Case cases[] = {
        {"Run the API checks", PaletteFeature::kApiChecks},
        {"Eco Mode", PaletteFeature::kEcoMode},
        {"Code reviewer", PaletteFeature::kCodeReview},
        {"Reviews and issues", PaletteFeature::kReviews},
    };
    for (const Case& c : cases) {
        PaletteViewState state;
        ToastQueue toasts;
        PaletteEffects e = palette_frame(state, choosing(c.label), toasts);
        EXPECT_EQ(e.open_feature, c.feature) << c.label;
        EXPECT_TRUE(e.commands.empty()) << c.label;
        EXPECT_TRUE(toasts.toasts.empty()) << c.label;
    }
    // Every other later entry still answers with its phase, and opens nothing.
    for (std::size_t i = 11; i < kPaletteEntryCount; ++i) {
        const PaletteEntry& entry = palette_entries()[i];
        if (entry.built != PaletteFeature::kNone) continue;
        PaletteViewState state;
        ToastQueue toasts;
        PaletteEffects e = palette_frame(state, choosing(entry.label), toasts);
        EXPECT_EQ(e.open_feature, PaletteFeature::kNone) << entry.label;
        ASSERT_EQ(toasts.toasts.size(), 1u) << entry.label;
        EXPECT_EQ(toasts.toasts[0].title, std::string(entry.label) + " comes in " + std::string(entry.phase));
    }
}

TEST(CommandPalette, the_sample_card_answers_once) {
    struct Case {
        CardAnswer answer;
        const char* title;
        const char* detail;
        std::uint8_t kind;
    };
    const Case cases[] = {
        {CardAnswer::kApprove, "Approved (sample)",
         "Nothing ran: the api agent's commands run once agents have their tools (Phase 7).", kToastSuccess},
        {CardAnswer::kDeny, "Denied (sample)", "The api agent is told not to run them.", kToastPlain},
    };
    for (const Case& c : cases) {
        PaletteViewState state;
        ToastQueue toasts;
        palette_frame(state, choosing("Sample: approve an agent's commands"), toasts);
        EXPECT_TRUE(state.card_open);
        palette_frame(state, PaletteFrame{.card_answer = c.answer}, toasts);
        EXPECT_FALSE(state.card_open);
        palette_frame(state, PaletteFrame{.card_answer = c.answer}, toasts); // closed: ignored
        ASSERT_EQ(toasts.toasts.size(), 1u);
        EXPECT_EQ(toasts.toasts[0].title, c.title);
        EXPECT_EQ(toasts.toasts[0].body, c.detail);
        EXPECT_EQ(toasts.toasts[0].kind, c.kind);
    }
    EXPECT_EQ(sample_card_subtitle(), "The api agent asks to run these commands in D:\\work\\shop.");
    EXPECT_EQ(sample_card_size_limit(200), 280);
    EXPECT_EQ(sample_card_size_limit(500), 468);
    EXPECT_EQ(sample_card_size_limit(2000), 560);
}

TEST(CommandPalette, marking_the_alert_handled_can_be_undone) {
    PaletteViewState state;
    ToastQueue toasts;
    palette_frame(state, choosing("Sample: an alert"), toasts);
    EXPECT_TRUE(state.banner_shown);
    ASSERT_EQ(toasts.toasts.size(), 1u);
    EXPECT_EQ(toasts.toasts[0].title, "api stopped on Local");
    EXPECT_EQ(toasts.toasts[0].body, "Sample. It exited with code 1 at 14:02: Cannot find module 'zod'.");
    EXPECT_EQ(toasts.toasts[0].kind, kToastDanger);

    palette_frame(state, PaletteFrame{.banner_marked_handled = true}, toasts);
    EXPECT_FALSE(state.banner_shown);
    Toast* undo = find_toast(toasts, state.undo_toast_id);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->title, "Alert marked handled");
    EXPECT_EQ(undo->action_label, "Undo");
    EXPECT_TRUE(undo->has_action);
    EXPECT_EQ(undo->duration, 6);

    palette_frame(state, PaletteFrame{}, toasts);
    EXPECT_FALSE(state.banner_shown); // not pressed yet
    undo->action_clicked = true;
    palette_frame(state, PaletteFrame{}, toasts);
    EXPECT_TRUE(state.banner_shown);
    EXPECT_FALSE(undo->action_clicked);
    EXPECT_FALSE(state.pending_undo);

    // Undo after the toast expired does nothing.
    palette_frame(state, PaletteFrame{.banner_marked_handled = true}, toasts);
    EXPECT_TRUE(state.pending_undo);
    toasts.toasts.clear();
    palette_frame(state, PaletteFrame{}, toasts);
    EXPECT_FALSE(state.banner_shown);
    EXPECT_FALSE(state.pending_undo);
}

TEST(CommandPalette, a_request_kept_over_the_overlay_follows_up_when_it_closes) {
    PaletteViewState state;
    ToastQueue toasts;
    state.request = true;
    state.open = true;
    palette_frame(state, PaletteFrame{}, toasts);
    EXPECT_TRUE(state.kept_request);
    EXPECT_FALSE(state.request);
    palette_frame(state, PaletteFrame{}, toasts);
    EXPECT_FALSE(state.follow_up);
    state.open = false;
    palette_frame(state, PaletteFrame{}, toasts);
    EXPECT_TRUE(state.follow_up);
    EXPECT_FALSE(state.kept_request);

    // A request taken while no overlay opens is not kept.
    PaletteViewState other;
    other.request = true;
    palette_frame(other, PaletteFrame{}, toasts);
    other.open = true;
    palette_frame(other, PaletteFrame{}, toasts);
    other.open = false;
    palette_frame(other, PaletteFrame{}, toasts);
    EXPECT_FALSE(other.follow_up);
}

TEST(CommandPalette, the_frame_context_gets_the_toasts) {
    Ctx ctx(CtxConfig{.skip_fonts = true});
    PaletteViewState state;
    ctx.repaint_requested = false;
    palette_frame(ctx, state, choosing("Plugins"));
    EXPECT_TRUE(ctx.repaint_requested);
    EXPECT_EQ(toast_queue(ctx).toasts.size(), 1u);
}

} // namespace
} // namespace quorl
