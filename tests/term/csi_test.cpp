/*
 * Feeds escape sequences to small terminals and checks what they leave behind: cursor, replies,
 * pen, cell text, modes and scroll region. Most tests are tables whose rows each go through fed()
 * into a new Terminal, so no row depends on the one before, and a failure prints the bytes that
 * caused it. Where the history of a terminal matters, the test keeps it and sends more bytes with
 * vt_parse, so the order of those calls is part of the case.
 */
#include "term/csi.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "helpers.h"
#include "term/reflow.h"
#include "term/vt.h"

namespace term {
namespace {

using test::fed;
using test::screen_lines;
using test::screen_text;

// Sequences count rows and columns from 1, row first, while t.x and t.y count from 0: "\x1b[5;7H"
// gives x 6, y 4. A missing or zero parameter counts as 1, and positions past the edge stop at the
// last cell. Tabs go from stop to stop: from x 5 three tabs pass 8 and 16 and end at 24, and from
// x 19 two back-tabs pass 16 and end at 8.
TEST(Csi, cursor_motion_lands_where_expected) {
    struct Case {
        std::string bytes;
        int x;
        int y;
    };
    // on a 30 x 10 screen
    const std::vector<Case> cases = {
        {"\x1b[5;7H", 6, 4},
        {"\x1b[99;99H", 29, 9},
        {"\x1b[0;0H", 0, 0},
        {"\x1b[5H", 0, 4},
        {"\x1b[5;7H\x1b[2A\x1b[3D", 3, 2},
        {"\x1b[5;7H\x1b[99A", 6, 0},
        {"\x1b[5;7H\x1b[B\x1b[C", 7, 5},
        {"\x1b[5;7H\x1b[2E", 0, 6},
        {"\x1b[5;7H\x1b[F", 0, 3},
        {"\x1b[5;7H\x1b[12G", 11, 4},
        {"\x1b[5;7H\x1b[3d", 6, 2},
        {"\x1b[5;7H\x1b[`", 0, 4},
        // tabs every 8 columns, stopping at the last column
        {"\x1b[6G\x1b[3I", 24, 0},
        {"\x1b[6G\x1b[9I", 29, 0},
        {"\x1b[20G\x1b[2Z", 8, 0},
        {"\x1b[3G\x1b[9Z", 0, 0},
        {"abc\t", 8, 0},
        // up stops at the region's top from inside it, down at its bottom
        {"\x1b[3;6r\x1b[5;1H\x1b[9A", 0, 2},
        {"\x1b[3;6r\x1b[2;1H\x1b[9A", 0, 0},
        {"\x1b[3;6r\x1b[4;1H\x1b[9B", 0, 5},
        {"\x1b[3;6r\x1b[8;1H\x1b[9B", 0, 9},
        // origin mode counts rows from the region's top
        {"\x1b[2;5r\x1b[?6h\x1b[1;1H", 0, 1},
        {"\x1b[2;5r\x1b[?6h\x1b[9;1H", 0, 4},
        {"\x1b[4;7r", 0, 0},
        {"\x1b[4;7r\x1b[?6h\x1b[r", 0, 0},
    };
    for (const Case& c : cases) {
        Terminal t = fed(30, 10, c.bytes);
        EXPECT_EQ(t.x, c.x) << testing::PrintToString(c.bytes);
        EXPECT_EQ(t.y, c.y) << testing::PrintToString(c.bytes);
    }
}

// A query that gets no answer must leave t.reply empty, so the rows expecting "" matter as much as
// the others. With origin mode on, the cursor report counts from the region's top: in region 3 to
// 6 the move to 2;4 lands on screen row 4 and is still reported as 2;4.
TEST(Csi, replies_to_status_queries) {
    struct Case {
        std::string bytes;
        std::string reply;
    };
    // The number before "$y" is 1 for a mode that is on, 2 for one that is off and 0 for one that
    // is not recognised, such as ?1048 here. Mouse modes replace one another, so after ?1002h a
    // query for ?1000 says off. The alternate screen is reported as on for both ?1049 and ?47,
    // whichever of them switched it.
    const std::vector<Case> cases = {
        {"\x1b[5n", "\x1b[0n"},
        {"\x1b[3;7H\x1b[6n", "\x1b[3;7R"},
        {"\x1b[3;6r\x1b[?6h\x1b[2;4H\x1b[6n", "\x1b[2;4R"},
        {"\x1b[c", "\x1b[?1;2c"},
        {"\x1b[0c", "\x1b[?1;2c"},
        {"\x1b[1c", ""},
        {"\x1b[>c", ""},
        {"\x1b[?6n", ""},
        {"\x1b[?2004$p", "\x1b[?2004;2$y"},
        {"\x1b[?2004h\x1b[?2004$p", "\x1b[?2004;1$y"},
        {"\x1b[?1048$p", "\x1b[?1048;0$y"},
        {"\x1b[?1049h\x1b[?1049$p\x1b[?47$p", "\x1b[?1049;1$y\x1b[?47;1$y"},
        {"\x1b[?1002h\x1b[?1000$p\x1b[?1002$p", "\x1b[?1000;2$y\x1b[?1002;1$y"},
        {"\x1b[?7l\x1b[?7$p\x1b[?25$p", "\x1b[?7;2$y\x1b[?25;1$y"},
        {"\x1b[4h\x1b[4$p\x1b[20$p", "\x1b[4;1$y\x1b[20;0$y"},
        {"\x1b[4$p", "\x1b[4;2$y"},
    };
    for (const Case& c : cases) {
        Terminal t = fed(30, 10, c.bytes);
        EXPECT_EQ(t.reply, c.reply) << testing::PrintToString(c.bytes);
    }
}

TEST(Csi, no_query_echoes_program_text_into_input) {
    // Titles, colour queries and text requests are not answered at all.
    Terminal t = fed(30, 10,
                     "\x1b]0;rm -rf ~\r\x07\x1b]2;x\x07\x1b[21t\x1b[14t\x1b]10;?\x07\x1bP$qm\x1b\\"
                     "\x1b]52;c;?\x07\x1b[>0q");
    // An answered title query would come back as if typed; the first title above holds a carriage
    // return, which a shell takes as Enter.
    EXPECT_EQ(t.reply, "");
}

// Pen colours and flags after each list. Colour indexes 0 to 15 stay palette entries, while 16 to
// 255 are turned into direct colours at once.
TEST(Csi, attributes_set_pen) {
    struct Case {
        std::string bytes;
        Colour fg;
        Colour bg;
        std::uint8_t flags;
    };
    // Puts an underline style into its own bits of the flags byte, where it can stand beside bold
    // or strike. The shift yields an int, hence the cast.
    const auto ul = [](std::uint8_t style) { return static_cast<std::uint8_t>(style << cell_flag::underline_shift); };
    // Index 196 is 16 + 5 * 36, full red in the colour cube; 244 is grey step 12, 8 + 12 * 10 =
    // 0x80. Index 999 is held at 255, the last grey, but a direct component keeps its low byte:
    // 266 becomes 10. Bright codes add 8 to the palette index, so 95 gives 13 and 103 gives 11. An
    // empty parameter in a list resets like 0, which is why "\x1b[;1m" loses the red and keeps
    // only bold.
    const std::vector<Case> cases = {
        {"\x1b[38;5;196m", Colour::direct(0xFF0000), Colour::default_bg(), 0},
        {"\x1b[38;5;9m", Colour::palette(9), Colour::default_bg(), 0},
        {"\x1b[38;5;16m", Colour::direct(0), Colour::default_bg(), 0},
        {"\x1b[48;5;244m", Colour::default_fg(), Colour::direct(0x808080), 0},
        {"\x1b[48;5;999m", Colour::default_fg(), Colour::direct(0xEEEEEE), 0},
        {"\x1b[38:2::10:20:30m", Colour::direct(0x0A141E), Colour::default_bg(), 0},
        {"\x1b[38;2;10;20;30m", Colour::direct(0x0A141E), Colour::default_bg(), 0},
        {"\x1b[38:2:10:20:30m", Colour::direct(0x0A141E), Colour::default_bg(), 0},
        {"\x1b[38;2;266;20;30m", Colour::direct(0x0A141E), Colour::default_bg(), 0},
        // an incomplete colour leaves it as it was; the parameters taken are skipped
        {"\x1b[31m\x1b[38;2;1m", Colour::palette(1), Colour::default_bg(), 0},
        {"\x1b[38;5;1;1m", Colour::palette(1), Colour::default_bg(), cell_flag::bold},
        {"\x1b[58;2;1;2;3;1m", Colour::default_fg(), Colour::default_bg(), cell_flag::bold},
        {"\x1b[4:3m", Colour::default_fg(), Colour::default_bg(), ul(underline::curly)},
        {"\x1b[4:9m", Colour::default_fg(), Colour::default_bg(), ul(underline::dashed)},
        {"\x1b[4:m", Colour::default_fg(), Colour::default_bg(), 0},
        {"\x1b[4m", Colour::default_fg(), Colour::default_bg(), ul(underline::single)},
        {"\x1b[21m", Colour::default_fg(), Colour::default_bg(), ul(underline::double_line)},
        {"\x1b[1;4m\x1b[24m", Colour::default_fg(), Colour::default_bg(), cell_flag::bold},
        {"\x1b[31;1m\x1b[;1m", Colour::default_fg(), Colour::default_bg(), cell_flag::bold},
        {"\x1b[1;3;8;9m\x1b[23;28m", Colour::default_fg(), Colour::default_bg(), cell_flag::bold | cell_flag::strike},
        {"\x1b[95;103m", Colour::palette(13), Colour::palette(11), 0},
        {"\x1b[35;45m\x1b[39;49m", Colour::default_fg(), Colour::default_bg(), 0},
    };
    for (const Case& c : cases) {
        Terminal t = fed(10, 2, c.bytes);
        EXPECT_EQ(t.pen.fg, c.fg) << testing::PrintToString(c.bytes);
        EXPECT_EQ(t.pen.bg, c.bg) << testing::PrintToString(c.bytes);
        EXPECT_EQ(t.pen.flags, c.flags) << testing::PrintToString(c.bytes);
    }
    // Dim and reverse are fields of their own beside the flags byte, so the table above cannot see
    // them.
    Terminal dim = fed(10, 2, "\x1b[1;2;7m");
    EXPECT_TRUE(dim.pen.dim);
    EXPECT_TRUE(dim.pen.reverse);
    // 22 ends bold and dim together, which is why flags must be 0 afterwards although only 1, 2
    // and 7 were set.
    vt_parse(dim, "\x1b[22;27m");
    EXPECT_FALSE(dim.pen.dim);
    EXPECT_FALSE(dim.pen.reverse);
    EXPECT_EQ(dim.pen.flags, 0);
}

// Attributes without sub-parameters are read by their own loop; a leading
// parameter with sub-parameters that changes nothing (an underline colour)
// sends the same list through the loop for every form. Both must set the
// same pen, from a start with every attribute set, and the same as the list
// fed byte by byte.
TEST(Csi, attribute_lists_read_alike_with_and_without_sub_parameters) {
    // 38, 48 and 58 next to 5 and 2 form colours that are complete, cut short or out of range, so
    // the lists also test how many parameters each colour takes with it.
    const std::vector<std::string> tokens = {"",   "0",  "1",  "2",   "3",   "4",   "7",     "8",  "9",  "21", "22",
                                             "23", "24", "27", "28",  "29",  "31",  "39",    "42", "49", "95", "103",
                                             "38", "48", "58", "5",   "2",   "255", "256",   "17", "65535"};
    // A fixed seed gives the same lists on each run, so a failing one can be repeated.
    std::mt19937 rng(19);
    const std::string start = "\x1b[1;2;3;4;7;8;9;38;2;1;2;3;48;5;100m";
    for (int round = 0; round < 3000; ++round) {
        std::string list;
        for (std::size_t n = 1 + rng() % 12; n > 0; --n) {
            if (!list.empty()) list += ';';
            list += tokens[rng() % tokens.size()];
        }
        // The 80 characters fit in the 100 columns, so the pens are compared after a run of
        // printed text that never wraps.
        const std::string plain = start + "\x1b[" + list + "m" + std::string(80, 'x');
        const std::string mixed = start + "\x1b[58:5:1;" + list + "m" + std::string(80, 'x');
        const Terminal a = fed(100, 2, plain);
        const Terminal b = fed(100, 2, mixed);
        Terminal bytewise = new_terminal(100, 2);
        // Each call ends in the middle of a sequence, so half-read parameters have to be kept in
        // the terminal from one call to the next.
        for (char c : plain) vt_parse(bytewise, std::string_view(&c, 1));
        // The cast gives both pointers the same type; without it the braced list mixes const and
        // non-const pointers and the loop does not compile.
        for (const Terminal* other : {&b, static_cast<const Terminal*>(&bytewise)}) {
            // ASSERT ends the test at the first list that differs, so one mistake does not print
            // thousands of failures.
            ASSERT_EQ(a.pen.fg, other->pen.fg) << list;
            ASSERT_EQ(a.pen.bg, other->pen.bg) << list;
            ASSERT_EQ(a.pen.flags, other->pen.flags) << list;
            ASSERT_EQ(a.pen.dim, other->pen.dim) << list;
            ASSERT_EQ(a.pen.reverse, other->pen.reverse) << list;
        }
    }
}

// Expected rows come without trailing spaces, so a cleared row reads as nothing between two bars,
// and "fg" may be followed by blanks.
TEST(Csi, erasing_and_editing_the_screen) {
    struct Case {
        std::string bytes;
        std::string screen;
    };
    // on a 5 x 3 screen holding "abcde|fghij|klmno" with the cursor on 'h'
    const std::string fill = "abcdefghijklmno\x1b[2;3H";
    // Insertion and deletion stay within the cursor's row: "\x1b[2@" pushes 'h' to the last column
    // and drops 'i' and 'j'. Erasing with X moves nothing, so "\x1b[2X" leaves 'j' in place. The
    // erasures towards the start include the cursor's own cell. Line insertion and scrolling push
    // rows out of the region for good.
    const std::vector<Case> cases = {
        {"\x1b[J", "abcde|fg|"},
        {"\x1b[1J", "|   ij|klmno"},
        {"\x1b[2J", "||"},
        {"\x1b[K", "abcde|fg|klmno"},
        {"\x1b[1K", "abcde|   ij|klmno"},
        {"\x1b[2K", "abcde||klmno"},
        {"\x1b[2X", "abcde|fg  j|klmno"},
        {"\x1b[9X", "abcde|fg|klmno"},
        {"\x1b[2@", "abcde|fg  h|klmno"},
        {"\x1b[P", "abcde|fgij|klmno"},
        // with the cursor 3 columns from the edge only 3 cells move
        {"\x1b[5@", "abcde|fg|klmno"},
        {"\x1b[5P", "abcde|fg|klmno"},
        {"\x1b[L", "abcde||fghij"},
        {"\x1b[M", "abcde|klmno|"},
        {"\x1b[9M", "abcde||"},
        {"\x1b[S", "fghij|klmno|"},
        {"\x1b[T", "|abcde|fghij"},
        {"\x1b[2;3r\x1b[1;1H\x1b[L", "abcde|fghij|klmno"},  // outside the region: nothing
        {"\x1b[2;3r\x1b[2;1H\x1b[S", "abcde|klmno|"},
    };
    for (const Case& c : cases) {
        Terminal t = fed(5, 3, fill + c.bytes);
        EXPECT_EQ(screen_lines(t), c.screen) << testing::PrintToString(c.bytes);
    }
}

TEST(Csi, erase_display_keeps_the_screen_out_of_scrollback) {
    // Three lines on two rows scroll only "a" away. If erasing saved the screen first, the
    // scrollback would hold more than that one row.
    Terminal t = fed(5, 2, "a\r\nb\r\nc\x1b[2J");
    EXPECT_EQ(t.scrollback.size(), 1u);
    EXPECT_EQ(screen_lines(t), "|");
}

TEST(Csi, scrollback_clear_is_held_back_after_resize_on_alt_screen_and_with_focus_reports) {
    const std::string history = "a\r\nb\r\nc\r\nd";
    // Four lines on two rows leave "a" and "b" in the scrollback for the clear to remove; this is
    // the case in which nothing holds it back.
    Terminal plain = fed(5, 2, history + "\x1b[3J");
    EXPECT_TRUE(plain.scrollback.empty());

    Terminal resized = fed(5, 2, history);
    grid_resize(resized, 6, 2);
    vt_parse(resized, "\x1b[3J");
    EXPECT_FALSE(resized.scrollback.empty());
    // Dating the resize two seconds back ends the hold without a sleep, and the same sequence now
    // clears.
    resized.last_resize = Clock::now() - std::chrono::seconds(2);
    vt_parse(resized, "\x1b[3J");
    EXPECT_TRUE(resized.scrollback.empty());

    // A program on the alternate screen must not wipe the history of the main one.
    Terminal alt = fed(5, 2, history + "\x1b[?1049h\x1b[3J");
    EXPECT_FALSE(alt.scrollback.empty());
    Terminal focus = fed(5, 2, history + "\x1b[?1004h\x1b[3J");
    EXPECT_FALSE(focus.scrollback.empty());
}

// Switches each mode away from or onto its state by number and reads the matching field, so a
// number wired to the wrong field shows up.
TEST(Csi, private_modes_switch_state) {
    Terminal t = fed(10, 3, "\x1b[?1h\x1b[?25l\x1b[?2004h\x1b[?1006h\x1b[?1004h\x1b[?1007l\x1b[?1003h");
    EXPECT_TRUE(t.modes.app_cursor_keys);
    EXPECT_FALSE(t.modes.cursor_visible);
    EXPECT_TRUE(t.modes.bracketed_paste);
    EXPECT_TRUE(t.modes.sgr_mouse);
    EXPECT_TRUE(t.modes.focus_reports);
    EXPECT_FALSE(t.modes.alternate_scroll);
    EXPECT_EQ(t.modes.mouse_tracking, mouse_tracking::motion);
    vt_parse(t, "\x1b[?1000l");  // any of the three switches tracking off
    EXPECT_EQ(t.modes.mouse_tracking, mouse_tracking::off);
    vt_parse(t, "\x1b[?2026h");
    // sync_started holds a value only between the opening and the closing sequence.
    EXPECT_TRUE(t.sync_started.has_value());
    vt_parse(t, "\x1b[?2026l");
    EXPECT_FALSE(t.sync_started.has_value());
}

TEST(Csi, cursor_shapes) {
    const std::pair<std::string, std::uint8_t> cases[] = {
        {"\x1b[ q", cursor_shape::block},   {"\x1b[2 q", cursor_shape::block}, {"\x1b[3 q", cursor_shape::underline},
        {"\x1b[4 q", cursor_shape::underline}, {"\x1b[6 q", cursor_shape::bar}, {"\x1b[7 q", cursor_shape::block},
    };
    // Each case starts from the shape set by 5, a bar, so a missing parameter or the unknown 7
    // must change it to a block and not merely leave it alone.
    for (const auto& [bytes, shape] : cases) EXPECT_EQ(fed(5, 2, "\x1b[5 q" + bytes).modes.cursor_shape, shape) << bytes;
}

TEST(Csi, soft_reset_keeps_position_and_other_modes) {
    // In region 2 to 4 with origin mode on, the move to 3;3 lands on screen row 4, hence y 3
    // below. The literal is split before the 7 because a hex escape takes every hex digit that
    // follows, and "\x1b7" would be one character.
    Terminal t = fed(10, 5, "\x1b[2;4r\x1b[?6h\x1b[4h\x1b[?7l\x1b[31;1;7m\x1b[?2004h\x1b[3;3H\x1b" "7\x1b[!p");
    EXPECT_EQ(t.x, 2);
    EXPECT_EQ(t.y, 3);
    EXPECT_FALSE(t.modes.origin);
    EXPECT_FALSE(t.modes.insert);
    EXPECT_TRUE(t.modes.auto_wrap);
    EXPECT_TRUE(t.modes.bracketed_paste);
    EXPECT_EQ(t.top, 0);
    EXPECT_EQ(t.bottom, 4);
    EXPECT_EQ(t.pen.fg, Colour::default_fg());
    EXPECT_EQ(t.pen.flags, 0);
    // The position saved before the reset is forgotten by it, so restoring goes to the top left
    // corner instead of 2, 3.
    vt_parse(t, "\x1b" "8");
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
}

TEST(Csi, huge_parameters_stay_on_screen) {
    // Counts far beyond the screen must be cut to it, and the erase count does not even fit in 32
    // bits. The region of row 65535 alone is not taken either, so top and bottom keep the full
    // screen.
    Terminal t = fed(8, 4, "\x1b[65535;65535H\x1b[65535@\x1b[65535L\x1b[65535S\x1b[65535T\x1b[65535;65535r"
                           "\x1b[99999999999999999X\x1b[65535I\x1b[65535Z\x1b[65535b");
    EXPECT_EQ(t.top, 0);
    EXPECT_EQ(t.bottom, 3);
    EXPECT_GE(t.x, 0);
    EXPECT_LT(t.x, 8);
    EXPECT_LT(t.y, 4);
    // one-row regions are refused
    Terminal edge = fed(8, 4, "\x1b[4;4r\x1b[0;1r");
    // Zero counts as 1, so "0;1" is a region of one row just like "4;4", and both leave the region
    // as it was.
    EXPECT_EQ(edge.top, 0);
    EXPECT_EQ(edge.bottom, 3);
}

}  // namespace
}  // namespace term
