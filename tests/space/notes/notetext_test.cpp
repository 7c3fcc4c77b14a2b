#include "space/notes/notetext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace notes {
namespace {

// A key sequence in a small language: letters are typed one by one, '<' is
// Backspace, '>' Delete, '|' Enter, '[text]' a paste, 'U' undo, 'R' redo,
// 'L' and 'F' move the caret left and right.
void press(NoteText& note, std::string_view keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        char k = keys[i];
        const std::uint64_t at = note.caret;
        if (k == '<') {
            if (at > 0) edit_note(note, prev_char(note.text, at), at - prev_char(note.text, at), "", edit_backspace, {});
        } else if (k == '>') {
            if (at < note.text.size()) edit_note(note, at, next_char(note.text, at) - at, "", edit_delete, {});
        } else if (k == '|') {
            edit_note(note, at, 0, "\n", edit_typing, typing_style(note));
        } else if (k == '[') {
            std::size_t close = keys.find(']', i);
            edit_note(note, at, 0, clean_note_text(keys.substr(i + 1, close - i - 1)), edit_replace, typing_style(note));
            i = close;
        } else if (k == 'U') {
            undo_note(note);
        } else if (k == 'R') {
            redo_note(note);
        } else if (k == 'L') {
            note.anchor = note.caret = prev_char(note.text, at);
            note.joinable = false;
        } else if (k == 'F') {
            note.anchor = note.caret = next_char(note.text, at);
            note.joinable = false;
        } else {
            edit_note(note, at, 0, std::string(1, k), edit_typing, typing_style(note));
        }
    }
}

struct KeyCase {
    const char* keys;
    const char* text;
    std::size_t records;
    std::uint64_t caret;
};

TEST(NoteText, key_sequences_give_text_records_and_caret) {
    const KeyCase cases[] = {
        {"hello<<", "hel", 2, 3},          // typing joins, the Backspaces join apart
        {"hello<<U", "hello", 1, 5},       // undoing the deletion gives all five letters back
        {"a|b", "a\nb", 2, 3},             // Enter starts a record the next letter joins
        {"a|b|c", "a\nb\nc", 3, 5},
        {"ab[xy]c", "abxyc", 3, 5},        // a paste joins nothing, nor is joined
        {"abcLL>>", "a", 2, 1},            // Deletes join
        {"abcLL>>U", "abc", 1, 1},         // ... and undo puts the caret where it stood
        {"abcL<", "ac", 2, 1},
        {"abcLd", "abdc", 2, 3},           // typing after a jump starts a new record
        {"abcUR", "abc", 1, 3},
        {"abc<UU", "", 0, 0},
        {"UR", "", 0, 0},                  // nothing to undo or redo changes nothing
        {"ab[1\r\n2\t3\a\x1b]", "ab1\n2  3", 2, 8},
    };
    for (const KeyCase& c : cases) {
        NoteText note;
        press(note, c.keys);
        EXPECT_EQ(note.text, c.text) << c.keys;
        EXPECT_EQ(note.history.size(), c.records) << c.keys;
        EXPECT_EQ(note.caret, c.caret) << c.keys;
        EXPECT_EQ(note.anchor, note.caret) << c.keys;
    }
}

TEST(NoteText, undo_and_redo_restore_text_styles_and_caret_exactly) {
    NoteText note;
    core::Style bold;
    bold.bold = true;
    press(note, "one ");
    note.pending = bold;
    press(note, "two");
    press(note, "[ three]");
    note.anchor = 0;
    note.caret = 3;
    core::SpanList italic_one = note.runs;
    core::replace_range(italic_one, 0, 3, 3, {{0, 3, {false, true, false, 0, 0}}});
    restyle_note(note, italic_one);
    edit_note(note, 8, 2, "", edit_delete, {});

    struct State {
        std::string text;
        core::SpanList runs;
        std::uint64_t anchor, caret;
    };
    std::vector<State> states;
    for (;;) {
        states.push_back({note.text, note.runs, note.anchor, note.caret});
        if (!undo_note(note)) break;
    }
    EXPECT_EQ(note.text, "");
    EXPECT_TRUE(note.runs.empty());
    // Forwards again through every state, then back once more.
    for (std::size_t i = states.size() - 1; i-- > 0;) {
        ASSERT_TRUE(redo_note(note));
        EXPECT_EQ(note.text, states[i].text) << i;
        EXPECT_EQ(note.runs, states[i].runs) << i;
    }
    EXPECT_EQ(note.caret, states[0].caret);
    EXPECT_FALSE(redo_note(note));
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(undo_note(note));
        EXPECT_EQ(note.text, states[i].text) << i;
        EXPECT_EQ(note.runs, states[i].runs) << i;
        EXPECT_EQ(note.anchor, states[i].anchor) << i;
        EXPECT_EQ(note.caret, states[i].caret) << i;
    }
}

