// The log viewer over a LogBuffer in headless frames: filtering, follow,
// eviction, selection by keys, copying and the rows it builds.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ui/widgets/logview.h"

namespace quorl {
namespace {

constexpr float kDt = 1.0f / 60;

struct FakeClipboard : ClipboardHook {
    std::string* out;
    explicit FakeClipboard(std::string* o) : out(o) {}
    void set_clipboard_text(const std::string& text) override { *out = text; }
    std::optional<std::string> get_clipboard_text() override { return *out; }
    void set_cursor(std::uint8_t) override {}
    void set_text_caret(float, float, float, float) override {}
    void window_command(std::uint8_t) override {}
    bool is_maximized() override { return false; }
};

struct Screen {
    Ctx ctx;
    LogBuffer buffer{200, 1 << 16};
    LogBuffer* shown = &buffer;
    LogViewOptions options;
    std::string clipboard;

    Screen() {
        ctx.window_width = 700;
        ctx.window_height = 500;
        set_clipboard_hook(ctx, std::make_unique<FakeClipboard>(&clipboard));
    }
    void frame() {
        begin_frame(ctx, kDt);
        Style page;
        page.padding = 10;
        page.width = fill();
        page.height = fill();
        column(ctx, page);
        log_view(ctx, "log", shown, options);
        end_container(ctx);
        end_frame(ctx);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    std::uint32_t id() const { return id_from_label(ctx, "log"); }
    LogViewState& view() { return state<LogViewState>(ctx, id() ^ kLogStateKey); }
    ScrollState& scroll() { return state<ScrollState>(ctx, id() ^ kLogScrollKey); }
    bool shows(std::string_view t) const {
        for (const Node& n : ctx.nodes)
            if ((n.flags & kTextNode) && std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) == t)
                return true;
        return false;
    }
    void key(Key k, std::uint32_t mods = 0) {
        key_press(ctx, k, mods);
        ctx.modifiers = mods;
        frame();
        ctx.modifiers = 0;
    }
    void focus_list() {
        ctx.focused_id = id() ^ kLogBodyKey;
        ctx.focus_visible = true;
    }
};

TEST(LogView, time_text) {
    EXPECT_EQ(log_time_text(32703.25), "09:05:03.250");
    EXPECT_EQ(log_time_text(0), "00:00:00.000");
    EXPECT_EQ(log_time_text(86400 + 1.5), "00:00:01.500");
    EXPECT_EQ(log_time_text(-5), "00:00:00.000");
}

TEST(LogView, filter_folds_ascii_letters_only) {
    struct Case {
        std::string_view text, filter;
        bool match;
    };
    for (Case k : {Case{"an error here", "ERR", true}, Case{"Err: x", "err", true}, Case{"warning", "ERR", false},
                   Case{"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", false}, Case{"", "", true}, Case{"ab", "abc", false}})
        EXPECT_EQ(contains_folded(k.text, k.filter), k.match) << k.text << " / " << k.filter;
}

TEST(LogView, refresh_rebuilds_on_changes_and_drops_evicted_lines) {
    LogBuffer buffer(4, 4096);
    LogViewState st;
    st.level_on.fill(true);
    buffer.push(LogLevel::info, "one");
    buffer.push(LogLevel::warn, "two");
    EXPECT_EQ(refresh_filter(st, buffer, 1), 0u);
    EXPECT_EQ(st.filtered, (std::vector<std::uint64_t>{0, 1}));

    st.level_on[std::size_t(LogLevel::warn)] = false;
    refresh_filter(st, buffer, 1);
    EXPECT_EQ(st.filtered, (std::vector<std::uint64_t>{0}));
    st.level_on.fill(true);
    refresh_filter(st, buffer, 1);

    for (const char* t : {"three", "four", "five", "six"}) buffer.push(LogLevel::info, t);
    EXPECT_EQ(refresh_filter(st, buffer, 1), 2u); // lines 0 and 1 were evicted
    EXPECT_EQ(st.filtered, (std::vector<std::uint64_t>{2, 3, 4, 5}));

    st.filter = "F";
    refresh_filter(st, buffer, 1);
    EXPECT_EQ(st.filtered, (std::vector<std::uint64_t>{3, 4}));
}

TEST(LogView, copy_pads_the_level_and_writes_the_time) {
    LogBuffer buffer(8, 4096);
    buffer.push_at(LogLevel::info, 32703.25, "started");
    buffer.push_at(LogLevel::error, 32704, "failed");
    LogViewState st;
    st.level_on.fill(true);
    refresh_filter(st, buffer, 1);
    EXPECT_EQ(log_copy_text(st, buffer, true), "09:05:03.250 info  started\n09:05:04.000 error failed");
    st.selection_shown = true;
    st.anchor = st.caret = 1;
    EXPECT_EQ(log_copy_text(st, buffer, false), "error failed");
}

TEST(LogView, empty_messages) {
    Screen none;
    none.shown = nullptr;
    none.frame();
    EXPECT_TRUE(none.shows("No log lines yet"));

    Screen filtered;
    filtered.buffer.push(LogLevel::info, "hello");
    filtered.frame();
    filtered.view().filter = "zzz";
    filtered.frame();
    EXPECT_TRUE(filtered.shows("No lines match the filter"));
}

TEST(LogView, builds_rows_only_for_the_lines_in_view) {
    auto rows_for = [](int lines) {
        Screen s;
        s.buffer = LogBuffer(20000, 1 << 22);
        for (int i = 0; i < lines; ++i) s.buffer.push(LogLevel::info, "line " + std::to_string(i));
        s.frames(3);
        std::size_t rows = 0;
        for (const Node& n : s.ctx.nodes)
            if (n.paint_callback >= 0 && n.height.kind == SizeKind::Fixed && n.height.value == std::round(1.8f * 12))
                ++rows;
        return rows;
    };
    std::size_t few = rows_for(500), many = rows_for(15000);
    // A viewport's worth of rows plus the overscan, however long the log.
    for (std::size_t rows : {few, many}) {
        EXPECT_GT(rows, 5u);
        EXPECT_LT(rows, 40u);
    }
}

TEST(LogView, follow_keeps_the_end_and_a_wheel_up_stops_it) {
    Screen s;
    for (int i = 0; i < 60; ++i) s.buffer.push(LogLevel::info, "line " + std::to_string(i));
    s.frames(30);
    ScrollState& sc = s.scroll();
    float end = sc.content_height - sc.viewport_height;
    ASSERT_GT(end, 0);
    EXPECT_NEAR(sc.target_y, end, 0.5f);

    Rect area = rect_of(s.ctx, s.id() ^ kLogScrollKey);
    mouse_move(s.ctx, std::int32_t(area.x + 50), std::int32_t(area.y + 50), 1);
    s.frame();
    mouse_wheel(s.ctx, 0, 1);
    s.frames(240);  // the notch's fling has run out
    EXPECT_FALSE(s.view().follow);
    float held = s.scroll().target_y;
    for (int i = 0; i < 10; ++i) s.buffer.push(LogLevel::info, "more");
    s.frames(5);
    EXPECT_FLOAT_EQ(s.scroll().target_y, held);

    // Back to the bottom with the wheel turns it on again.
    for (int i = 0; i < 20; ++i) {
        mouse_wheel(s.ctx, 0, -3);
        s.frames(3);
    }
    EXPECT_TRUE(s.view().follow);
}

TEST(LogView, evictions_keep_the_same_lines_in_view_when_not_following) {
    Screen s;
    s.buffer = LogBuffer(100, 1 << 16);
    for (int i = 0; i < 100; ++i) s.buffer.push(LogLevel::info, "line " + std::to_string(i));
    s.frames(3);
    s.view().follow = false;
    s.scroll().target_y = s.scroll().offset_y = 600;
    s.frames(3);
    float before = s.scroll().offset_y;
    for (int i = 0; i < 10; ++i) s.buffer.push(LogLevel::info, "new");
    s.frame();
    EXPECT_NEAR(s.scroll().offset_y, before - 10 * std::round(1.8f * 12), 0.01f);
}

TEST(LogView, narrow_viewer_shows_letters_with_counts) {
    Screen s;
    s.ctx.window_width = 420;
    s.buffer.push(LogLevel::warn, "a");
    s.buffer.push(LogLevel::warn, "b");
    s.buffer.push(LogLevel::error, "c");
    s.frames(2);
    for (std::string_view t : {"T", "D", "I", "W 2", "E 1"}) EXPECT_TRUE(s.shows(t)) << t;
    s.ctx.window_width = 700;
    s.frames(2);
    EXPECT_TRUE(s.shows("Warn 2"));
}

TEST(LogView, shift_down_selects_the_old_caret_and_the_next_line) {
    Screen s;
    for (int i = 0; i < 5; ++i) s.buffer.push(LogLevel::info, "line " + std::to_string(i));
    s.frames(2);
    s.focus_list();
    s.key(kKeyHome);
    s.view().selection_shown = false;
    s.key(kKeyDown, kShift);
    EXPECT_TRUE(s.view().selection_shown);
    EXPECT_EQ(s.view().anchor, 0u);
    EXPECT_EQ(s.view().caret, 1u);
    s.key(kKeyC, kCtrl);
    EXPECT_EQ(s.clipboard, "info  line 0\ninfo  line 1");
}

TEST(LogView, escape_hides_the_selection_and_is_consumed) {
    Screen s;
    s.buffer.push(LogLevel::info, "x");
    s.frames(2);
    s.focus_list();
    s.key(kKeyEnd);
    ASSERT_TRUE(s.view().selection_shown);
    // The viewer runs inside the frame; what it leaves of Escape is what
    // outer handlers would see after it.
    key_press(s.ctx, kKeyEscape, 0);
    begin_frame(s.ctx, kDt);
    log_view(s.ctx, "log", s.shown, s.options);
    EXPECT_EQ(s.ctx.key_presses[kKeyEscape], 0);
    end_frame(s.ctx);
    EXPECT_FALSE(s.view().selection_shown);

    key_press(s.ctx, kKeyEscape, 0);
    begin_frame(s.ctx, kDt);
    log_view(s.ctx, "log", s.shown, s.options);
    EXPECT_NE(s.ctx.key_presses[kKeyEscape], 0);
    end_frame(s.ctx);
}

TEST(LogView, clear_empties_the_buffer) {
    Screen s;
    s.buffer.push(LogLevel::info, "x");
    s.frames(2);
    const HitRect* clear = nullptr;
    for (const HitRect& h : s.ctx.hits)
        if (h.width < 40 && h.height < 40) clear = &h; // the last small button
    ASSERT_NE(clear, nullptr);
    Rect r{clear->x, clear->y, clear->width, clear->height};
    auto x = std::int32_t(r.x + r.width / 2), y = std::int32_t(r.y + r.height / 2);
    mouse_move(s.ctx, x, y, 1);
    s.frame();
    mouse_button(s.ctx, 0, true, x, y, 1);
    s.frame();
    mouse_button(s.ctx, 0, false, x, y, 1);
    s.frame();
    EXPECT_EQ(s.buffer.count, 0);
    s.frame();
    EXPECT_TRUE(s.shows("No log lines yet"));
}

TEST(LogView, a_fixed_height_keeps_the_list_inside_its_box) {
    // A box where the wrapped toolbar and the list's usual minimum do not
    // both fit, one where they do, and one shorter than the toolbar alone.
    for (float height : {100.0f, 320.0f, 40.0f}) {
        Screen s;
        s.options.height = height;
        for (int i = 0; i < 40; ++i) s.buffer.push(LogLevel::info, "line " + std::to_string(i));
        s.frames(3);
        const Rect box = rect_of(s.ctx, s.id());
        EXPECT_FLOAT_EQ(box.height, height);
        const Node* outer = nullptr;
        for (const Node& n : s.ctx.nodes)
            if (n.id == s.id()) outer = &n;
        ASSERT_NE(outer, nullptr);
        EXPECT_TRUE(outer->flags & kClip) << "nothing is drawn below a box of " << height;
        if (height < 60) continue; // the toolbar alone fills it
        // The list's frame is the scroll area's parent.
        const std::uint32_t area = s.id() ^ kLogScrollKey;
        const Node* list = nullptr;
        for (const Node& n : s.ctx.nodes)
            if (n.id == area && n.parent >= 0) list = &s.ctx.nodes[std::size_t(n.parent)];
        ASSERT_NE(list, nullptr) << height;
        EXPECT_LE(list->y + list->h, box.y + box.height + 0.5f) << "the list ends inside a box of " << height;
        EXPECT_GT(list->h, 10.0f) << "the list keeps what the toolbar leaves of " << height;
    }
}

} // namespace
} // namespace quorl
