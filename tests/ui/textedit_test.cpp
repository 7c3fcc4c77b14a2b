// The text engine on plain values: word and character rules, insertion,
// undo grouping, rows, the keys and the pointer, with a fixed-pitch stand-in
// for the fonts; and one pass through a frame context with its real fonts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/quorl.h"
#include "ui/textedit.h"

namespace quorl {
namespace {

// 10 units per character; zero-width marks take none. Wraps greedily at
// the last space that fits, dropping that space, as the text layout does.
struct FixedPitch final : EditMetrics {
    static float char_advance(std::string_view s, std::size_t p) {
        unsigned char b = s[p];
        // U+0301 (CC 81) is the only mark the tests use.
        return b == 0xCC ? 0.0f : 10.0f;
    }
    float line_width(std::string_view line) override {
        float w = 0;
        for (std::size_t p = 0; p < line.size(); p = char_right(line, p)) w += char_advance(line, p);
        return w;
    }
    std::size_t offset_at(std::string_view line, float x) override {
        float pen = 0;
        for (std::size_t p = 0; p < line.size(); p = char_right(line, p)) {
            float a = char_advance(line, p);
            if (x < pen + a * 0.5f) return p;
            pen += a;
        }
        return line.size();
    }
    std::vector<EditRow> wrap_lines(std::string_view text, float width) override {
        std::vector<EditRow> rows;
        auto per_row = std::size_t(std::max(1.0f, width / 10));
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t nl = text.find('\n', start);
            std::size_t line_end = nl == std::string_view::npos ? text.size() : nl;
            std::size_t s = start;
            while (line_end - s > per_row) {
                std::size_t space = text.rfind(' ', s + per_row);
                if (space == std::string_view::npos || space < s) space = s + per_row;
                rows.push_back({std::int32_t(s), std::int32_t(space), 0});
                s = text[space] == ' ' ? space + 1 : space;
            }
            rows.push_back({std::int32_t(s), std::int32_t(line_end), 0});
            if (nl == std::string_view::npos) break;
            start = nl + 1;
            if (start == text.size()) break;
        }
        return rows;
    }
};

struct FakeClipboard final : ClipboardHook {
    std::optional<std::string> text;
    int sets = 0;
    void set_clipboard_text(const std::string& t) override {
        text = t;
        ++sets;
    }
    std::optional<std::string> get_clipboard_text() override { return text; }
    void set_cursor(std::uint8_t) override {}
    void set_text_caret(float, float, float, float) override {}
    void window_command(std::uint8_t) override {}
    bool is_maximized() override { return false; }
};

// A focused field driven frame by frame.
struct Field {
    std::string text;
    TextEditState state;
    EditOptions options;
    FixedPitch metrics;
    FakeClipboard clipboard;
    double now = 10;

