#include "term/print.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/cluster.h"
#include "core/utf8.h"
#include "core/width.h"
#include "helpers.h"
#include "term/vt.h"

namespace term {
namespace {

using test::fed;
using test::screen_lines;
using test::screen_text;

std::string cell_text(const Terminal& t, int y, int x) {
    std::string out;
    core::append_cell_text(t.screen.at(y, x).ch, out);
    return out;
}

TEST(Print, combining_mark_joins_previous_cell) {
    Terminal t = fed(10, 1, "e\xcc\x81x");
    EXPECT_EQ(cell_text(t, 0, 0), "e\xcc\x81");
    EXPECT_EQ(cell_text(t, 0, 1), "x");
    EXPECT_EQ(t.x, 2);
}

TEST(Print, only_a_cluster_ending_in_a_joiner_takes_the_next_letter) {
    const std::string man = "\xf0\x9f\x91\xa8";
    const std::string zwj = "\xe2\x80\x8d";
    const std::string acute = "\xcc\x81";
    struct Case {
        std::string bytes;
        std::string first;   // the text of cell 0
        std::string second;  // the text of the cell at second_x
        int second_x;
    };
    const Case cases[] = {
        {"e" + acute + "x", "e" + acute, "x", 1},
        {"e" + acute + acute + "x", "e" + acute + acute, "x", 1},
        {"e" + zwj + "x", "e" + zwj + "x", " ", 1},
        // A joined character stays within its cluster's columns.
        {"e" + acute + zwj + "x" + acute + "y", "e" + acute + zwj + "x" + acute, "y", 1},
        {man + zwj + "ab", man + zwj + "a", "b", 2},
        {man + zwj + man + "b", man + zwj + man, "b", 2},
    };
    for (const Case& c : cases) {
        Terminal t = fed(10, 1, c.bytes);
        EXPECT_EQ(cell_text(t, 0, 0), c.first) << testing::PrintToString(c.bytes);
        EXPECT_EQ(cell_text(t, 0, c.second_x), c.second) << testing::PrintToString(c.bytes);
    }
}

TEST(Print, combining_mark_after_cursor_move_is_dropped) {
    Terminal t = fed(10, 1, "ab\r\xcc\x81");
    EXPECT_EQ(screen_text(t, 0), "ab");
    EXPECT_EQ(t.x, 0);
}

TEST(Print, zero_width_in_last_column_joins_without_wrapping) {
    Terminal t = fed(3, 2, "abc\xcc\x81");
    EXPECT_EQ(cell_text(t, 0, 2), "c\xcc\x81");
    EXPECT_EQ(t.y, 0);
    EXPECT_TRUE(t.wrap_pending);
    EXPECT_FALSE(t.screen.wrapped(0));
}

TEST(Print, emoji_sequences_form_one_wide_cell_and_move_the_cursor_by_two) {
    struct Case {
        std::string bytes;
        std::string cluster;
    };
    const Case cases[] = {
        // thumbs up with a skin-tone modifier
        {"\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd", "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd"},
        // man, ZWJ, woman, ZWJ, girl
        {"\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7",
         "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7"},
        // a narrow heart in its emoji form (VS16) grows to two columns
        {"\xe2\x9d\xa4\xef\xb8\x8f", "\xe2\x9d\xa4\xef\xb8\x8f"},
        // a wide emoji with VS16 stays two columns
        {"\xf0\x9f\x91\x8d\xef\xb8\x8f", "\xf0\x9f\x91\x8d\xef\xb8\x8f"},
    };
    for (const Case& c : cases) {
        Terminal t = fed(10, 1, c.bytes + "x");
        EXPECT_EQ(cell_text(t, 0, 0), c.cluster);
        EXPECT_EQ(core::cell_width(t.screen.at(0, 0).ch), 2);
        EXPECT_EQ(t.screen.at(0, 1).ch, continuation);
        EXPECT_EQ(t.screen.at(0, 2).ch, U'x') << c.bytes;
        EXPECT_EQ(t.x, 3) << c.bytes;
    }
}

TEST(Print, emoji_form_of_a_symbol_in_the_last_column_stays_narrow) {
    Terminal t = fed(4, 2, "abc\xe2\x9d\xa4\xef\xb8\x8f");
    EXPECT_EQ(cell_text(t, 0, 3), "\xe2\x9d\xa4\xef\xb8\x8f");
    EXPECT_TRUE(t.wrap_pending);
    EXPECT_EQ(t.y, 0);
    // text-form selectors and letters keep their width
    Terminal text = fed(4, 1, "\xe2\x9d\xa4\xef\xb8\x8ey");
    EXPECT_EQ(text.screen.at(0, 1).ch, U'y');
    Terminal letter = fed(4, 1, "a\xef\xb8\x8fy");
    EXPECT_EQ(letter.screen.at(0, 1).ch, U'y');
}

// A regional indicator that joins a cell makes it two columns wide whatever
// came before it, as a flag.
bool joins_a_regional_indicator(std::uint32_t ch) {
    auto text = core::cluster_text(ch);
    if (!text) return false;
    for (std::size_t at = core::decode_utf8(*text, 0).length; at < text->size();) {
        const core::DecodedChar c = core::decode_utf8(*text, at);
        if (c.code >= 0x1F1E6 && c.code <= 0x1F1FF) return true;
        at += c.length;
    }
    return false;
}

// However a cell's cluster grew, the row's layout follows the cluster
// table's own width of each cell: a cell two columns wide is followed by its
// right half (but in the last column), a narrow one is not. Characters that
// change widths (selectors, joiners, modifiers, regional indicators, marks)
// after narrow, wide and private-use characters, at the row's start, before
// its end and after a wrap.
TEST(Print, cells_take_the_columns_of_their_clusters) {
    const std::vector<std::uint32_t> alphabet = {
        U'a',    U'#',    0xA9,    0x2764,  0x263A,  0x4E2D,  0x1F600, 0x1F44D, 0x1F1E9, 0x1F1EA, 0x100000,
        0x915,   0xFE0F,  0xFE0F,  0xFE0E,  0x301,   0x200D,  0x1F3FB, 0x94D,   0x93E,   0x1F1E9};
    std::mt19937 rng(17);
    const int cols = 6;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (std::size_t n = 1 + rng() % 6; n > 0; --n) core::append_utf8(text, alphabet[rng() % alphabet.size()]);
        for (const std::string& before : {std::string(), std::string("abcd"), std::string("abcde"), std::string("abcdef")}) {
            Terminal t = fed(cols, 3, before + text);
            for (int y = 0; y < t.rows; ++y) {
                for (int x = 0; x < cols; ++x) {
                    const std::uint32_t ch = t.screen.at(y, x).ch;
                    if (ch == continuation || joins_a_regional_indicator(ch)) continue;
                    const bool has_half = x + 1 < cols && t.screen.at(y, x + 1).ch == continuation;
                    const bool wide = core::cell_width(ch) == 2;
                    ASSERT_EQ(has_half, wide && x + 1 < cols)
                        << testing::PrintToString(before + text) << " row " << y << " column " << x;
                }
            }
        }
    }
}

// Terminals on two threads intern new clusters into the one table at the
// same time, each through its own memos; each shows what a terminal on its
// own shows for the same text.
TEST(Print, terminals_on_two_threads_share_the_cluster_table) {
    std::mt19937 rng(23);
    std::string text;
    for (int i = 0; i < 4000; ++i) {
        core::append_utf8(text, rng() % 3 == 0 ? 0x2764 : static_cast<std::uint32_t>(U'a' + rng() % 26));
        for (std::size_t n = rng() % 3; n > 0; --n) core::append_utf8(text, 0x300 + rng() % 0x70);
        if (rng() % 5 == 0) core::append_utf8(text, rng() % 2 ? 0xFE0F : 0x200D);
    }
    std::vector<std::string> shown(2);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        threads.emplace_back([&, i] { shown[i] = screen_lines(fed(40, 200, text)); });
    }
    for (std::thread& thread : threads) thread.join();
    const std::string alone = screen_lines(fed(40, 200, text));
    for (const std::string& s : shown) EXPECT_EQ(s, alone);
}

