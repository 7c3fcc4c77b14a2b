#include "term/parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "helpers.h"
#include "term/reflow.h"
#include "term/terminal.h"
#include "term/vt.h"

namespace term {
namespace {

using test::fed;
using test::screen_text;

// Records what the parser hands out, one line per item.
class Recorder final : public Executor {
public:
    std::vector<std::string> items;

    void print(std::uint32_t code) override { items.push_back("print " + std::to_string(code)); }
    void print_ascii(std::string_view run) override {
        for (char c : run) items.push_back("print " + std::to_string(static_cast<unsigned char>(c)));
    }
    void execute(std::uint8_t control) override { items.push_back("exec " + std::to_string(control)); }
    void escape(std::uint8_t byte) override { items.push_back(std::string("esc ") + static_cast<char>(byte)); }
    void csi(const CsiSequence& seq) override {
        std::string s = "csi ";
        if (seq.marker) s += seq.marker;
        for (std::size_t i = 0; i < seq.param_count; ++i) {
            if (i) s += ';';
            for (std::size_t j = 0; j < seq.sub_count(i); ++j) {
                if (j) s += ':';
                if (seq.sub(i, j) != CsiSequence::empty) s += std::to_string(seq.sub(i, j));
            }
        }
        s += std::string(seq.intermediates);
        s += seq.final;
        items.push_back(s);
    }
    void osc(std::string_view text) override { items.push_back("osc " + std::string(text)); }
    void escape_designate(std::uint8_t intermediate, std::uint8_t final) override {
        items.push_back(std::string("esc ") + static_cast<char>(intermediate) + static_cast<char>(final));
    }
};

std::vector<std::string> parse_all(std::string_view bytes) {
    ParserState s;
    Recorder r;
    parse_bytes(s, bytes, r);
    return r.items;
}

std::vector<std::string> parse_bytewise(std::string_view bytes) {
    ParserState s;
    Recorder r;
    for (char c : bytes) parse_bytes(s, std::string_view(&c, 1), r);
    return r.items;
}

using Items = std::vector<std::string>;

TEST(Parser, gives_items_in_order) {
    struct Case {
        std::string bytes;
        Items items;
    };
    const std::vector<Case> cases = {
        {"a\x1b[31;1mb", {"print 97", "csi 31;1m", "print 98"}},
        {"\x1b[38:2::10:20:30m", {"csi 38:2::10:20:30m"}},
        {"\x1b[?1049h", {"csi ?1049h"}},
        {"\x1b[ q", {"csi  q"}},
        {"\x1b[!p", {"csi !p"}},
        // a parameter byte after an intermediate makes the sequence malformed
        {"\x1b[1$2p", {}},
        // a second marker is not a parameter
        {"\x1b[??5h", {}},
        {"\x1b[99999999m", {"csi 65535m"}},
        // a character-set designation is one item; longer escapes are dropped
        {"\x1b(0x", {"esc (0", "print 120"}},
        {"\x1b)B", {"esc )B"}},
        {"\x1b$(0x", {"print 120"}},
        {"\x1b(\n0", {"exec 10", "esc (0"}},
        {"\x1b(\x18" "0", {"print 48"}},
        // BEL inside a control sequence rings and the sequence goes on
        {"\x1b[3\x07" "1m", {"exec 7", "csi 31m"}},
        // CAN and SUB abandon a control sequence, ESC starts a new one
        {"\x1b[3\x18m", {"print 109"}},
        {"\x1b[3\x1b[4m", {"csi 4m"}},
        {"\x1b]0;title\x07", {"osc 0;title"}},
        {"\x1b]7;x\x1b\\y", {"osc 7;x", "print 121"}},
        // a string ended by ESC and another byte: dispatched, then the escape
        {"\x1b]7;x\x1b" "7", {"osc 7;x", "esc 7"}},
        {"\x1bP1$r\x1b\\", {}},
        {"\x1b]2;a\x18z", {"print 122"}},
        // controls in escape state run and keep the escape going
        {"\x1b\n7", {"exec 10", "esc 7"}},
        {"\x7f", {}},
        // controls, DEL and non-ASCII bytes anywhere inside long runs of text
        {"abcdefg\x7fhij", {"print 97", "print 98", "print 99", "print 100", "print 101", "print 102", "print 103",
                             "print 104", "print 105", "print 106"}},
        {"abcdefghi\rj", {"print 97", "print 98", "print 99", "print 100", "print 101", "print 102", "print 103",
                           "print 104", "print 105", "exec 13", "print 106"}},
        {"abcdefgh\xc3\xa9", {"print 97", "print 98", "print 99", "print 100", "print 101", "print 102",
                                "print 103", "print 104", "print 233"}},
        {"~~~~~~~~ ", {"print 126", "print 126", "print 126", "print 126", "print 126", "print 126", "print 126",
                       "print 126", "print 32"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_all(c.bytes), c.items) << c.bytes;
        EXPECT_EQ(parse_bytewise(c.bytes), c.items) << c.bytes;
    }
}

TEST(Parser, decodes_utf8_and_replaces_ill_formed_sequences) {
    struct Case {
        std::string bytes;
        Items items;
    };
    const std::vector<Case> cases = {
        {"\xc3\xa9", {"print 233"}},
        {"\xf0\x9f\x91\x8d", {"print 128077"}},
        // an incomplete character followed by ASCII: U+FFFD, then the letter
        {"\xe2\x82" "A", {"print 65533", "print 65"}},
        // followed by ESC or a control: U+FFFD first
        {"\xe2\x82\x1b" "7", {"print 65533", "esc 7"}},
        {"\xe2\n", {"print 65533", "exec 10"}},
        {"\xe2\x7f", {"print 65533"}},
        // a stray continuation byte, overlong forms and surrogates
        {"\x80", {"print 65533"}},
        {"\xc0\xaf", {"print 65533", "print 65533"}},
        {"\xed\xa0\x80", {"print 65533", "print 65533", "print 65533"}},
        // a lead byte breaks an open sequence and starts its own
        {"\xe2\xc3\xa9", {"print 65533", "print 233"}},
        {"\xf4\x90\x80\x80", {"print 65533", "print 65533", "print 65533", "print 65533"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_all(c.bytes), c.items) << testing::PrintToString(c.bytes);
        EXPECT_EQ(parse_bytewise(c.bytes), c.items) << testing::PrintToString(c.bytes);
    }
}

// Characters read whole from the buffer and byte by byte give the same
// code points: the edges of each lead byte's second-byte range, every
// length, and random mixes of lead, continuation and ASCII bytes.
TEST(Parser, characters_read_alike_whole_and_bytewise) {
    std::vector<std::string> texts;
    const std::string leads = "\xc2\xdf\xe0\xe1\xed\xee\xef\xf0\xf1\xf4\xf5\xc0\xc1";
    const std::string seconds = "\x7f\x80\x8f\x90\x9f\xa0\xbf\xc0";
    for (char lead : leads) {
        for (char second : seconds) {
            for (const char* rest : {"", "\x80", "\x80\xbf", "\x80\x41", "\xbf\xbf\xbf"}) {
                texts.push_back(std::string(1, lead) + second + rest + "z");
            }
        }
    }
    std::mt19937 rng(13);
    const std::string alphabet = "\xc3\xa9\xe0\xa4\x95\xed\x9f\xf0\x9f\x91\x8d\xf4\x8f\x80\xbf\xc1" "aZ";
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (std::size_t n = 1 + rng() % 12; n > 0; --n) text += alphabet[rng() % alphabet.size()];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        ASSERT_EQ(parse_all(text), parse_bytewise(text)) << testing::PrintToString(text);
    }
}

TEST(Parser, keeps_the_first_64_parameter_bytes) {
    std::string params(100, '1');
    params[0] = '3';
    params[1] = ';';
    // "3;" then 62 more digits kept: 65535 after saturation
    EXPECT_EQ(parse_all("\x1b[" + params + "m"), (Items{"csi 3;65535m"}));
    EXPECT_EQ(parse_bytewise("\x1b[" + params + "m"), (Items{"csi 3;65535m"}));
    // exactly 64 bytes are all kept
    const std::string sixty_four = "?" + std::string(60, '0') + "1;2";
    EXPECT_EQ(parse_all("\x1b[" + sixty_four + "h"), (Items{"csi ?1;2h"}));
    EXPECT_EQ(parse_all("\x1b[" + sixty_four + ";3h"), (Items{"csi ?1;2h"}));
    // the 65th byte is the first one dropped
    EXPECT_EQ(parse_all("\x1b[?0" + sixty_four.substr(1) + "h"), (Items{"csi ?1;h"}));
    EXPECT_EQ(parse_bytewise("\x1b[?0" + sixty_four.substr(1) + "h"), (Items{"csi ?1;h"}));
    // 64 semicolons make 65 parameters
    for (const Items& items : {parse_all("\x1b[" + std::string(80, ';') + "m"),
                               parse_bytewise("\x1b[" + std::string(80, ';') + "m")}) {
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(std::count(items[0].begin(), items[0].end(), ';'), 64);
    }
}

TEST(Parser, limits_string_commands) {
    ParserState s;
    Recorder r;
    parse_bytes(s, "\x1b]0;" + std::string(3000, 'x') + "\x07", r);
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].size(), std::string("osc ").size() + ParserState::max_string_bytes);