    explicit Field(std::string t, bool multiline = false) : text(std::move(t)) {
        options.multiline = multiline;
        options.area = {0, 0, 200, 100};
        options.row_height = 20;
    }
    EditResult frame(EditInput in) {
        in.now = now;
        return edit_step(state, text, options, in, metrics, &clipboard);
    }
    EditResult key(Key k, std::uint32_t mods = 0, int count = 1) {
        EditInput in;
        in.key_presses[k] = std::uint8_t(count);
        in.modifiers = mods;
        return frame(in);
    }
    EditResult type(std::string_view t, std::uint32_t mods = 0) {
        EditInput in;
        in.typed = t;
        in.modifiers = mods;
        return frame(in);
    }
    EditResult click(float x, float y, int count, std::uint32_t mods = 0) {
        EditInput in;
        in.active = true;
        in.pointer_pressed = in.pointer_down = true;
        in.click_count = count;
        in.pointer_x = x;
        in.pointer_y = y;
        in.modifiers = mods;
        return frame(in);
    }
    void place(std::size_t cursor, std::size_t anchor) {
        state.cursor = cursor;
        state.anchor = anchor;
    }
    std::string selected() const {
        std::size_t a = std::min(state.cursor, state.anchor), b = std::max(state.cursor, state.anchor);
        return text.substr(a, b - a);
    }
};

TEST(TextEdit, word_moves_follow_word_bytes) {
    struct Case {
        std::string text;
        std::size_t from;
        std::size_t left, right;
    };
    const Case cases[] = {
        {"foo bar", 7, 4, 7}, {"foo bar", 4, 0, 7}, {"foo bar", 0, 0, 3}, {"foo bar", 3, 0, 7},
        {"a_b9\xC3\xA9 c", 6, 0, 8}, {"x, y", 4, 3, 4}, {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(word_left(c.text, c.from), c.left) << c.text << " @" << c.from;
        EXPECT_EQ(word_right(c.text, c.from), c.right) << c.text << " @" << c.from;
    }
    Field f("foo bar");
    f.place(7, 7);
    f.key(kKeyLeft, kCtrl);
    EXPECT_EQ(f.state.cursor, 4u);
    f.key(kKeyLeft, kCtrl);
    EXPECT_EQ(f.state.cursor, 0u);
    f.place(7, 7);
    EXPECT_TRUE(f.key(kKeyBackspace, kCtrl).changed);
    EXPECT_EQ(f.text, "foo ");
}

TEST(TextEdit, character_steps_keep_clusters_whole) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::size_t> stops; // every cursor stop from 0 to the end
    };
    const std::string e_acute = "e\xCC\x81";                       // e + combining acute
    const std::string flags = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA" // DE
                              "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"; // FR
    const std::string wave_tone = "\xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD";  // hand + skin tone
    const std::string couple = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA8"; // woman ZWJ man
    const Case cases[] = {
        {"ascii", "ab", {0, 1, 2}},
        {"two-byte", "\xC3\xA9x", {0, 2, 3}},
        {"combining mark", "a" + e_acute + "b", {0, 1, 4, 5}},
        {"flag pairs", flags, {0, 8, 16}},
        {"skin tone", wave_tone + "!", {0, 8, 9}},
        {"joined emoji", couple + "x", {0, 11, 12}},
        {"line feed stays apart", "a\n" + e_acute, {0, 1, 2, 5}},
        {"stray continuation byte", "a\xFF\x80" "b", {0, 1, 3, 4}},
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> right{0}, left{c.text.size()};
        for (std::size_t p = 0; p < c.text.size();) right.push_back(p = grapheme_right(c.text, p));
        for (std::size_t p = c.text.size(); p > 0;) left.insert(left.begin(), p = grapheme_left(c.text, p));
        EXPECT_EQ(right, c.stops) << c.name;
        EXPECT_EQ(left, c.stops) << c.name;
    }
    // Backspace and Delete take the whole cluster.
    Field f("a" + e_acute);
    f.place(4, 4);
    f.key(kKeyBackspace);
    EXPECT_EQ(f.text, "a");
    Field g(flags);
    g.key(kKeyDelete);
    EXPECT_EQ(g.text, flags.substr(8));
}

TEST(TextEdit, positions_are_repaired_onto_characters) {
    TextEditState s;
    s.cursor = 99;
    s.anchor = 2; // inside the second byte of "é"
    repair_state(s, "a\xC3\xA9" "b");
    EXPECT_EQ(s.cursor, 4u);
    EXPECT_EQ(s.anchor, 1u);
}

TEST(TextEdit, insertion_filters_and_respects_capacity) {
    struct Case {
        const char* name;
        std::string before;
        std::int64_t capacity;
        std::string bytes;
        bool multiline;
        std::string after;
        std::size_t inserted;
    };
    const Case cases[] = {
        {"single-line filter", "", kUnlimitedCapacity, "a\r\nb\tc", false, "a b c", 5},
        {"multi-line filter", "", kUnlimitedCapacity, "a\r\nb\tc", true, "a\nb\tc", 5},
        {"whole characters only", "ab", 4, "\xC3\xA9x", false, "ab\xC3\xA9", 2},
        {"no room for a character", "abc", 4, "\xC3\xA9", false, "abc", 0},
        {"full", "abcd", 4, "x", false, "abcd", 0},
        {"over capacity already", "abcde", 4, "x", false, "abcde", 0},
    };
    for (const Case& c : cases) {
        std::string buffer = c.before;
        EXPECT_EQ(insert_text(buffer, c.capacity, buffer.size(), c.bytes, c.multiline), c.inserted) << c.name;
        EXPECT_EQ(buffer, c.after) << c.name;
    }
}

TEST(TextEdit, typing_groups_into_undo_steps) {
    // Five characters less than a second apart make one step.
    Field f("");
    for (char c : std::string("hello")) {
        f.type(std::string(1, c));
        f.now += 0.5;
    }
    f.key(kKeyZ, kCtrl);
    EXPECT_EQ(f.text, "");
    f.key(kKeyY, kCtrl);
    EXPECT_EQ(f.text, "hello");

    // A pause of a second starts a new step; so does moving the cursor.
    Field g("");
    g.type("a");
    g.now += 1.0;
    g.type("b");
    g.now += 0.1;
    g.key(kKeyLeft);
    g.type("c");
    EXPECT_EQ(g.text, "acb");
    g.key(kKeyZ, kCtrl);
    EXPECT_EQ(g.text, "ab");
    g.key(kKeyZ, kCtrl);
    EXPECT_EQ(g.text, "a");
    g.key(kKeyZ, kCtrl);
    EXPECT_EQ(g.text, "");
    EXPECT_FALSE(g.key(kKeyZ, kCtrl).changed);
}