// Fills the process's cluster table, prints a fresh letter with a fresh
// mark, a narrow symbol in its emoji form and a flag, and exits with 0 when
// each cell kept what it had before: the marks dropped, the symbol narrow,
// the flag's first indicator in two columns.
[[noreturn]] void print_with_a_full_cluster_table() {
    for (std::uint32_t i = 0; core::cluster_table().size() < core::ClusterTable::max_entries; ++i) {
        std::string filler;
        core::append_utf8(filler, 0x4E00 + i / 200);
        core::append_utf8(filler, 0x1AB0 + i % 200);
        core::intern_cluster(filler);
    }
    // texts no other test prints, so that the table has no entry for them
    const Terminal t = fed(10, 1, "q\xe1\xb7\x80x\xe2\x9d\x84\xef\xb8\x8fy\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5z");
    const std::vector<std::uint32_t> want = {U'q', U'x', 0x2744, U'y', 0x1F1EF, continuation, U'z'};
    for (std::size_t x = 0; x < want.size(); ++x) {
        if (t.screen.at(0, static_cast<int>(x)).ch != want[x]) std::exit(1);
    }
    std::exit(0);
}

// Run in a child process: the table is the process's own and never empties.
TEST(Print, a_full_cluster_table_keeps_cells_as_they_were) {
    EXPECT_EXIT(print_with_a_full_cluster_table(), testing::ExitedWithCode(0), "");
}

