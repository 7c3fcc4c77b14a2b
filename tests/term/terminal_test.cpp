#include "term/terminal.h"

#include <gtest/gtest.h>

#include <string>

#include "helpers.h"
#include "term/vt.h"

namespace term {
namespace {

using test::fed;
using test::screen_lines;
using test::screen_text;

TEST(Terminal, starts_blank_with_initial_modes) {
    Terminal t = new_terminal(4, 3);
    EXPECT_EQ(t.cols, 4);
    EXPECT_EQ(t.rows, 3);
    EXPECT_EQ(t.bottom, 2);
    EXPECT_TRUE(t.modes.auto_wrap);
    EXPECT_TRUE(t.modes.alternate_scroll);
    EXPECT_TRUE(t.modes.cursor_visible);
    EXPECT_FALSE(t.mark.valid);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_TRUE(is_default_blank(t.screen.at(y, x)));
    }
    // a size of 0 is taken as 1
    Terminal tiny = new_terminal(0, -3);
    EXPECT_EQ(tiny.cols, 1);
    EXPECT_EQ(tiny.rows, 1);
}

TEST(Terminal, region_scroll_clips_count_and_keeps_scrollback_for_full_screen_only) {
    Terminal t = fed(3, 4, "a\r\nb\r\nc\r\nd");
    scroll_up(t, 1, 2, 99, true);  // not from the top: nothing pushed
    EXPECT_EQ(screen_lines(t), "a|||d");
    EXPECT_TRUE(t.scrollback.empty());

    t = fed(3, 4, "a\r\nb\r\nc\r\nd");
    scroll_up(t, 0, 3, 2, true);
    EXPECT_EQ(screen_lines(t), "c|d||");
    ASSERT_EQ(t.scrollback.size(), 2u);
    EXPECT_EQ(test::scrollback_text(t, 0), "a");  // trailing blanks trimmed
    EXPECT_EQ(test::scrollback_text(t, 1), "b");

    t = fed(3, 4, "a\r\nb\r\nc\r\nd");
    scroll_down(t, 0, 3, 1);
    EXPECT_EQ(screen_lines(t), "|a|b|c");
    scroll_down(t, 1, 2, 5);
    EXPECT_EQ(screen_lines(t), "|||c");
}

TEST(Terminal, scrolled_in_rows_take_pen_background_and_pushed_rows_are_trimmed) {
    Terminal t = fed(4, 2, "ab\r\n\r\n\x1b[44m\r\nc");
    ASSERT_EQ(t.scrollback.size(), 2u);
    EXPECT_EQ(t.scrollback[0].cells.size(), 2u);
    EXPECT_TRUE(t.scrollback[1].cells.empty());
    EXPECT_EQ(t.screen.at(1, 3).bg, Colour::palette(4));
    EXPECT_EQ(t.screen.at(0, 3).bg, Colour::default_bg());
    EXPECT_FALSE(t.screen.wrapped(1));
    // the bottom row of a screen whose rows were soft-wrapped starts unwrapped
    Terminal w = fed(2, 2, "abcdefg");
    EXPECT_TRUE(w.screen.wrapped(0));
    EXPECT_FALSE(w.screen.wrapped(1));
    EXPECT_EQ(test::screen_lines(w), "ef|g");
}

TEST(Terminal, scrollback_keeps_coloured_tails_and_drops_plain_ones) {
    struct Case {
        std::string bytes;
        std::size_t cells;
    };
    const Case cases[] = {
        {"a\x1b[44m\x1b[K\x1b[0m", 6},          // erased in colour: not default blanks
        {"abcdef\r\x1b[2K", 0},                  // erased plainly: all trimmed
        {"abcdef\r\x1b[3C\x1b[K", 3},
        {"\x1b[4hxyz\r\x1b[2@", 5},             // insert mode and inserted blanks shift text right
        {"\x1b[44m\x1b[6X\x1b[0mq", 6},
        {"\xe4\xb8\xad\xe4\xb8\xad\r\x1b[Cz", 4},  // a broken wide pair becomes a space
    };
    for (const Case& c : cases) {
        Terminal t = fed(6, 2, c.bytes + "\r\n\r\n");
        ASSERT_EQ(t.scrollback.size(), 1u) << c.bytes;
        EXPECT_EQ(t.scrollback[0].cells.size(), c.cells) << c.bytes;
    }
}

TEST(Terminal, alternate_screen_pushes_nothing_to_scrollback) {
    Terminal t = fed(3, 2, "\x1b[?1049hx\r\ny\r\nz");
    EXPECT_TRUE(t.scrollback.empty());
    EXPECT_EQ(screen_lines(t), "y|z");
}

TEST(Terminal, soft_wrapped_rows_enter_scrollback_whole) {
    Terminal t = fed(3, 1, "abcd\x1b[2m \r\n");
    ASSERT_EQ(t.scrollback.size(), 2u);
    EXPECT_TRUE(t.scrollback[0].wrapped);
    EXPECT_EQ(t.scrollback[0].cells.size(), 3u);
    EXPECT_FALSE(t.scrollback[1].wrapped);
    EXPECT_EQ(t.scrollback[1].cells.size(), 2u);  // "d" and a dim space, which is not a default blank
}

TEST(Terminal, scrollback_cap_drops_oldest_and_moves_mark) {
    Terminal t = new_terminal(5, 2);
    for (std::size_t i = 0; i < Terminal::max_scrollback + 5; ++i) vt_parse(t, "r\n");
    EXPECT_EQ(t.scrollback.size(), Terminal::max_scrollback);
    t.mark = PromptMark{true, 5, 2, PromptMark::plain, 0};
    scroll_up(t, 0, 1, 1, true);
    EXPECT_EQ(t.scrollback.size(), Terminal::max_scrollback);
    EXPECT_TRUE(t.mark.valid);
    EXPECT_EQ(t.mark.row, 4u);
    t.mark = PromptMark{true, 0, 0, PromptMark::plain, 0};
    scroll_up(t, 0, 1, 1, true);
    EXPECT_FALSE(t.mark.valid);
}

TEST(Terminal, scrollback_rows_keep_only_the_cells_they_use) {
    // Rows pushed by a scroll of the whole screen and by a region scroll
    // from the top, first into fresh rows, then into rows that once held
    // whole lines (the scrollback is full, so its oldest rows are reused).
    const std::string full_line = std::string(240, 'x') + "\r\n";
    struct Case {
        const char* name;
        std::string setup;  // sent before, enough to fill the scrollback or nothing
        std::string lines;  // then this, repeated
        std::size_t used;   // cells each newest row uses
    };
    std::string whole, region_whole;
    for (std::size_t i = 0; i < Terminal::max_scrollback + 30; ++i) whole += full_line;
    region_whole = "\x1b[1;20r" + whole;
    const Case cases[] = {
        {"short lines", "", "y\r\n", 1},
        {"short lines into reused rows", whole, "y\r\n", 1},
        {"blank lines into reused rows", whole, "\r\n", 0},
        {"region scroll into reused rows", region_whole, "abc\r\n", 3},
    };
    for (const Case& c : cases) {
        Terminal t = new_terminal(240, 24);
        vt_parse(t, c.setup);
        std::string lines;
        for (std::size_t i = 0; i < Terminal::max_scrollback + 30; ++i) lines += c.lines;
        vt_parse(t, lines);
        ASSERT_EQ(t.scrollback.size(), Terminal::max_scrollback) << c.name;
        std::size_t held = 0;
        for (std::size_t i = 0; i < t.scrollback.size(); ++i) held += t.scrollback[i].cells.capacity();
        const std::size_t newest = t.scrollback.size() - 100;
        EXPECT_EQ(t.scrollback[newest].cells.size(), c.used) << c.name;
        // A few cells of slack a row at most, not the width of the screen.
        EXPECT_LE(held, t.scrollback.size() * (c.used + 8)) << c.name;
    }
}

TEST(Terminal, view_offset_follows_text_into_scrollback) {
    Terminal t = fed(3, 2, "a\r\nb\r\nc\r\nd");
    t.view_offset = 1;
    vt_parse(t, "\r\ne");
    EXPECT_EQ(t.view_offset, 2u);
}

TEST(Terminal, erasing_half_a_wide_character_blanks_the_other_half) {
    Terminal t = fed(6, 1, "\xe4\xb8\xad\xe6\x96\x87");  // two double-width characters
    erase_cells(t, 0, 1);
    EXPECT_EQ(screen_text(t, 0), "  \xe6\x96\x87");
    erase_cells(t, 3, 4);
    EXPECT_EQ(screen_text(t, 0), "");
}

TEST(Terminal, erasing_the_tail_of_a_wrapped_row_clears_its_wrap) {
    Terminal t = fed(3, 2, "abcd");
    ASSERT_TRUE(t.screen.wrapped(0));
    erase_cells(t, 0, 1);
    EXPECT_TRUE(t.screen.wrapped(0));
    erase_cells(t, 1, 3);
    EXPECT_FALSE(t.screen.wrapped(0));
}

TEST(Terminal, erased_cells_take_pen_background_without_reverse) {
    Terminal t = fed(3, 1, "abc\x1b[44;7m\x1b[2K");
    EXPECT_EQ(t.screen.at(0, 1).bg, Colour::palette(4));
    EXPECT_EQ(t.screen.at(0, 1).fg, Colour::default_fg());
    vt_parse(t, "\x1b[?1049h");
    EXPECT_TRUE(is_default_blank(t.screen.at(0, 1)));
}

TEST(Terminal, alternate_screen_entered_twice_keeps_first_main_screen) {
    Terminal t = fed(5, 2, "main\x1b[?1049halt\x1b[?1049h\x1b[2;2H");
    vt_parse(t, "\x1b[?1049l");
    EXPECT_EQ(screen_lines(t), "main|");
    EXPECT_EQ(t.x, 4);
    EXPECT_EQ(t.y, 0);
    vt_parse(t, "\x1b[?1049l\x1b[?47l");  // leaving when not on it does nothing
    EXPECT_EQ(screen_lines(t), "main|");
}

TEST(Terminal, save_slots_are_per_screen) {
    Terminal t = fed(10, 5, "\x1b[3;4H\x1b[1m\x1b" "7\x1b[?47h\x1b[5;5H\x1b" "7\x1b[1;1H\x1b[0m\x1b" "8");
    EXPECT_EQ(t.y, 4);
    EXPECT_EQ(t.x, 4);
    vt_parse(t, "\x1b[?47l\x1b" "8");
    EXPECT_EQ(t.y, 2);
    EXPECT_EQ(t.x, 3);
    EXPECT_EQ(t.pen.flags, cell_flag::bold);
}

TEST(Terminal, full_reset_keeps_scrollback_and_folder) {
    Terminal t = fed(4, 1, "a\r\nb\x1b]7;file:///tmp\x07\x1b[31m\x1b[?2004h\x1b[6n");
    t.view_offset = 1;
    vt_parse(t, "\x1b" "cz");
    EXPECT_EQ(t.scrollback.size(), 1u);
    EXPECT_EQ(t.folder, "/tmp");
    EXPECT_EQ(t.reply, "");
    EXPECT_EQ(t.view_offset, 0u);
    EXPECT_FALSE(t.modes.bracketed_paste);
    EXPECT_EQ(t.screen.at(0, 0).fg, Colour::default_fg());
    EXPECT_EQ(screen_text(t, 0), "z");
}

}  // namespace
}  // namespace term