TEST(TextEdit, undo_redo_and_dropping_the_redo_branch) {
    Field f("");
    f.type("a");
    f.now += 0.2;
    f.type("b");
    f.key(kKeyZ, kCtrl);
    EXPECT_EQ(f.text, "");
    EXPECT_EQ(f.state.undo_position, 0u);
    EXPECT_EQ(f.state.undo.size(), 2u);
    f.key(kKeyZ, kCtrl | kShift);
    EXPECT_EQ(f.text, "ab");
    EXPECT_EQ(f.state.cursor, 2u);
    // Past the newest snapshot there is nothing to redo.
    EXPECT_FALSE(f.key(kKeyZ, kCtrl | kShift).changed);
    EXPECT_EQ(f.text, "ab");
    EXPECT_EQ(f.state.undo_position, 1u);
    f.type("c");
    EXPECT_EQ(f.state.undo.size(), 2u); // the redo entry gave way
    EXPECT_FALSE(f.key(kKeyY, kCtrl).changed);
    f.key(kKeyZ, kCtrl);
    EXPECT_EQ(f.text, "ab");
}

TEST(TextEdit, history_keeps_the_last_48_states) {
    Field f("");
    for (int i = 0; i < 60; ++i) {
        f.type(std::string(1, char('a' + i % 26)));
        f.now += 2;
    }
    std::string last;
    int undone = 0;
    while (f.key(kKeyZ, kCtrl).changed) ++undone;
    EXPECT_EQ(undone, 47); // the 48 snapshots hold the text after edit 13 onwards
    EXPECT_EQ(f.text.size(), 13u);
}

TEST(TextEdit, restored_text_is_cut_to_the_capacity) {
    Field f("abcdef");
    f.place(6, 6);
    f.key(kKeyBackspace);
    f.options.capacity = 3;
    f.key(kKeyZ, kCtrl);
    EXPECT_EQ(f.text, "abc");
    EXPECT_EQ(f.state.cursor, 3u);
}

TEST(TextEdit, deleting_at_the_ends_still_reports_a_change) {
    Field f("ab");
    EXPECT_TRUE(f.key(kKeyBackspace).changed);
    EXPECT_EQ(f.text, "ab");
    f.place(2, 2);
    EXPECT_TRUE(f.key(kKeyDelete).changed);
    EXPECT_EQ(f.text, "ab");
    // Repeated presses a moment apart share one step.
    f.key(kKeyBackspace, 0, 2);
    EXPECT_EQ(f.text, "");
    f.key(kKeyZ, kCtrl);
    EXPECT_EQ(f.text, "ab");
}

TEST(TextEdit, left_and_right_with_a_selection) {
    struct Case {
        Key key;
        std::uint32_t mods;
        int presses;
        std::size_t cursor, anchor;
    };
    // "abcdef" with anchor 1 and cursor 4.
    const Case cases[] = {
        {kKeyLeft, 0, 1, 1, 1},      {kKeyLeft, 0, 3, 1, 1},      {kKeyRight, 0, 2, 4, 4},
        {kKeyLeft, kShift, 1, 3, 1}, {kKeyRight, kShift, 2, 6, 1}, {kKeyLeft, kCtrl | kShift, 1, 0, 1},
        {kKeyHome, kShift, 1, 0, 1}, {kKeyEnd, 0, 1, 6, 6},
    };
    for (const Case& c : cases) {
        Field f("abcdef");
        f.place(4, 1);
        f.key(c.key, c.mods, c.presses);
        EXPECT_EQ(f.state.cursor, c.cursor) << int(c.key) << " x" << c.presses;
        EXPECT_EQ(f.state.anchor, c.anchor) << int(c.key) << " x" << c.presses;
    }
}