TEST(Print, regional_indicator_pairs_make_flags) {
    const std::string de = "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa";
    const std::string fr_first = "\xf0\x9f\x87\xab";
    Terminal t = fed(10, 1, de + fr_first);
    EXPECT_EQ(cell_text(t, 0, 0), de);
    EXPECT_EQ(t.screen.at(0, 1).ch, continuation);
    // the third indicator starts a cell of its own
    EXPECT_EQ(cell_text(t, 0, 2), fr_first);
}

TEST(Print, growing_cluster_stays_bounded) {
    std::string s = "e";
    for (int i = 0; i < 1000; ++i) s += "\xcc\x81";
    Terminal t = fed(5, 1, s + "x");
    EXPECT_LE(cell_text(t, 0, 0).size(), 1 + 2 * core::ClusterTable::max_chars);
    EXPECT_EQ(cell_text(t, 0, 1), "x");
}

TEST(Print, wide_character_at_the_edge) {
    Terminal wrapping = fed(3, 2, "ab\xe4\xb8\xad");
    EXPECT_EQ(screen_lines(wrapping), "ab|\xe4\xb8\xad");
    EXPECT_TRUE(wrapping.screen.wrapped(0));

    Terminal clipped = fed(3, 2, "\x1b[?7lab\xe4\xb8\xad");
    EXPECT_EQ(screen_lines(clipped), "a\xe4\xb8\xad|");
    EXPECT_EQ(clipped.x, 2);
    EXPECT_FALSE(clipped.wrap_pending);

    // one column: a wide character takes one cell
    Terminal narrow = fed(1, 2, "\xe4\xb8\xad");
    EXPECT_EQ(screen_text(narrow, 0), "\xe4\xb8\xad");
}

TEST(Print, last_column_wraps_on_next_character_and_scrolls_region_bottom) {
    Terminal t = fed(2, 1, "ab");
    EXPECT_TRUE(t.wrap_pending);
    EXPECT_EQ(t.x, 1);
    vt_parse(t, "c");
    ASSERT_EQ(t.scrollback.size(), 1u);
    EXPECT_TRUE(t.scrollback[0].wrapped);
    EXPECT_EQ(screen_text(t, 0), "c");

    // below the region at the last row the row is overwritten in place
    Terminal below = fed(2, 3, "\x1b[1;2r\x1b[3;1Habc");
    EXPECT_EQ(screen_lines(below), "||cb");
}

TEST(Print, insert_mode_shifts_rest_of_row) {
    Terminal t = fed(5, 1, "abcde\r\x1b[4hX");
    EXPECT_EQ(screen_text(t, 0), "Xabcd");
    EXPECT_EQ(t.x, 1);
}

TEST(Print, reverse_video_swaps_colours_in_cell) {
    Terminal t = fed(5, 1, "\x1b[31;42;7mX");
    EXPECT_EQ(t.screen.at(0, 0).fg, Colour::palette(2));
    EXPECT_EQ(t.screen.at(0, 0).bg, Colour::palette(1));
}

TEST(Print, literal_private_use_character_is_not_read_as_cluster) {
    core::intern_cluster("a\xcc\x81");  // make sure some cluster codes are taken
    Terminal t = fed(5, 1, "\xf4\x80\x80\x85");
    EXPECT_EQ(cell_text(t, 0, 0), "\xf4\x80\x80\x85");
}