TEST(NoteText, typed_text_takes_the_pending_style_then_the_style_before_the_caret) {
    NoteText note;
    core::Style bold;
    bold.bold = true;
    press(note, "a");
    note.pending = bold;
    press(note, "bc");
    press(note, "LLd");
    EXPECT_EQ(note.text, "adbc");
    EXPECT_EQ(note.runs, (core::SpanList{{2, 4, bold}}));
    press(note, "F");
    press(note, "e");  // continues the bold run before the caret
    EXPECT_EQ(note.runs, (core::SpanList{{2, 5, bold}}));
}

TEST(NoteText, the_dirty_flag_clears_when_the_note_equals_its_saved_copy) {
    NoteText note = note_from_saved("abc", {}, 0, 0);
    EXPECT_FALSE(note.dirty);
    press(note, "d");
    EXPECT_TRUE(note.dirty);
    press(note, "<");
    EXPECT_FALSE(note.dirty);
    note.spacing = 1;
    update_note_dirty(note);
    EXPECT_TRUE(note.dirty);
    note.spacing = 0;
    restyle_note(note, {{0, 1, {true, false, false, 0, 0}}});
    EXPECT_TRUE(note.dirty);
    undo_note(note);
    EXPECT_FALSE(note.dirty);
}

TEST(NoteText, the_history_cap_drops_old_steps_but_never_the_newest) {
    NoteText note;
    press(note, "abc|def[gh]");
    ASSERT_EQ(note.history.size(), 3u);
    const std::string huge(note_history_cap + 10, 'x');
    edit_note(note, note.caret, 0, huge, edit_replace, {});
    EXPECT_EQ(note.history.size(), 1u);
    EXPECT_EQ(note.history_size, sizeof(NoteUndo) + huge.size());
    ASSERT_TRUE(undo_note(note));
    EXPECT_EQ(note.text, "abc\ndefgh");
    EXPECT_FALSE(undo_note(note));
    EXPECT_EQ(note.history_size, 0u);

    // Many one-letter steps count their records too: the history stays
    // within the cap however small each step is.
    NoteText small;
    const std::uint64_t steps = note_history_cap / sizeof(NoteUndo) + 100;
    for (std::uint64_t i = 0; i < steps; ++i) {
        edit_note(small, small.caret, 0, "a", edit_replace, {});
        edit_note(small, small.caret - 1, 1, "", edit_replace, {});
    }
    EXPECT_LE(small.history_size, note_history_cap);
    EXPECT_LT(small.history.size(), 2 * steps);
}

TEST(NoteText, saved_runs_past_the_text_are_clipped) {
    core::Style bold;
    bold.bold = true;
    NoteText note = note_from_saved("ab\r\nc", {{1, 40, bold}, {60, 70, bold}}, 0, 9);
    EXPECT_EQ(note.text, "ab\nc");
    EXPECT_EQ(note.runs, (core::SpanList{{1, 4, bold}}));
    EXPECT_EQ(note.size, default_note_size);
    EXPECT_EQ(note.spacing, 0);
    EXPECT_FALSE(note.dirty);
}

