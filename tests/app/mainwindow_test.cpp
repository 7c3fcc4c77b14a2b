/*
 * Checks how the main window picks its colours, its compact size and what closing it does. The
 * colour and size functions are pure and are tested with worked numbers. The closing tests pass
 * one WindowPlacement through successive calls, since it carries the state from one to the next,
 * and count the calls to hooks that stand in for the notch and for quitting, so no window is
 * needed.
 */
#include "app/mainwindow.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/project/project.h"

TEST(MainWindow, text_on_accents) {
    // Starts at 1, leaving out entry 0. The entries are dereferenced, so each one from there on
    // must hold a colour.
    for (std::size_t i = 1; i < app::accent_colours.size(); ++i) {
        EXPECT_EQ(app::text_on_accent(*app::accent_colours[i]), 0xffffffu) << i;
    }
    // 299·0xff + 587·0x8c + 114·0 = 158,425: light.
    EXPECT_EQ(app::text_on_accent(0xff8c00), 0x121212u);
    EXPECT_EQ(app::text_on_accent(0x000000), 0xffffffu);
    EXPECT_EQ(app::text_on_accent(0xffffff), 0x121212u);
}

namespace {

// Records how often each hook runs. The hooks capture this object by pointer, so it has to outlive
// every call they are passed to.
struct Counts {
    int notches = 0, hidden_notches = 0, quits = 0;
    // What the notch hook reports back; false plays a notch that could not be shown.
    bool notch_comes_up = true;
    app::WindowHooks hooks() {
        return {[this] {
                    ++notches;
                    return notch_comes_up;
                },
                [this] { ++hidden_notches; }, [this] { ++quits; }};
    }
};

}  // namespace

TEST(MainWindow, close_action_by_choice) {
    app::App app;
    app::Project project;
    {
        Counts counts;
        app::WindowPlacement placement;
        app::close_main_window(app, project, placement, app::CloseChoice::Zen, false, counts.hooks());
        app::close_main_window(app, project, placement, app::CloseChoice::Zen, false, counts.hooks());
        EXPECT_EQ(counts.notches, 1);  // stepped aside once
        EXPECT_TRUE(placement.stepped_aside);
        EXPECT_FALSE(placement.hidden_to_tray);
        app::show_main_window(app, placement, counts.hooks());
        EXPECT_EQ(counts.hidden_notches, 1);
        EXPECT_FALSE(placement.stepped_aside);
    }
    {
        Counts counts;
        counts.notch_comes_up = false;
        app::WindowPlacement placement;
        app::close_main_window(app, project, placement, app::CloseChoice::Zen, false, counts.hooks());
        EXPECT_FALSE(placement.stepped_aside);
        EXPECT_TRUE(placement.hidden_to_tray);  // never gone without a way back
    }
    {
        Counts counts;
        app::WindowPlacement placement;
        app::close_main_window(app, project, placement, app::CloseChoice::Quit, false, counts.hooks());
        EXPECT_EQ(counts.quits, 1);
        EXPECT_FALSE(placement.hidden_to_tray);
        // The true argument is Zen mode, and it wins over the Quit choice: the count stays at 1
        // and the window goes to the tray.
        app::close_main_window(app, project, placement, app::CloseChoice::Quit, true, counts.hooks());
        EXPECT_EQ(counts.quits, 1);  // Zen mode hides to the tray
        EXPECT_TRUE(placement.hidden_to_tray);
    }
}

TEST(MainWindow, the_system_border_lies_halfway_between_the_background_and_the_border) {
    // Halfway between 0xFF and 0x00 is 127.5, and the half goes to the side of the first colour:
    // 0x80 coming from 0xFF, 0x7F coming from 0x00. The third case shows that each channel is
    // worked out on its own.
    EXPECT_EQ(app::frame_border_colour(0xFFFFFF, 0x000000), 0x808080u);
    EXPECT_EQ(app::frame_border_colour(0x000000, 0xFFFFFF), 0x7F7F7Fu);
    EXPECT_EQ(app::frame_border_colour(0xFF0000, 0x0000FF), 0x80007Fu);
}

// The panel is centred in the work area: (1920 - 560) / 2 = 680 and (1040 - 680) / 2 = 180. At 192
// dpi it would be 1120 by 1360, so the height is cut to 728 and y is 0. On the second monitor the
// area's own corner is added: 1920 + 360 = 2280 and 40 + 152 = 192.
TEST(MainWindow, the_compact_panel_is_560_by_680_scaled_inside_the_work_area) {
    struct Case {
        const char* name;
        core::Rect work;
        std::uint32_t dpi;
        core::Rect expected;
    } cases[] = {
        {"at 100 %", {0, 0, 1920, 1040}, 96, {680, 180, 560, 680}},
        {"at 200 % the height is the work area's", {0, 0, 1366, 728}, 192, {123, 0, 1120, 728}},
        {"a second monitor's work area", {1920, 40, 1280, 984}, 96, {2280, 192, 560, 680}},
    };
    for (const Case& c : cases) EXPECT_EQ(app::compact_window_rect(c.work, c.dpi), c.expected) << c.name;
}

TEST(MainWindow, stepping_aside_from_the_compact_panel_keeps_the_notch_up) {
    app::App app;
    app::Project project;
    Counts counts;
    app::WindowPlacement placement;
    ASSERT_TRUE(app::step_aside(app, project, placement, counts.hooks()));
    placement.compact = true;  // as show_compact_window leaves it
    EXPECT_TRUE(app::step_aside(app, project, placement, counts.hooks()));
    EXPECT_FALSE(placement.compact);
    EXPECT_TRUE(placement.stepped_aside);
    // One call in all, from the first step aside; the second found the notch already up.
    EXPECT_EQ(counts.notches, 1);  // the notch was not opened again
    placement.compact = true;
    app::show_main_window(app, placement, counts.hooks());
    EXPECT_FALSE(placement.compact);
    EXPECT_FALSE(placement.stepped_aside);
}