TEST(Print, repeat_prints_last_character_bounded_by_screen) {
    Terminal t = fed(6, 2, "a\x1b[3b");
    EXPECT_EQ(screen_text(t, 0), "aaaa");
    // a flag is repeated as the flag
    Terminal flag = fed(8, 1, "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa\x1b[2b");
    EXPECT_EQ(screen_text(flag, 0), "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa"
                                    "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa");
    // at most a screenful of repeats: 1 + 8 characters on a 4 x 2 screen
    Terminal big = fed(4, 2, "z\x1b[65535b");
    EXPECT_EQ(screen_lines(big), "zzzz|z");
    EXPECT_EQ(big.scrollback.size(), 1u);
}

}  // namespace
}  // namespace term

namespace term {
namespace {

// Printable ASCII takes a faster path than other characters; both must
// leave the same screen, including at the edges and without auto-wrap.
TEST(Print, ascii_runs_match_character_by_character_printing) {
    const std::string setups[] = {
        "",
        "\x1b[?7l",
        "\x1b[4h",
        "\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\r\x1b[C",
        "\x1b[2;3r\x1b[3;1H",
        "\xf0\x9f\x91\xa8\xe2\x80\x8d",
        "\x1b[7;31;44m\x1b]8;;x\x07",
    };
    const std::string texts[] = {"a", "abcdefghijklmnopqrstuvwxyz0123456789", "xy"};
    for (const std::string& setup : setups) {
        for (const std::string& text : texts) {
            Terminal run = fed(7, 3, setup);
            Terminal single = fed(7, 3, setup);
            print_ascii(run, text);
            for (char c : text) print_char(single, static_cast<unsigned char>(c));
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 7; ++x) EXPECT_EQ(run.screen.at(y, x), single.screen.at(y, x)) << setup << text;
                EXPECT_EQ(run.screen.wrapped(y), single.screen.wrapped(y));
            }
            EXPECT_EQ(run.scrollback, single.scrollback);
            EXPECT_EQ(run.x, single.x);
            EXPECT_EQ(run.y, single.y);
            EXPECT_EQ(run.wrap_pending, single.wrap_pending);
            EXPECT_EQ(run.repeat_char, single.repeat_char);
            ASSERT_TRUE(run.last_print && single.last_print);
            EXPECT_EQ(run.last_print->index, single.last_print->index);
            EXPECT_EQ(run.last_print->code, single.last_print->code);
        }
    }
}

// Runs of every length from every column of a wide screen, each character
// unlike its neighbours: long runs are written many cells at a time, with
// their last cells written again where the blocks overlap.
TEST(Print, long_ascii_runs_match_character_by_character_printing) {
    constexpr int cols = 41;
    std::string text;
    for (int i = 0; i < 2 * cols + 5; ++i) text += static_cast<char>(0x21 + (i * 5) % 94);
    const std::string setups[] = {"", "\x1b[?7l", "\x1b[1;32;45m\x1b]8;;x\x07"};
    for (const std::string& setup : setups) {
        for (int col = 1; col <= cols; ++col) {
            for (std::size_t len = 1; len <= text.size(); ++len) {
                const std::string start = setup + "\x1b[2;" + std::to_string(col) + "H";
                Terminal run = fed(cols, 2, start);
                Terminal single = fed(cols, 2, start);
                const std::string_view part = std::string_view(text).substr(0, len);
                print_ascii(run, part);
                for (char c : part) print_char(single, static_cast<unsigned char>(c));
                bool same = run.scrollback == single.scrollback;
                for (int y = 0; y < 2; ++y) {
                    same = same && run.screen.wrapped(y) == single.screen.wrapped(y);
                    for (int x = 0; x < cols; ++x) same = same && run.screen.at(y, x) == single.screen.at(y, x);
                }
                ASSERT_TRUE(same) << "setup " << setup << " column " << col << " length " << len;
                ASSERT_EQ(run.x, single.x);
                ASSERT_EQ(run.y, single.y);
                ASSERT_EQ(run.wrap_pending, single.wrap_pending);
                ASSERT_EQ(run.repeat_char, single.repeat_char);
            }
        }
    }
}

}  // namespace
}  // namespace term