TEST(NoteText, clean_note_text_keeps_text_and_line_feeds_only) {
    const std::pair<const char*, const char*> cases[] = {
        {"a\r\nb\rc\td", "a\nb\nc  d"},
        {"x\a\x1b[0my", "x[0my"},
        {"\r\r\n", "\n\n"},
        {"caf\xc3\xa9 \xc2\x85!", "caf\xc3\xa9 !"},  // U+0085 is a control character
        {"bad\xff", "bad\xef\xbf\xbd"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(clean_note_text(in), out) << in;
}

TEST(NoteText, word_at_selects_one_character_class) {
    struct Case {
        const char* text;
        std::uint64_t offset;
        std::uint64_t start, end;
    };
    const Case cases[] = {
        {"foo_bar(x)", 4, 0, 7},  // at the b
        {"foo_bar(x)", 7, 7, 8},  // the parenthesis alone
        {"a\n\n\nb", 2, 1, 4},    // a run of line feeds
        {"one two", 7, 4, 7},     // at the end of the text
        {"one  two", 4, 3, 5},
        {"", 0, 0, 0},
        {"\xc3\xa9t\xc3\xa9!", 1 + 1, 0, 5},
    };
    for (const Case& c : cases) {
        auto [start, end] = word_at(c.text, c.offset);
        EXPECT_EQ(start, c.start) << c.text << " at " << c.offset;
        EXPECT_EQ(end, c.end) << c.text << " at " << c.offset;
    }
}

TEST(NoteText, word_and_character_steps) {
    EXPECT_EQ(word_step("one two  ", 9, false), 4u);
    EXPECT_EQ(word_step("one two", 0, true), 4u);
    EXPECT_EQ(word_step("one  two", 3, true), 5u);
    EXPECT_EQ(word_step("a.b", 1, true), 2u);
    EXPECT_EQ(word_step("ab(cd", 5, false), 3u);
    EXPECT_EQ(word_step("", 0, false), 0u);
    EXPECT_EQ(next_char("\xc3\xa9x", 0), 2u);
    EXPECT_EQ(prev_char("\xc3\xa9x", 2), 0u);
    EXPECT_EQ(prev_char("ab", 0), 0u);
    EXPECT_EQ(next_char("ab", 2), 2u);
}

TEST(NoteText, style_at_caret_on_an_empty_line_takes_the_line_feeds_run) {
    core::Style big;
    big.size = 24;
    core::Style bold;
    bold.bold = true;
    NoteText note = note_from_saved("ab\n\ncd", {{0, 2, bold}, {3, 4, big}}, 0, 0);
    EXPECT_EQ(style_at_caret(note, 3), big);   // the empty line
    EXPECT_EQ(style_at_caret(note, 2), bold);  // after the bold letters
    EXPECT_EQ(style_at_caret(note, 0), bold);  // the first character at the start
    EXPECT_EQ(style_at_caret(note, 6), core::Style{});
}

TEST(NoteTextDeathTest, an_offset_inside_a_character_stops_the_program) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    NoteText note = note_from_saved("\xc3\xa9", {}, 0, 0);
    EXPECT_DEATH(edit_note(note, 1, 0, "x", edit_typing, {}), "character boundary");
}

// 10,000 seeded edits of every kind, with undo and redo between them, against
// a plain string that is edited the same way and a stack of its earlier
// values: the note's text always equals the model, its caret sits after the
// inserted text, and its style runs stay ordered and inside the text.
TEST(NoteText, ten_thousand_random_edits_match_a_plain_string_model) {
    static const char* const pieces[] = {"a", "bc", " ", "word ", "\n", "x y z", "\n\n", "\xC3\xA9", "\xE2\x82\xAC"};
    std::mt19937 random(4401);
    auto pick = [&](std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n)(random); };
    NoteText note;
    std::string model;
    std::vector<std::string> undone_models, done_models;  // what undo and redo bring back
    auto boundary = [&](std::uint64_t at) {
        while (at > 0 && at < model.size() && (static_cast<unsigned char>(model[at]) & 0xC0) == 0x80) --at;
        return at;
    };
    for (int step = 0; step < 10000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const std::uint64_t choice = pick(9);
        if (choice == 0 && !done_models.empty()) {
            // Undo: the text before the newest step comes back. A step joined
            // to the one before it undoes both: the model keeps the older text.
            ASSERT_TRUE(undo_note(note));
            undone_models.push_back(model);
            model = note.text;
            const auto earlier = std::find(done_models.rbegin(), done_models.rend(), model);
            ASSERT_NE(earlier, done_models.rend()) << "undo gave a text that never was";
            done_models.erase(std::prev(earlier.base()), done_models.end());
            continue;
        }
        if (choice == 1 && !undone_models.empty()) {
            // Redo: the text the newest undo took away comes back.
            ASSERT_TRUE(redo_note(note));
            ASSERT_EQ(note.text, undone_models.back());
            done_models.push_back(model);
            model = note.text;
            undone_models.pop_back();
            continue;
        }
        const std::uint64_t size = model.size();
        std::uint64_t position = boundary(pick(size));
        std::uint64_t removed = 0;
        std::string inserted;
        std::uint8_t kind = edit_replace;
        switch (pick(size > 3000 ? 2 : 4)) {
            case 0:  // Backspace: the character before the position
                if (position > 0) {
                    const std::uint64_t start = prev_char(model, position);
                    removed = position - start;
                    position = start;
                }
                kind = edit_backspace;
                break;
            case 1:  // Delete: the character after it
                if (position < size) removed = next_char(model, position) - position;
                kind = edit_delete;
                break;
            case 2:  // a replaced selection
                removed = boundary(std::min(size, position + pick(16))) - position;
                inserted = pieces[pick(std::size(pieces) - 1)];
                break;
            default:  // typing
                inserted = pieces[pick(std::size(pieces) - 1)];
                kind = edit_typing;
                break;
        }
        if (removed == 0 && inserted.empty()) continue;
        core::Style style;
        style.bold = pick(3) == 0;
        style.size = static_cast<std::uint8_t>(pick(4) == 0 ? 24 : 0);
        done_models.push_back(model);
        undone_models.clear();
        edit_note(note, position, removed, inserted, kind, style);
        model.replace(position, removed, inserted);
        ASSERT_EQ(note.text, model);
        ASSERT_EQ(note.caret, position + inserted.size());
        std::uint64_t end = 0;
        for (const core::Span& span : note.runs) {
            ASSERT_LT(span.start, span.end);
            ASSERT_GE(span.start, end);
            end = span.end;
        }
        ASSERT_LE(end, note.text.size());
    }
    // Undoing everything gives the empty note back.
    while (undo_note(note)) {
    }
    EXPECT_EQ(note.text, "");
}

}  // namespace
}  // namespace notes
