// The accent setting applied to the palette the views, the cards and the
// notch are drawn with.
#include "app/accent.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/viewframe.h"

namespace {

// Two paths are compared in each case: shown_palette reads the settings directly, while
// frame_input goes through the whole App. Both must give the same accent, or the views would be
// drawn in a different colour from the rest.
TEST(Accent, a_chosen_accent_takes_both_accent_roles_and_default_keeps_the_themes) {
    struct Case {
        std::uint64_t choice;
        std::optional<std::uint32_t> accent;
    };
    // Choice 0 carries no colour, so its case takes the early branch and is compared with the
    // theme. Choices 1 to 5 name the exact value expected.
    for (const Case c : {Case{0, std::nullopt}, Case{1, 0xD97757}, Case{2, 0x2D64C8}, Case{3, 0x2A9D8F},
                         Case{4, 0x8B6FD6}, Case{5, 0xD9577F}}) {
        app::App app;
        app.settings.palettes = core::builtin_palettes();
        app.settings.theme = core::kThemeLight;
        app.settings.choices[app::accent_row] = c.choice;
        const core::TerminalPalette& theme = app.settings.palettes[core::kThemeLight];
        const core::TerminalPalette shown = app::shown_palette(app.settings);
        const views::FrameInput in = app::frame_input(app);
        if (!c.accent) {
            EXPECT_EQ(shown.accent, theme.accent);
            EXPECT_EQ(shown.on_accent, theme.on_accent);
            EXPECT_EQ(in.colours.accent, theme.accent);
            EXPECT_EQ(in.colours.cursor, theme.cursor);
            continue;
        }
        EXPECT_EQ(shown.accent, *c.accent) << c.choice;
        EXPECT_EQ(shown.on_accent, 0xFFFFFFu) << c.choice;  // every fixed accent is dark enough for white
        EXPECT_EQ(in.colours.accent, *c.accent) << c.choice;
        EXPECT_EQ(in.colours.on_accent, 0xFFFFFFu) << c.choice;
        EXPECT_EQ(in.colours.cursor, *c.accent) << c.choice;
        EXPECT_EQ(shown.background, theme.background);
        // The checks above look at the light theme only. This one walks the whole list, so a
        // chosen accent must also replace that of themes not in use.
        for (const core::TerminalPalette& palette : app::shown_palettes(app.settings)) EXPECT_EQ(palette.accent, *c.accent);
    }
}

}  // namespace
