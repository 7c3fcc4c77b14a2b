/*
 * Resizes small terminals with grid_resize and checks that soft-wrapped lines are joined and
 * broken again at the new width. The row's wrapped flag tells a soft break from a real line end,
 * so the tests check it with the text. They also follow what must move along with the text: the
 * cursor, the split between scrollback and screen, and the prompt mark. The alternate screen is
 * the exception, as it is cropped.
 */
#include "term/reflow.h"

#include <gtest/gtest.h>

#include <string>

#include "helpers.h"
#include "term/selection.h"
#include "term/vt.h"

namespace term {
namespace {

using test::fed;
using test::screen_lines;
using test::screen_text;

// The character under the cursor.
std::string at_cursor(const Terminal& t) {
    std::string out;
    core::append_cell_text(t.screen.at(t.y, t.x).ch, out);
    return out;
}

TEST(Reflow, wrapped_line_breaks_at_new_width_and_joins_again) {
    Terminal t = fed(80, 5, "abcdefghijklmnopqrst\r\n$ ");
    grid_resize(t, 10, 5);
    EXPECT_EQ(screen_lines(t), "abcdefghij|klmnopqrst|$||");
    EXPECT_TRUE(t.screen.wrapped(0));
    EXPECT_FALSE(t.screen.wrapped(1));
    EXPECT_EQ(t.y, 2);
    // The blank after "$" does not show in screen_lines, so only the cursor column proves that its
    // place was kept.
    EXPECT_EQ(t.x, 2);
    grid_resize(t, 80, 5);
    EXPECT_EQ(screen_lines(t), "abcdefghijklmnopqrst|$|||");
    EXPECT_FALSE(t.screen.wrapped(0));
    EXPECT_EQ(t.y, 1);
}

TEST(Reflow, wide_character_moves_whole_to_next_row) {
    Terminal t = fed(10, 3, "abcd\xe4\xb8\xad" "ef");
    grid_resize(t, 5, 3);
    // Only one column is left after "abcd" and the wide character needs two, so row 0 ends one
    // cell short and still counts as wrapped.
    EXPECT_EQ(screen_lines(t), "abcd|\xe4\xb8\xad" "ef|");
    EXPECT_TRUE(t.screen.wrapped(0));
    EXPECT_EQ(t.screen.at(1, 1).ch, continuation);
}

TEST(Reflow, cursor_stays_on_same_character_in_wrapped_command_line) {
    Terminal t = fed(10, 6, "$ echo one two three four\x1b[2;3H");  // cursor on the 'w' of "two"
    ASSERT_EQ(at_cursor(t), "w");
    ASSERT_EQ(t.x, 2);
    // The "w" is character 12 of the line, counting from 0: row 1, column 5 at width 7, but row 0,
    // column 12 at width 13. At width 4 the 25 characters need seven rows, one more than the
    // screen has.
    for (int cols : {7, 4, 13, 30, 10}) {
        grid_resize(t, cols, 6);
        EXPECT_EQ(at_cursor(t), "w") << cols;
        // Line functions count rows from the top of the scrollback, so its size is added to the
        // screen row.
        std::size_t line_end = logical_line_end(t, t.scrollback.size() + static_cast<std::size_t>(t.y));
        EXPECT_EQ(selection_text(t, 0, 0, line_end, 1000), "$ echo one two three four") << cols;
    }
    EXPECT_EQ(t.x, 2);
    EXPECT_EQ(t.y, 1);
}

TEST(Reflow, blank_rows_below_cursor_stay_out) {
    Terminal t = fed(10, 6, "one\r\ntwo\r\nthr");
    grid_resize(t, 8, 6);
    // The three empty rows under the cursor are not text and must not push lines off the top.
    EXPECT_TRUE(t.scrollback.empty());
    EXPECT_EQ(screen_lines(t), "one|two|thr|||");
    EXPECT_EQ(t.y, 2);
    EXPECT_EQ(t.x, 3);
}

TEST(Reflow, shrinking_rows_pushes_to_scrollback_and_growing_keeps_screen_start) {
    Terminal t = fed(10, 5, "a\r\nb\r\nc\r\nd\r\ne");
    grid_resize(t, 10, 2);
    EXPECT_EQ(t.scrollback.size(), 3u);
    EXPECT_EQ(screen_lines(t), "d|e");
    EXPECT_EQ(t.y, 1);
    grid_resize(t, 10, 4);
    // Growing adds blank rows below. Complete lines stay in the scrollback, unlike the cut line in
    // the next test.
    EXPECT_EQ(t.scrollback.size(), 3u);
    EXPECT_EQ(screen_lines(t), "d|e||");
    EXPECT_EQ(t.y, 1);
}

TEST(Reflow, widening_pulls_back_the_start_of_a_line_cut_by_the_screen_top) {
    Terminal t = fed(4, 2, "abcdefghij");  // "abcd" went to the scrollback, soft-wrapped
    ASSERT_EQ(t.scrollback.size(), 1u);
    grid_resize(t, 10, 2);
    EXPECT_TRUE(t.scrollback.empty());
    EXPECT_EQ(screen_lines(t), "abcdefghij|");
    EXPECT_EQ(t.y, 0);
    // The cursor stood after the tenth character, which would be column 10, so it is held at the
    // last column.
    EXPECT_EQ(t.x, 9);
}

TEST(Reflow, cursor_on_top_row_stays_on_screen_when_narrowing) {
    Terminal t = fed(6, 3, "aaaaaa\r\nbbbbbb\r\ncccccc\x1b[1;1H");
    grid_resize(t, 3, 3);
    // The text now needs six rows, but keeping the cursor's row on screen comes before showing the
    // end of the text.
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(screen_lines(t), "aaa|aaa|bbb");
    EXPECT_TRUE(t.scrollback.empty());
}

TEST(Reflow, alternate_screen_is_cropped_while_main_screen_reflows) {
    Terminal t = fed(10, 3, "abcdefghijKL\x1b[?1049h\x1b[1;1H0123456789\r\nxy");
    grid_resize(t, 4, 3);
    EXPECT_EQ(screen_lines(t), "0123|xy|");
    EXPECT_FALSE(t.screen.wrapped(0));
    vt_parse(t, "\x1b[?1049l");
    // The twelve characters of the main screen's wrapped line were not cropped with the other
    // screen; they fill three rows of four.
    EXPECT_EQ(screen_lines(t), "abcd|efgh|ijKL");
}

TEST(Reflow, prompt_marks_survive_by_kind) {
    // a plain mark off the cursor's line is dropped
    Terminal plain = fed(10, 5, "\x1b]133;A\x07$ ls\x1b[3;1Hout");
    grid_resize(plain, 8, 5);
    EXPECT_FALSE(plain.mark.valid);

    // a plain mark on the cursor's line keeps its place on the prompt
    Terminal kept = fed(10, 5, "x\r\n\x1b[3C\x1b]133;A\x07$ abcdefghij");
    grid_resize(kept, 4, 5);
    ASSERT_TRUE(kept.mark.valid);
    EXPECT_EQ(kept.mark.col, 3);
    EXPECT_EQ(kept.mark.row, logical_line_start(kept, kept.scrollback.size() + kept.y));
    grid_resize(kept, 10, 5);
    EXPECT_EQ(kept.mark.row, 1u);
    EXPECT_EQ(kept.mark.col, 3);

    Terminal own = fed(10, 5, "\x1b]133;A;tessaloo\x07> abcdefghijklmn");
    grid_resize(own, 5, 5);
    EXPECT_TRUE(own.mark.valid);
    // This mark goes to the cursor's row, not to the start of the wrapped line: 16 characters at
    // width 5 put the cursor three rows below it.
    EXPECT_EQ(own.mark.row, own.scrollback.size() + own.y);
    EXPECT_EQ(own.mark.col, 0);
}

TEST(Reflow, one_by_one_and_back_keeps_the_text) {
    Terminal t = fed(8, 4, "hello\r\nworld \xe4\xb8\xad\r\n$ ");
    grid_resize(t, 1, 1);
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
    // The region asked for lies outside the one-row screen. After growing, the bottom margin must
    // be the last row, 3.
    vt_parse(t, "\x1b[5;5r");
    grid_resize(t, 8, 4);
    // the screen still starts at the cursor's line; the rest is history again
    EXPECT_EQ(screen_lines(t), "$|||");
    ASSERT_EQ(t.scrollback.size(), 2u);
    EXPECT_EQ(test::scrollback_text(t, 0), "hello");
    // The wide character has to survive a width of one column, where its right half has no room.
    EXPECT_EQ(test::scrollback_text(t, 1), "world \xe4\xb8\xad");
    EXPECT_EQ(t.bottom, 3);
    EXPECT_EQ(t.y, 0);
}

TEST(Reflow, records_resize_time) {
    Terminal t = new_terminal(5, 5);
    // A new terminal has no resize time; its creation does not count as a resize.
    EXPECT_FALSE(t.last_resize);
    grid_resize(t, 6, 6);
    EXPECT_TRUE(t.last_resize);
}

}  // namespace
}  // namespace term
