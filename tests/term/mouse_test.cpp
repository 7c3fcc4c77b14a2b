/*
 * Checks which mouse events a terminal reports and in which bytes, and how long synchronized
 * output holds back the display. Terminals get their modes from escape sequences fed through the
 * parser, so mode handling is tested along with the reports. Expected bytes come from a helper for
 * the one-byte encoding and from literals for the decimal one.
 */
#include "term/mouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers.h"
#include "term/vt.h"

namespace term {
namespace {

using test::fed;
using namespace mouse_event;

std::string classic(int cb, int col, int row) {
    // Columns and rows count from 0 here and from 1 in the report, and 32 is added on top: column
    // 5 goes out as 38. Column 222 gives 255, the largest byte, so 223 must yield no report.
    return std::string("\x1b[M") + static_cast<char>(cb + 32) + static_cast<char>(col + 33) +
           static_cast<char>(row + 33);
}

TEST(Mouse, reports_by_tracking_mode_and_encoding) {
    struct Case {
        std::string modes;
        std::uint16_t event;
        int col;
        int row;
        std::uint8_t modifiers;
        std::optional<std::string> bytes;
    };
    // Button codes add up: 32 for motion, 3 for no button or a classic release, 64 for the wheel,
    // 8 for alt, 16 for ctrl. Wheel up with alt is 72; button 2 released with ctrl is 18 in
    // decimal form, where a final 'm' marks the release.
    const std::vector<Case> cases = {
        {"", make(press, 0), 0, 0, 0, std::nullopt},
        {"\x1b[?1000h", make(press, 0), 0, 0, 0, classic(0, 0, 0)},
        {"\x1b[?1000h", make(drag, 0), 3, 3, 0, std::nullopt},
        {"\x1b[?1002h", make(drag, 0), 3, 4, 0, classic(32, 3, 4)},
        {"\x1b[?1002h", make(move, 0), 3, 4, 0, std::nullopt},
        {"\x1b[?1003h", make(move, 0), 1, 2, 0, classic(35, 1, 2)},
        {"\x1b[?1003h", make(drag, 2), 1, 2, 0, classic(34, 1, 2)},
        {"\x1b[?1000h", make(release, 2), 5, 6, 0, classic(3, 5, 6)},
        {"\x1b[?1000h", make(wheel_up, 0), 0, 0, mouse_modifier::alt, classic(72, 0, 0)},
        {"\x1b[?1000h", make(wheel_down, 0), 0, 0, 0, classic(65, 0, 0)},
        {"\x1b[?1000h", make(press, 1), 300, 0, 0, std::nullopt},
        {"\x1b[?1000h", make(press, 1), 222, 222, 0, classic(1, 222, 222)},
        {"\x1b[?1000h", make(press, 1), 223, 0, 0, std::nullopt},
        {"\x1b[?1000h\x1b[?1006h", make(release, 2), 9, 4, mouse_modifier::ctrl, "\x1b[<18;10;5m"},
        {"\x1b[?1000h\x1b[?1006h", make(press, 0), 299, 0, 0, "\x1b[<0;300;1M"},
        {"\x1b[?1003h\x1b[?1006h", make(move, 0), 0, 0, 0, "\x1b[<35;1;1M"},
    };
    for (const Case& c : cases) {
        Terminal t = fed(10, 2, c.modes);
        EXPECT_EQ(mouse_report(t, c.event, c.col, c.row, c.modifiers), c.bytes)
            << testing::PrintToString(c.modes) << " event " << c.event;
    }
}

TEST(Mouse, synchronized_output_holds_display_briefly) {
    Terminal t = fed(10, 2, "\x1b[?2026h");
    ASSERT_TRUE(t.sync_started);
    // Times are computed from the recorded start instead of slept through, which tests the 150 ms
    // limit to the millisecond.
    const Clock::time_point start = *t.sync_started;
    EXPECT_TRUE(output_held(t, start));
    EXPECT_TRUE(output_held(t, start + std::chrono::milliseconds(149)));
    EXPECT_FALSE(output_held(t, start + std::chrono::milliseconds(150)));
    vt_parse(t, "\x1b[?2026l");
    EXPECT_FALSE(output_held(t));
}

}  // namespace
}  // namespace term