TEST(TextEdit, clicks_select_a_word_or_everything) {
    struct Case {
        std::string text;
        float x;
        int clicks;
        std::string selected;
    };
    const Case cases[] = {
        {"a_b9\xC3\xA9 c", 22, 2, "a_b9\xC3\xA9"}, // on the b
        {"foo bar", 30, 2, "foo bar"},            // exactly before the space
        {"foo bar", 51, 2, "bar"},
        {"foo bar", 12, 3, "foo bar"},
        {"foo bar", 12, 1, ""},
    };
    for (const Case& c : cases) {
        Field f(c.text);
        f.click(c.x, 5, c.clicks);
        EXPECT_EQ(f.selected(), c.selected) << c.text << " x=" << c.x << " clicks=" << c.clicks;
        EXPECT_TRUE(f.state.dragging);
    }
    Field m("one two\nthree", true);
    m.click(10, 25, 3);
    EXPECT_EQ(m.selected(), "one two\nthree");
}

TEST(TextEdit, click_drag_and_shift_click) {
    Field f("abcdef");
    f.click(14, 5, 1);
    EXPECT_EQ(f.state.cursor, 1u);
    EditInput drag;
    drag.active = drag.pointer_down = true;
    drag.click_count = 1;
    drag.pointer_x = 41;
    f.frame(drag);
    EXPECT_EQ(f.selected(), "bcd");
    f.frame(EditInput{}); // button up
    EXPECT_FALSE(f.state.dragging);
    f.click(58, 5, 1, kShift);
    EXPECT_EQ(f.selected(), "bcdef");

    // Before the text area has a width nothing is selected.
    Field g("abc");
    g.options.area.width = 0;
    g.click(25, 5, 1);
    EXPECT_EQ(g.state.cursor, 0u);
}

TEST(TextEdit, enter_submits_or_breaks_the_line) {
    Field single("ab");
    single.place(2, 2);
    EditResult r = single.key(kKeyEnter);
    EXPECT_TRUE(r.submitted);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(single.text, "ab");

    Field multi("ab", true);
    multi.place(1, 1);
    r = multi.key(kKeyEnter);
    EXPECT_FALSE(r.submitted);
    EXPECT_EQ(multi.text, "a\nb");
    EXPECT_EQ(multi.state.cursor, 2u);
    r = multi.key(kKeyEnter, kCtrl);
    EXPECT_TRUE(r.submitted);
    EXPECT_EQ(multi.text, "a\nb");
}

TEST(TextEdit, clipboard_copy_cut_paste) {
    Field f("hello world");
    f.place(5, 0);
    f.key(kKeyC, kCtrl);
    EXPECT_EQ(f.clipboard.text, "hello");
    EXPECT_EQ(f.text, "hello world");
    f.key(kKeyX, kCtrl);
    EXPECT_EQ(f.text, " world");
    f.clipboard.text = "a\r\nb\tc";
    f.place(6, 6);
    f.key(kKeyV, kCtrl);
    EXPECT_EQ(f.text, " worlda b c");
    EXPECT_EQ(f.state.cursor, 11u);
    f.key(kKeyZ, kCtrl);
    EXPECT_EQ(f.text, " world");

    // Broken bytes reach the clipboard as U+FFFD.
    Field b("a\xFF");
    b.place(2, 0);
    b.key(kKeyC, kAlt);
    EXPECT_EQ(b.clipboard.text, "a\xEF\xBF\xBD");

    // An empty clipboard pastes nothing and changes nothing.
    Field e("x");
    e.clipboard.text = "";
    EXPECT_FALSE(e.key(kKeyV, kCtrl).changed);

    // Without a hook, cut still deletes.
    std::string text = "abc";
    TextEditState s;
    s.anchor = 0;
    s.cursor = 2;
    FixedPitch metrics;
    EditInput in;
    in.key_presses[kKeyX] = 1;
    in.modifiers = kCtrl;
    EXPECT_TRUE(edit_step(s, text, EditOptions{}, in, metrics, nullptr).changed);
    EXPECT_EQ(text, "c");
}

TEST(TextEdit, a_hidden_password_gives_nothing_away) {
    Field f("secret");
    f.options.password = true;
    f.place(6, 0);
    EXPECT_FALSE(f.key(kKeyC, kCtrl).changed);
    EXPECT_FALSE(f.key(kKeyX, kCtrl).changed);
    EXPECT_EQ(f.clipboard.sets, 0);
    EXPECT_EQ(f.text, "secret");
    f.state.revealed = true;
    f.key(kKeyC, kCtrl);
    EXPECT_EQ(f.clipboard.text, "secret");

    // A masked field is measured as bullets: "é" is one bullet wide.
    FixedPitch m;
    EXPECT_EQ(measure_prefix(m, true, "\xC3\xA9\xC3\xA9x", 4), 20.0f);
    EXPECT_EQ(measure_prefix(m, true, std::string(500, 'x'), 500), float(kMaxMaskBullets) * 10);
}

