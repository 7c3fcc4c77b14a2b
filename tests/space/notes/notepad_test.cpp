/*
 * Drives the notepad with key presses and checks the text, selection, style runs and line index
 * that result. Pad holds the note, its layout and fixed font measures. Its press method hands each
 * key to notepad_key, keeps any copied text and then refreshes the layout, because the next key
 * may move by lines and needs those of the current text. Other tests call format_notepad,
 * step_note_size or line_bounds directly. The last two compare the kept index with a full layout.
 */
#include "space/notes/notepad.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/space/notes/notemetrics.h"

namespace notes {
namespace {

using plat::KeyCode;

struct Press {
    // Holds either a key code or typed text; a shortcut such as Ctrl+A arrives as the text "a"
    // with ctrl set.
    NoteKey key;
    term::KeyModifiers mods;
};
Press key(KeyCode code) { return {code, {}}; }
// The modifiers begin with shift, then ctrl.
Press shift(KeyCode code) { return {code, {true, false, false}}; }
Press ctrl(KeyCode code) { return {code, {false, true, false}}; }
Press ctrl(char c) { return {std::string(1, c), {false, true, false}}; }
Press text(const char* s) { return {std::string(s), {}}; }

// A notepad laid out 100 pixels wide at 10 pixels per line letter pair: 20
// letters a line, 13-pixel lines, a 26-pixel page.
struct Pad {
    NoteText note;
    NotepadLayout layout;
    FixedMetrics metrics;
    std::string clipboard = "pasted";
    std::vector<std::string> copied;

