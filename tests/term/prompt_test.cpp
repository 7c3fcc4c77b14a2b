/*
 * Feeds operating system commands (ESC ], a number, arguments, then BEL or ESC \) to small
 * terminals and checks the state they leave: folder, bell, clipboard text, links and the prompt
 * mark. Bytes normally go through fed or vt_parse; two link tests also hand osc_dispatch the bare
 * command text. The later tests build on the mark, which line feeds, screen switches and clearing
 * move or drop, and which tells where the input line starts. Mark rows count from the top of the
 * scrollback, not of the screen.
 */
#include "term/prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers.h"
#include "term/selection.h"
#include "term/vt.h"

namespace term {
namespace {

using test::fed;
using test::screen_lines;

TEST(Prompt, folder_reports) {
    struct Case {
        std::string bytes;
        std::optional<std::string> folder;
    };
    const std::vector<Case> cases = {
        {"\x1b]7;file://host/C:/Users/me%20x\x07", "C:/Users/me x"},
        {"\x1b]7;file:///home/me\x07", "/home/me"},
        {"\x1b]7;file://host\x07", ""},
        {"\x1b]7;/home/me\x07", std::nullopt},
        {"\x1b]9;9;\"C:\\Users\\me\"\x1b\\", "C:\\Users\\me"},
        {"\x1b]9;9;/srv\x07", "/srv"},
    };
    for (const Case& c : cases) EXPECT_EQ(fed(10, 2, c.bytes).folder, c.folder) << c.bytes;
}

TEST(Prompt, file_url_paths_decode_percent_escapes) {
    EXPECT_EQ(file_url_path("h/a%2Fb%41"), "/a/bA");
    // An escape with bad digits or cut short stays as written.
    EXPECT_EQ(file_url_path("h/a%zz%4"), "/a%zz%4");
    // A sign and one digit also count as an escape: +9 gives byte 9, a tab.
    EXPECT_EQ(file_url_path("h/%+9x"), std::string("/\x09x"));
    // Byte 0xFF cannot occur in UTF-8, so U+FFFD takes its place.
    EXPECT_EQ(file_url_path("h/%ff"), "/\xef\xbf\xbd");
    EXPECT_EQ(file_url_path("h/D:"), "D:");
}

TEST(Prompt, notifications_ring_and_other_commands_change_nothing) {
    struct Case {
        std::string bytes;
        bool bell;
    };
    // Free text after 9; rings, even when empty, but the numbered forms 9;4 and 9;12 do not. The
    // BEL that ends a command is not itself a ring, or the false cases would fail.
    const std::vector<Case> cases = {
        {"\x1b]9;4;1;50\x07", false}, {"\x1b]9;12\x07", false},       {"\x1b]9;Build done\x07", true},
        {"\x1b]9;\x07", true},        {"\x1b]777;notify;T;B\x07", true}, {"\x1b]777;other\x07", false},
        {"\x1b]99;;Hello\x07", true}, {"\x1b]0;title\x07", false},    {"\x1b]1234;x\x07", false},
        {"\x1b]9\x07", false},
    };
    for (const Case& c : cases) {
        Terminal t = fed(10, 2, c.bytes);
        EXPECT_EQ(t.bell, c.bell) << c.bytes;
        EXPECT_FALSE(t.folder) << c.bytes;
        EXPECT_TRUE(t.reply.empty()) << c.bytes;
    }
}

TEST(Prompt, clipboard_takes_base64_utf8_text_only) {
    // The eight digits decode to 68 C3 A9 6C 6C 6F, so the two-byte é must come through whole.
    EXPECT_EQ(fed(10, 2, "\x1b]52;c;aMOpbGxv\x07").clipboard_text, "h\xc3\xa9llo");
    EXPECT_EQ(fed(10, 2, "\x1b]52;c;aGk=\x07").clipboard_text, "hi");
    // Line breaks inside the base64 are skipped, unlike the * below, which rejects the whole text.
    EXPECT_EQ(fed(10, 2, "\x1b]52;c;aG\r\nk=\x07").clipboard_text, "hi");
    EXPECT_FALSE(fed(10, 2, "\x1b]52;c;?\x07").clipboard_text);
    EXPECT_FALSE(fed(10, 2, "\x1b]52;c;aG*k\x07").clipboard_text);
    EXPECT_FALSE(fed(10, 2, "\x1b]52;c;/w==\x07").clipboard_text);  // the byte 0xFF
    // Without the field between 52 and the data there is nothing to set.
    EXPECT_FALSE(fed(10, 2, "\x1b]52;aGk=\x07").clipboard_text);
}

TEST(Prompt, hyperlinks_mark_cells_and_reuse_ids) {
    const std::string uri = "https://example.org/";  // 20 bytes
    // The literals are split after \x07 because a hex escape takes in all hex digits that follow,
    // and a, b, c, d, e and f are such digits.
    Terminal t = fed(20, 2, "\x1b]8;;" + uri + "\x07" "abcd\x1b]8;;\x07" "ef\x1b]8;id=1;" + uri + "\x1b\\g");
    for (int x = 0; x < 4; ++x) EXPECT_EQ(t.screen.at(0, x).link, 1) << x;
    EXPECT_EQ(t.screen.at(0, 4).link, 0);
    EXPECT_EQ(t.screen.at(0, 5).link, 0);
    // The same URI with an explicit id still gets entry 1. Link numbers start at 1, as 0 means no
    // link.
    EXPECT_EQ(t.screen.at(0, 6).link, 1);
    EXPECT_EQ(t.links.size(), 1u);
    // an over-long URI ends the link
    osc_dispatch(t, "8;;" + std::string(2049, 'u'));
    vt_parse(t, "h");
    // The link opened before "g" was still active, so "h" would carry 1 had the refused URI left
    // the pen alone.
    EXPECT_EQ(t.screen.at(0, 7).link, 0);
    EXPECT_EQ(t.links.size(), 1u);
}

TEST(Prompt, link_table_stays_bounded_and_old_links_keep_working) {
    Terminal t = fed(10, 2, "\x1b]8;;https://first\x07" "a");
    // Each URI is a little over 2000 bytes, so 5000 of them come to about 10 MB and pass the 8 MiB
    // bound before the loop ends.
    for (int i = 0; i < 5000; ++i) osc_dispatch(t, "8;;https://x/" + std::to_string(i) + std::string(2000, 'p'));
    EXPECT_LT(t.links.size(), 5000u);
    EXPECT_LE(t.link_bytes, std::size_t{8} << 20);
    EXPECT_EQ(t.pen.link, 0);  // refused once the table is full
    vt_parse(t, "\x1b]8;;https://first\x07" "b");
    // A full table refuses new URIs only; one it already holds is found again under its old
    // number.
    EXPECT_EQ(t.screen.at(0, 1).link, 1);
    EXPECT_EQ(link_at(t, 0, 1), "https://first");
}

TEST(Prompt, plain_mark_follows_line_feeds) {
    Terminal t = fed(10, 5, "\x1b]133;A\x07$ ");
    EXPECT_TRUE(t.mark.valid);
    EXPECT_EQ(t.mark.row, 0u);
    EXPECT_EQ(t.mark.col, 0);
    vt_parse(t, "ls\r\n");
    EXPECT_EQ(t.mark.row, 1u);
    EXPECT_EQ(t.mark.col, 0);
    // The cursor goes down here too, but only a line feed carries the mark along.
    vt_parse(t, "\x1b" "D");  // index does not move it
    EXPECT_EQ(t.mark.row, 1u);
}

TEST(Prompt, setting_a_mark_stops_mouse_and_focus_reports) {
    Terminal t = fed(10, 5, "\x1b[?1003h\x1b[?1004h\x1b]133;A\x07");
    // Modes switched on before the prompt do not outlast it.
    EXPECT_EQ(t.modes.mouse_tracking, mouse_tracking::off);
    EXPECT_FALSE(t.modes.focus_reports);
}

TEST(Prompt, own_shell_mark_follows_cursor_until_line_ends) {
    Terminal t = fed(10, 5, "\x1b]133;A;tessaloo\x07> echo\r\n\r\n");
    EXPECT_EQ(t.mark.kind, PromptMark::own_shell);
    EXPECT_TRUE(t.mark.valid);
    // Two line feeds take the cursor from row 0 to row 2, and the mark goes with it.
    EXPECT_EQ(t.mark.row, 2u);
    vt_parse(t, "\x1b]133;C;tessaloo\x07");
    EXPECT_FALSE(t.mark.valid);
    EXPECT_EQ(t.mark.kind, PromptMark::plain);
}

TEST(Prompt, alternate_screen_marks) {
    Terminal plain = fed(10, 5, "\x1b[?1049h\x1b]133;A\x07");
    // A plain mark is ignored on the alternate screen. The own shell's mark is remembered by its
    // kind, but becomes valid only on return to the main screen.
    EXPECT_FALSE(plain.mark.valid);
    Terminal own = fed(10, 5, "\x1b[?1049h\x1b]133;A;tessaloo\x07");
    EXPECT_EQ(own.mark.kind, PromptMark::own_shell);
    EXPECT_FALSE(own.mark.valid);
    vt_parse(own, "\x1b[?1049l");
    EXPECT_TRUE(own.mark.valid);
}

TEST(Prompt, clear_keep_prompt_keeps_prompt_and_wrapped_input) {
    Terminal t = new_terminal(10, 14);
    vt_parse(t, "old\r\n");
    // "old" and twenty lines leave the cursor on the 22nd row, so eight rows have scrolled off the
    // 14-row screen.
    for (int i = 0; i < 20; ++i) vt_parse(t, "line\r\n");
    vt_parse(t, "\x1b[11;1H\x1b[J\x1b]133;A\x07$ abcdefghijk");  // prompt on row 10, input wraps onto row 11
    ASSERT_EQ(t.y, 11);
    ASSERT_TRUE(at_prompt_line(t));
    clear_keep_prompt(t);
    EXPECT_TRUE(t.scrollback.empty());
    EXPECT_EQ(screen_lines(t), "||||||||||$ abcdefgh|ijk||");
    EXPECT_TRUE(t.mark.valid);
    EXPECT_EQ(t.mark.kind, PromptMark::pinned);
    // The prompt stays on screen row 10, but with the eight scrollback rows gone its mark must
    // drop from 18 to 10.
    EXPECT_EQ(t.mark.row, 10u);
    EXPECT_EQ(input_line_text(t), "$ abcdefghijk");
}

TEST(Prompt, clear_without_prompt_on_cursor_line_keeps_nothing) {
    // the cursor moved off the prompt's line without a line feed
    Terminal t = fed(10, 4, "\x1b]133;A\x07$ ls\x1b[3;1Hout");
    // The mark is on row 0 and the cursor on row 2, so there is no prompt line to keep and even
    // the cursor's own row is cleared.
    clear_keep_prompt(t);
    EXPECT_FALSE(t.mark.valid);
    EXPECT_EQ(screen_lines(t), "|||");
    EXPECT_FALSE(at_prompt_line(t));
}

TEST(Prompt, input_text_starts_after_the_prompt) {
    Terminal t = fed(20, 3, "\x1b]133;A\x07   cargo build");
    // Blanks after the mark are skipped, but a visible prompt such as "$ " would be part of the
    // text.
    EXPECT_EQ(input_line_text(t), "cargo build");
}

// The own shell's prompt, its typed line and the line's output, as a console
// that acts on escape sequences sends them on: the marks as the shell writes
// them (the prompt marks ended by BEL or by ESC \), or each after the empty
// title command that wine's console host puts before marks the shell hands
// it as its title. Cut at any byte, `echo hi` stays on its row, `hi` goes on
// the next, the folder is the shell's and the new prompt is marked.
TEST(Prompt, own_shell_command_and_output_rows_wherever_the_reads_end) {
    const auto session = [](std::string_view before_mark, std::string_view bel) {
        const std::string before(before_mark);
        const std::string prompt = before + "\x1b]9;9;\"C:\\Users\\me\\proj\"\x1b\\\x1b]133;A;tessaloo" +
                                   std::string(bel) + "\r\x1b[2K   \x1b[39m";
        // The line is drawn again after the C mark. It must land on the same row, so \r and the
        // erase have to work wherever the read was cut.
        return prompt + "\r\x1b[2K   \x1b[33mecho\x1b[39m hi\x1b[39m" + before + "\x1b]133;C;tessaloo" +
               std::string(bel) + "\r\x1b[2K   \x1b[33mecho\x1b[39m hi\x1b[39m\r\n" + "hi\r\n" + prompt;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"marks ended by BEL", session("", "\x07")},
        {"marks ended by ESC \\", session("", "\x1b\\")},
        {"marks after an empty title", session("\x1b]0;\x07", "\x07")},
    };
    for (const Case& c : cases) {
        // Both ends are included, so one of the two reads may be empty. Between them the parser
        // has to keep a half-read sequence or character.
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            SCOPED_TRACE(std::string(c.what) + ", read cut after byte " + std::to_string(cut));
            Terminal t = new_terminal(40, 4);
            vt_parse(t, std::string_view(c.bytes).substr(0, cut));
            vt_parse(t, std::string_view(c.bytes).substr(cut));
            EXPECT_EQ(screen_lines(t), "   echo hi|hi||");
            EXPECT_EQ(t.folder, "C:\\Users\\me\\proj");
            EXPECT_TRUE(t.mark.valid);
            EXPECT_EQ(t.mark.kind, PromptMark::own_shell);
            EXPECT_EQ(t.mark.row, 2u);
            // Neither the BEL that ends a mark or title nor the 9;9 folder report may ring.
            EXPECT_FALSE(t.bell);
            // EXPECT does not stop the loop, so this ends the test at the first bad cut instead of
            // repeating the failure for hundreds more.
            if (HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace term