TEST(TextEdit, typed_text_under_modifiers) {
    struct Case {
        std::uint32_t mods;
        bool types;
    };
    const Case cases[] = {{0, true}, {kShift, true}, {kCtrl, false}, {kCtrl | kAlt, true}, {kAlt, true}};
    for (const Case& c : cases) {
        Field f("");
        f.type("@", c.mods);
        EXPECT_EQ(f.text, c.types ? "@" : "") << c.mods;
    }
    Field readonly("x");
    readonly.options.editable = false;
    readonly.type("y");
    readonly.key(kKeyBackspace);
    EXPECT_EQ(readonly.text, "x");
}

TEST(TextEdit, escape_collapses_then_gives_up_focus) {
    Field f("abc");
    f.place(3, 0);
    EditResult r = f.key(kKeyEscape);
    EXPECT_FALSE(r.give_up_focus);
    EXPECT_EQ(f.state.anchor, 3u);
    EXPECT_TRUE(f.key(kKeyEscape).give_up_focus);
}

TEST(TextEdit, rows_of_a_multi_line_text) {
    FixedPitch m;
    struct Case {
        std::string text;
        float width;
        std::vector<EditRow> rows;
    };
    const Case cases[] = {
        {"", 100, {{0, 0, 0}}},
        {"ab\n", 100, {{0, 2, 0}, {3, 3, 0}}},
        {"ab\ncd", 100, {{0, 2, 0}, {3, 5, 0}}},
        // A soft wrap keeps its space on the first row.
        {"aaa bbb", 40, {{0, 4, 0}, {4, 7, 0}}},
        {"ab", 0, {{0, 1, 0}, {1, 2, 0}}}, // no width yet: as if 1 unit wide
    };
    for (const Case& c : cases) {
        std::vector<EditRow> rows = wrap_rows(m, c.text, c.width);
        ASSERT_EQ(rows.size(), c.rows.size()) << c.text;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].start, c.rows[i].start) << c.text << " row " << i;
            EXPECT_EQ(rows[i].end, c.rows[i].end) << c.text << " row " << i;
        }
    }
    // A stray continuation byte after a line feed does not start a row, so
    // Home on that line stays on a character.
    std::vector<EditRow> stray = wrap_rows(m, "a\n\xA9x", 100);
    ASSERT_EQ(stray.size(), 2u);
    EXPECT_EQ(stray[1].start, 3);
    Field f("a\n\xA9x", true);
    f.place(4, 4);
    f.key(kKeyHome);
    EXPECT_EQ(f.state.cursor, 3u);
    f.place(4, 4);
    f.key(kKeyLeft, kCtrl); // a word walk stops on the stray byte; it is repaired
    EXPECT_EQ(f.state.cursor, 1u);

    std::vector<EditRow> soft = {{0, 4, 0}, {4, 7, 0}};
    EXPECT_EQ(row_of(soft, 4), 1u); // a soft-wrap position belongs to the next row
    std::vector<EditRow> hard = {{0, 2, 0}, {3, 3, 0}};
    EXPECT_EQ(row_of(hard, 2), 0u); // before the line feed
    EXPECT_EQ(row_of(hard, 3), 1u);
    EXPECT_EQ(row_of(hard, 9), 1u);
}

TEST(TextEdit, home_end_up_down_in_a_multi_line_field) {
    Field f("ab\n", true);
    f.place(0, 0);
    f.key(kKeyEnd);
    EXPECT_EQ(f.state.cursor, 2u); // stops before the line feed
    f.key(kKeyDown);
    EXPECT_EQ(f.state.cursor, 3u);

    // A soft-wrapped row ends before the space the wrap took.
    Field w("aaa bbb", true);
    w.options.area.width = 40;
    w.key(kKeyEnd);
    EXPECT_EQ(w.state.cursor, 3u);
    w.key(kKeyEnd, kCtrl);
    EXPECT_EQ(w.state.cursor, 7u);
    w.key(kKeyHome);
    EXPECT_EQ(w.state.cursor, 4u);

    // Up and Down keep aiming at the column they started from.
    Field g("abcd\nx\nabcd", true);
    g.place(3, 3);
    g.key(kKeyDown);
    EXPECT_EQ(g.state.cursor, 6u); // end of "x"
    g.key(kKeyDown);
    EXPECT_EQ(g.state.cursor, 10u);
    g.key(kKeyDown);
    EXPECT_EQ(g.state.cursor, 11u); // past the last row: the end
    g.key(kKeyUp, kShift);
    EXPECT_EQ(g.state.anchor, 11u);
    g.place(1, 1);
    g.key(kKeyUp);
    EXPECT_EQ(g.state.cursor, 0u);

    // Up and Down do nothing in a single-line field.
    Field s("abc");
    s.place(1, 1);
    s.key(kKeyDown);
    EXPECT_EQ(s.state.cursor, 1u);
}