    r.items.clear();
    std::string big = "52;c;" + std::string(3'000'000, 'A');
    parse_bytes(s, "\x1b]" + big.substr(0, 1), r);
    parse_bytes(s, big.substr(1) + "\x07", r);  // the "52;" prefix arrives cut
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0], "osc " + big);

    r.items.clear();
    parse_bytes(s, "\x1b]52;c;" + std::string(5'000'000, 'A') + "\x07", r);
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].size(), std::string("osc ").size() + ParserState::max_clipboard_string_bytes);
}

TEST(Parser, sanitizes_string_text) {
    EXPECT_EQ(parse_all("\x1b]7;a\xffz\x07"), (Items{"osc 7;a\xef\xbf\xbdz"}));
    EXPECT_EQ(sanitize_utf8("\xe2\x82"), "\xef\xbf\xbd");
    EXPECT_EQ(sanitize_utf8("ok \xc3\xa9"), "ok \xc3\xa9");
}

TEST(Parser, sequence_cut_across_calls_colours_following_text) {
    Terminal t = new_terminal(10, 2);
    vt_parse(t, "\x1b[");
    vt_parse(t, "31mX");
    EXPECT_EQ(t.screen.at(0, 0).ch, U'X');
    EXPECT_EQ(t.screen.at(0, 0).fg, Colour::palette(1));
}