    explicit Pad(std::string_view text = "", std::uint8_t size = 10) {
        // The caret starts at the end of the text, which the cases below count on: the first
        // Shift+Left on "abc" selects "c".
        note = note_from_saved(text, {}, size, 0);
        layout.page = 26;
        refresh_notepad_layout(note, layout, metrics, 100);
    }
    void press(const std::vector<Press>& keys) {
        for (const Press& p : keys) {
            // The clipboard is handed over as a function that returns the member's current value,
            // so a test could change it between presses.
            NotepadKeyResult result =
                notepad_key(note, layout, metrics, p.key, p.mods, [this] { return std::optional(clipboard); });
            if (result.copy) copied.push_back(*result.copy);
            refresh_notepad_layout(note, layout, metrics, 100);
        }
    }
};

core::Style bold() {
    core::Style s;
    s.bold = true;
    return s;
}

TEST(Notepad, keys_edit_move_and_select) {
    struct Case {
        const char* name;
        const char* start;
        std::vector<Press> keys;
        const char* text;
        std::uint64_t anchor, caret;
    };
    // Positions follow from 5-pixel letters and 13-pixel lines. Up from the end of "ef" keeps x at
    // 10 and lands after "ab", at 2. A 26-pixel page is two lines, so Page Up from the fourth line
    // ends on the second, at 3. Up on the first line goes to the start of the text and Down on the
    // last line to its end.
    const Case cases[] = {
        {"typing", "", {text("a"), text("b"), key(KeyCode::Enter), text("c")}, "ab\nc", 4, 4},
        {"tab and space", "", {key(KeyCode::Tab), key(KeyCode::Space)}, "   ", 3, 3},
        {"backspace word", "one two", {ctrl(KeyCode::Backspace)}, "one ", 4, 4},
        {"delete word", "one two", {ctrl(KeyCode::Home), ctrl(KeyCode::Delete)}, "two", 0, 0},
        {"left collapses", "abc", {shift(KeyCode::Left), shift(KeyCode::Left), key(KeyCode::Left)}, "abc", 1, 1},
        {"select all and type", "abc", {ctrl('a'), text("x")}, "x", 1, 1},
        {"cut", "abc", {shift(KeyCode::Left), ctrl('x')}, "ab", 2, 2},
        {"paste over selection", "abc", {ctrl('a'), ctrl('v')}, "pasted", 6, 6},
        {"home and end of a line", "ab\ncd", {key(KeyCode::Home), shift(KeyCode::End)}, "ab\ncd", 3, 5},
        {"up to the line above", "abcd\nef", {key(KeyCode::Up)}, "abcd\nef", 2, 2},
        {"up on the first line", "abcd", {key(KeyCode::Left), key(KeyCode::Up)}, "abcd", 0, 0},
        {"down on the last line", "abcd\nef", {ctrl(KeyCode::Home), key(KeyCode::Down), key(KeyCode::Down)},
         "abcd\nef", 7, 7},
        {"page up from the third line", "a\nb\nc\nd", {key(KeyCode::PageUp)}, "a\nb\nc\nd", 3, 3},
        {"undo and redo", "", {text("ab"), ctrl('z'), ctrl('y'), ctrl('z')}, "", 0, 0},
        {"insert does nothing", "a", {key(KeyCode::Insert)}, "a", 1, 1},
    };
    for (const Case& c : cases) {
        Pad pad(c.start);
        pad.press(c.keys);
        EXPECT_EQ(pad.note.text, c.text) << c.name;
        EXPECT_EQ(pad.note.anchor, c.anchor) << c.name;
        EXPECT_EQ(pad.note.caret, c.caret) << c.name;
    }
}

TEST(Notepad, copy_gives_the_selection_and_escape_leaves) {
    Pad pad("hello");
    pad.press({shift(KeyCode::Left), shift(KeyCode::Left), ctrl('c')});
    EXPECT_EQ(pad.copied, std::vector<std::string>{"lo"});
    // Neither this key nor the save below pastes, so no clipboard function is given.
    NotepadKeyResult out = notepad_key(pad.note, pad.layout, pad.metrics, KeyCode::Escape, {}, {});
    EXPECT_TRUE(out.leave);
    NotepadKeyResult save = notepad_key(pad.note, pad.layout, pad.metrics, std::string("S"), {true, true, false}, {});
    EXPECT_TRUE(save.save);
}

TEST(Notepad, a_partial_bold_becomes_all_bold_then_plain) {
    Pad pad("abcdef");
    pad.note.anchor = 0;
    pad.note.caret = 2;
    // A selection that is not bold throughout becomes bold throughout; one that already is loses
    // it. So 0 to 2 turns bold, then 0 to 4 where half was bold, and the third press clears it.
    pad.press({ctrl('b')});
    EXPECT_EQ(pad.note.runs, (core::SpanList{{0, 2, bold()}}));
    pad.note.caret = 4;
    pad.press({ctrl('b')});
    EXPECT_EQ(pad.note.runs, (core::SpanList{{0, 4, bold()}}));
    pad.press({ctrl('b')});
    EXPECT_TRUE(pad.note.runs.empty());
    // With no runs left the note matches what it started from, so it isn't dirty although steps
    // were taken.
    EXPECT_FALSE(pad.note.dirty);
    // Each format is one undo step, and undo gives the selection back.
    pad.press({ctrl('z')});
    EXPECT_EQ(pad.note.runs, (core::SpanList{{0, 4, bold()}}));
    pad.press({ctrl('z')});
    EXPECT_EQ(pad.note.runs, (core::SpanList{{0, 2, bold()}}));
    EXPECT_EQ(pad.note.anchor, 0u);
    // The selection is the one from just before the undone step, when the caret had already been
    // moved to 4.
    EXPECT_EQ(pad.note.caret, 4u);
}

TEST(Notepad, bold_with_no_selection_applies_to_what_is_typed_next) {
    Pad pad("ab");
    // With nothing selected there is no text to restyle, so the toggle waits for the next
    // insertion. It stays on for both "c" and "d" until the second Ctrl+B turns it off for "e".
    pad.press({ctrl('b'), text("c"), text("d"), ctrl('b'), text("e")});
    EXPECT_EQ(pad.note.text, "abcde");
    EXPECT_EQ(pad.note.runs, (core::SpanList{{2, 4, bold()}}));
    EXPECT_EQ(pad.note.history.size(), 2u);  // "cd" and "e": formatting ends a typing step
}

TEST(Notepad, size_steps) {
    // Sizes climb a fixed series. A size between two entries goes to the next one in the direction
    // asked (9 to 10, 13 to 12), one above the series comes down to 32, and the ends, 10 and 32,
    // stay put.
    const std::pair<std::uint8_t, std::uint8_t> larger[] = {{32, 32}, {28, 32}, {9, 10}, {14, 16}};
    for (auto [from, to] : larger) EXPECT_EQ(step_note_size(from, true), to) << int(from);
    const std::pair<std::uint8_t, std::uint8_t> smaller[] = {{10, 10}, {40, 32}, {13, 12}};
    for (auto [from, to] : smaller) EXPECT_EQ(step_note_size(from, false), to) << int(from);

    // A step landing on the base size is stored as no size.
    Pad pad("abc", 14);
    pad.press({ctrl('a'), ctrl('=')});
    ASSERT_EQ(pad.note.runs.size(), 1u);
    EXPECT_EQ(pad.note.runs[0].style.size, 16);
    pad.press({ctrl('-')});
    // Once the size is back at the base of 14 the run holds no style at all, so it is dropped.
    EXPECT_TRUE(pad.note.runs.empty());
}

TEST(Notepad, size_with_no_selection_steps_the_caret_line) {
    Pad pad("ab\ncd\n", 14);
    pad.note.anchor = pad.note.caret = 4;
    pad.press({ctrl('+')});
    core::Style sixteen;
    sixteen.size = 16;
    // The run goes to 6, not 5: it takes in the line feed, which is what the empty line after it
    // continues from.
    EXPECT_EQ(pad.note.runs, (core::SpanList{{3, 6, sixteen}}));
    // On the empty last line, which continues the 16 of the line feed
    // before it, the next typed text takes the new size.
    pad.note.anchor = pad.note.caret = 6;
    pad.press({ctrl('+'), ctrl('+'), text("x")});
    ASSERT_EQ(pad.note.runs.size(), 2u);
    // Two steps lead from 16 to 20, and the earlier run keeps its own size.
    EXPECT_EQ(pad.note.runs[1], (core::Span{6, 7, {false, false, false, 0, 20}}));
}

TEST(Notepad, line_spacing_cycles_and_a_colour_paints_the_selection) {
    Pad pad("abc");
    for (std::uint8_t want : {1, 2, 0}) {
        format_notepad(pad.note, pad.layout, NoteFormat::spacing, 0);
        EXPECT_EQ(pad.note.spacing, want);
        // Spacing counts as a change to the note; back at 0, the value it was loaded with, the
        // note isn't dirty any more.
        EXPECT_EQ(pad.note.dirty, want != 0);
    }
    pad.note.anchor = 1;
    format_notepad(pad.note, pad.layout, NoteFormat::colour, 3);
    ASSERT_EQ(pad.note.runs.size(), 1u);
    EXPECT_EQ(pad.note.runs[0], (core::Span{1, 3, {false, false, false, 3, 0}}));
}

TEST(Notepad, end_on_a_soft_wrapped_line_stays_before_the_wrap) {
    Pad pad("aaaaaaaaaa bbbbbbbbbbbbbbb cc");  // 100 pixels: 20 letters a line
    ASSERT_FALSE(pad.layout.index.lines[0].hard);
    // The ten a's and the space fit, but the next word would pass 20 letters, so the line ends at
    // 11.
    const std::uint64_t wrap = pad.layout.index.lines[0].end;
    pad.press({ctrl(KeyCode::Home), key(KeyCode::End)});
    // Offset 11 is also the start of the second line; a caret there would show on that line, so
    // End stops at 10, before the space.
    EXPECT_EQ(pad.note.caret, wrap - 1);
    pad.press({ctrl(KeyCode::End), key(KeyCode::Home)});
    EXPECT_EQ(pad.note.caret, pad.layout.index.lines.back().start);
    NotepadLayout none;  // no layout: the text line's ends
    pad.note.caret = 3;
    EXPECT_EQ(line_bounds(pad.note, none, true), pad.note.text.size());
    EXPECT_EQ(line_bounds(pad.note, none, false), 0u);
}

TEST(Notepad, typing_keeps_the_index_equal_to_a_full_layout) {
    Pad pad("first paragraph of some words\nsecond one\nthird");
    pad.note.anchor = pad.note.caret = 12;
    pad.press({text("x"), key(KeyCode::Enter), text("y"), key(KeyCode::Backspace), ctrl('z'), ctrl('y')});
    NoteLineIndex full;
    // The width and scale must be the ones Pad uses, or the two layouts would differ for reasons
    // other than the edits.
    layout_note_index(full, notepad_context(pad.note, pad.metrics, 1), pad.note.text, 100);
    EXPECT_TRUE(pad.layout.usable());
    EXPECT_EQ(pad.layout.index.lines, full.lines);
    EXPECT_EQ(pad.layout.index.tops, full.tops);
}

// The note's text can change beside the notepad (a pane's note written from
// its shell): lines that stop short of the text are laid out again even when
// nothing marked them stale.
TEST(Notepad, a_layout_short_of_the_text_is_laid_out_again) {
    Pad pad("short");
    ASSERT_TRUE(pad.layout.usable());
    // The return value tells whether the lines were laid out again.
    EXPECT_FALSE(refresh_notepad_layout(pad.note, pad.layout, pad.metrics, 100)) << "nothing changed";
    pad.note = note_from_saved("a much longer note than the one laid out before", {}, 10, 0);
    EXPECT_TRUE(refresh_notepad_layout(pad.note, pad.layout, pad.metrics, 100));
    NoteLineIndex full;
    layout_note_index(full, notepad_context(pad.note, pad.metrics, 1), pad.note.text, 100);
    EXPECT_EQ(pad.layout.index.lines, full.lines);
}

}  // namespace
}  // namespace notes