TEST(TextEdit, scrolling_follows_the_caret) {
    Field f(std::string(50, 'x')); // 500 units in a 200-unit area
    f.place(50, 50);
    f.key(kKeyEnd);
    EXPECT_FLOAT_EQ(f.state.scroll_x, 302);
    f.key(kKeyHome);
    EXPECT_FLOAT_EQ(f.state.scroll_x, 0);

    Field m("1\n2\n3\n4\n5\n6\n7\n8", true); // 8 rows of 20 in an area of 100
    m.key(kKeyEnd, kCtrl);
    EXPECT_FLOAT_EQ(m.state.scroll_y, 60);
    EXPECT_TRUE(wheel_scroll_rows(m.state, 8, 20, 100, 1));
    EXPECT_FLOAT_EQ(m.state.scroll_y, 20);
    wheel_scroll_rows(m.state, 8, 20, 100, -5);
    EXPECT_FLOAT_EQ(m.state.scroll_y, 60);
    EXPECT_FALSE(wheel_scroll_rows(m.state, 8, 20, 0, 1));
}

TEST(TextEdit, a_frame_context_drives_a_field) {
    Ctx ctx;
    auto hook = std::make_unique<FakeClipboard>();
    FakeClipboard* clipboard = hook.get();
    set_clipboard_hook(ctx, std::move(hook));
    const std::uint32_t id = 77;
    ctx.focused_id = id;
    std::string text = "ab";
    Response focused;
    focused.focused = true;

    begin_frame(ctx, 0.016f);
    ctx.text_input = "c";
    EditResult r = edit_focused_field(ctx, id, focused, text, {}, kFontRegular, 13);
    end_frame(ctx);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(text, "cab");

    begin_frame(ctx, 0.016f);
    ctx.key_presses[kKeyA] = 1;
    ctx.key_presses[kKeyC] = 1;
    ctx.modifiers = kCtrl;
    edit_focused_field(ctx, id, focused, text, {}, kFontRegular, 13);
    end_frame(ctx);
    EXPECT_EQ(clipboard->text, "cab");

    FontEditMetrics metrics(ctx, kFontRegular, 13);
    float w = metrics.line_width("cab");
    EXPECT_GT(w, 0);
    EXPECT_EQ(metrics.offset_at("cab", w + 1), 3u);
    EXPECT_EQ(metrics.offset_at("cab", 0.1f), 0u);

    begin_frame(ctx, 0.016f);
    ctx.key_presses[kKeyEscape] = 1;
    ctx.modifiers = 0;
    TextEditState& s = state<TextEditState>(ctx, id);
    s.anchor = s.cursor;
    edit_focused_field(ctx, id, focused, text, {}, kFontRegular, 13);
    end_frame(ctx);
    EXPECT_EQ(ctx.focused_id, 0u);
}

TEST(TextEdit, rows_with_the_real_fonts_cover_the_text) {
    Ctx ctx;
    const std::string text = "The quick brown fox jumps over the lazy dog\nand runs on\n";
    std::vector<EditRow> rows = wrap_rows(ctx, kFontRegular, 13, text, 80);
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows.front().start, 0);
    EXPECT_EQ(rows.back().start, std::int32_t(text.size())); // the empty last line
    EXPECT_EQ(rows.back().end, std::int32_t(text.size()));
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        EXPECT_LE(rows[i].start, rows[i].end);
        // Soft wraps meet the next row; hard ones stop at the line feed.
        if (rows[i].end != rows[i + 1].start) {
            EXPECT_EQ(text[std::size_t(rows[i].end)], '\n') << i;
        }
    }
    // Measuring a prefix agrees with hit-testing it.
    FontEditMetrics metrics(ctx, kFontRegular, 13);
    float w = measure_prefix(ctx, kFontRegular, 13, false, "quick", 3);
    EXPECT_EQ(metrics.offset_at("quick", w + 0.01f), 3u);
}

} // namespace
} // namespace quorl