TEST(Parser, character_cut_across_calls_prints_once) {
    Terminal t = new_terminal(10, 2);
    vt_parse(t, "\xe2\x82");
    vt_parse(t, "\xac!");
    EXPECT_EQ(screen_text(t, 0), "\xe2\x82\xac!");
    EXPECT_EQ(t.x, 2);
}

Terminal fed_bytewise(int cols, int rows, std::string_view bytes) {
    Terminal t = new_terminal(cols, rows);
    for (char c : bytes) vt_parse(t, std::string_view(&c, 1));
    return t;
}

TEST(Parser, line_drawing_set_through_g0_and_g1) {
    struct Case {
        std::string bytes;
        std::string row;
    };
    const std::vector<Case> cases = {
        {"\x1b(0lqqk\x1b(Bx", "\u250c\u2500\u2500\u2510x"},
        {"\x1b(0x\x1b(Bx", "\u2502x"},
        // G1 holds the set; SO shifts it in, SI back out
        {"\x1b)0q\x0emqj\x0fq", "q\u2514\u2500\u2518q"},
        {"\x1b(0\x0eq", "q"},
        {"\x1b(0`abcdefghijklmnopqrstuvwxyz{|}~",
         "\u25c6\u2592\u2409\u240c\u240d\u240a\u00b0\u00b1\u2424\u240b\u2518\u2510\u250c\u2514\u253c"
         "\u23ba\u23bb\u2500\u23bc\u23bd\u251c\u2524\u2534\u252c\u2502\u2264\u2265\u03c0\u2260\u00a3"
         "\u00b7"},
        // upper case, digits and non-ASCII text are not in the set
        {"\x1b(0AZ_09 \xc3\xa9", "AZ_09 \u00e9"},
        {"\x1b(0q\x1b[3b", "\u2500\u2500\u2500\u2500"},
        // any other set reads as ASCII; a full reset ends the line drawing
        {"\x1b(0\x1b(Aq", "q"},
        {"\x1b(0\x1b" "cq", "q"},
        {"\x1b$(0q", "q"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(screen_text(fed(40, 2, c.bytes), 0), c.row) << c.bytes;
        EXPECT_EQ(screen_text(fed_bytewise(40, 2, c.bytes), 0), c.row) << c.bytes;
    }
}

TEST(Parser, cursor_rules_programs_rely_on) {
    struct Case {
        std::string bytes;
        std::string lines;
        int x, y;
    };
    const std::vector<Case> cases = {
        // ?1049l with the main screen already back restores the cursor saved on entry
        {"\x1b[2;3H\x1b[?1049h\x1b[?47l\x1b[4;6H\x1b[?1049lX", "|  X||", 3, 1},
        {"\x1b[2;3H\x1b[?1049h\x1b[4;6Halt\x1b[?1049lX", "|  X||", 3, 1},
        // the final line feed then lands below the restored row, not at the bottom
        {"\x1b[2;1H\x1b[?1049h\x1b[?1047l\x1b[4;1H\x1b[?1049l\nY", "||Y|", 1, 2},
        // back tab after a full line clears the pending wrap: no hole, no wrap
        {"0123456789\x1b[Zx", "01234567x9|||", 9, 0},
        {"0123456789\x1b[2Zx", "x123456789|||", 1, 0},
    };
    for (const Case& c : cases) {
        for (const Terminal& t : {fed(10, 4, c.bytes), fed_bytewise(10, 4, c.bytes)}) {
            EXPECT_EQ(test::screen_lines(t), c.lines) << c.bytes;
            EXPECT_EQ(t.x, c.x) << c.bytes;
            EXPECT_EQ(t.y, c.y) << c.bytes;
            EXPECT_FALSE(t.alt_screen()) << c.bytes;
        }
    }
}

// Streams that touch most of the emulator: feeding them whole or one byte at
// a time must leave the same terminal.
TEST(Parser, whole_and_bytewise_feeding_agree) {
    const std::vector<std::string> streams = {
        "hello\r\nworld\x1b[2;3Hx\x1b[1;31mred\x1b[0m \xe4\xb8\xad\xe6\x96\x87 e\xcc\x81\r\n",
        "\x1b[?1049h\x1b[10;5Halt\x1b[2J\x1b[?1049lback\x1b[3S\x1b[2T\x1b[5@\x1b[3P",
        "\x1b]8;;http://x\x07link\x1b]8;;\x07 \x1b]133;A\x07$ ls\r\n\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd"
        "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa\x1b[4:3mcurly\x1b[38;5;196mcube\x1b[6n\x1b[c",
        std::string(200, 'w') + "\x1b[3;8r\x1b[6;1H\n\n\n\n\x1bM\x1bM\x1b" "D\x1b" "7\x1b[?6h\x1b[H\x1b" "8zz",
    };
    for (const std::string& s : streams) {
        Terminal whole = new_terminal(13, 9);
        vt_parse(whole, s);
        Terminal bytewise = new_terminal(13, 9);
        for (char c : s) vt_parse(bytewise, std::string_view(&c, 1));
        EXPECT_EQ(test::screen_lines(whole), test::screen_lines(bytewise)) << s;
        for (int y = 0; y < whole.rows; ++y) {
            for (int x = 0; x < whole.cols; ++x) EXPECT_EQ(whole.screen.at(y, x), bytewise.screen.at(y, x));
            EXPECT_EQ(whole.screen.wrapped(y), bytewise.screen.wrapped(y));
        }
        EXPECT_EQ(whole.scrollback, bytewise.scrollback);
        EXPECT_EQ(whole.x, bytewise.x);
        EXPECT_EQ(whole.y, bytewise.y);
        EXPECT_EQ(whole.wrap_pending, bytewise.wrap_pending);
        EXPECT_EQ(whole.reply, bytewise.reply);
        EXPECT_EQ(whole.mark.valid, bytewise.mark.valid);
        EXPECT_EQ(whole.mark.row, bytewise.mark.row);
    }
}

// A run of printable ASCII ends exactly at the first byte that is not
// printable, wherever it lies among the bytes read many at a time.
TEST(Parser, printable_runs_end_at_the_first_other_byte) {
    const std::string stops[] = {std::string(1, '\0'), "\x1f", "\x7f", "\x80", "\xc3\xa9", "\x1b[m", "\xff", "\r\n"};
    for (const std::string& stop : stops) {
        for (std::size_t len = 0; len <= 40; ++len) {
            std::string bytes;
            for (std::size_t i = 0; i < len; ++i) bytes += static_cast<char>(0x20 + (i * 7) % 95);
            bytes += stop;
            bytes += "~ z";
            EXPECT_EQ(parse_all(bytes), parse_bytewise(bytes)) << len << ' ' << static_cast<int>(stop[0]);
        }
    }
}

// Parameters of every length, read whole from the buffer or byte by byte,
// give the same colours; values past the largest are clamped to it.
TEST(Parser, parameters_of_every_length_read_alike_whole_and_bytewise) {
    const std::vector<std::string> numbers = {"",         "0",         "7",          "42",        "196",
                                              "0196",     "00000042",  "1234567",    "65535",     "65536",
                                              "99999999", "123456789", "0000000001", "3;4",       "2:255:0:9"};
    for (const std::string& n : numbers) {
        // Text after the sequence, so that the whole-buffer reading has bytes to look ahead at.
        const std::string s = "\x1b[38;5;" + n + "m\x1b[48;2;" + n + ";" + n + ";9mxyzxyzxyzxyz";
        Terminal whole = new_terminal(20, 2);
        vt_parse(whole, s);
        Terminal bytewise = new_terminal(20, 2);
        for (char c : s) vt_parse(bytewise, std::string_view(&c, 1));
        EXPECT_EQ(whole.screen.at(0, 0), bytewise.screen.at(0, 0)) << n;
        EXPECT_EQ(whole.pen.fg, bytewise.pen.fg) << n;
        EXPECT_EQ(whole.pen.bg, bytewise.pen.bg) << n;
    }
    // The values themselves: 196 is the reddest cube colour, 65536 and more
    // read as 65535, which is past the palette's last grey.
    Terminal t = new_terminal(20, 2);
    vt_parse(t, "\x1b[38;5;196m\x1b[48;2;1;2;3mxyzxyzxyzxyz");
    EXPECT_EQ(t.pen.fg, Colour::direct(0xFF0000));
    EXPECT_EQ(t.pen.bg, Colour::direct(0x010203));
    vt_parse(t, "\x1b[38;5;99999999mxyzxyzxyzxyz");
    EXPECT_EQ(t.pen.fg, Colour::direct(0xEEEEEE));
}

// Control sequences read whole from a long buffer (with the bytes after
// them to look ahead at) and byte by byte give the same items: numbers of
// every length up to past the largest, empty parameters, sequences around
// the 64-byte limit, and random mixes of the bytes a sequence may hold.
TEST(Parser, sequences_in_a_long_buffer_read_alike_whole_and_bytewise) {
    std::vector<std::string> bodies = {"",  ";",         ";;5",      "5;",       "0",        "1",
                                       "12;345;6789", "12345",    "123456",   "1234567",  "12345678",
                                       "123456789",   "99999999", "00000000", "65535;65536",
                                       "38;5;196;48;5;21", "38;2;255;128;0;48;2;1;22;255", "?25", "1:2;3"};
    for (std::size_t length : {62, 63, 64, 65, 66}) {
        std::string digits_and_separators;
        for (std::size_t i = 0; i < length; ++i) digits_and_separators += i % 3 == 2 ? ';' : static_cast<char>('0' + i % 10);
        bodies.push_back(digits_and_separators);
    }
    std::mt19937 rng(11);
    const std::string alphabet = "0123456789;;;;:? $\x1b\x80x";
    for (int round = 0; round < 3000; ++round) {
        std::string body;
        for (std::size_t n = rng() % 70; n > 0; --n) body += alphabet[rng() % alphabet.size()];
        bodies.push_back(body);
    }
    const std::string finals = "mHJ@~";
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        std::string s = "\x1b[" + bodies[i] + finals[i % finals.size()];
        for (int k = 0; k < 40; ++k) s += "4;";  // text that could be read as more of the sequence
        s += "\x1b[1m";
        ASSERT_EQ(parse_all(s), parse_bytewise(s)) << bodies[i];
    }
}

TEST(Parser, survives_random_bytes_and_resizes) {
    std::mt19937 rng(7);
    const std::string alphabet = "\x1b[]?;:0123456789mHJKrhlPX@LM\x07\x18\n\r\t\x08 abc\xe2\x82\xac\xcc\x81";
    Terminal t = new_terminal(20, 6);
    for (int round = 0; round < 200; ++round) {
        std::string chunk;
        for (int i = 0; i < 200; ++i) chunk += alphabet[rng() % alphabet.size()];
        vt_parse(t, chunk);
        if (round % 10 == 0) grid_resize(t, 1 + static_cast<int>(rng() % 30), 1 + static_cast<int>(rng() % 10));
        ASSERT_GE(t.x, 0);
        ASSERT_LT(t.x, t.cols);
        ASSERT_GE(t.y, 0);
        ASSERT_LT(t.y, t.rows);
        ASSERT_LE(t.top, t.bottom);
        ASSERT_LT(t.bottom, t.rows);
        ASSERT_LE(t.scrollback.size(), Terminal::max_scrollback);
    }
}

}  // namespace
}  // namespace term
