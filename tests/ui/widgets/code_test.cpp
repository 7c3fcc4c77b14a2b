// The code view's measured box, header, gutter and copy button, and the JSON
// view's verdict, fault positions and folding tree, in headless frames.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/widgets/code.h"
#include "ui/widgets/jsonview.h"
#include "tests/ui/page_screen.h"
#include "tests/ui/widget_screen.h"

namespace quorl {
namespace {

struct Screen : testing::PageScreen {
    Screen() : PageScreen(700, 900) {}
};
using testing::find_text;

std::string lines_of(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "x = " + std::to_string(i) + "\n";
    return s;
}

std::vector<std::string> texts(const Ctx& ctx) {
    std::vector<std::string> out;
    for (const Node& n : ctx.nodes)
        if (n.flags & kTextNode) out.emplace_back(std::string_view(ctx.text_arena).substr(n.text_start, n.text_length));
    return out;
}

// Each line is noted where it shows, and a line the view's width cuts (it
// scrolls sideways) is told as cut, with the width it needs.
TEST(CodeView, its_lines_are_noted_and_a_line_too_wide_is_told_as_cut) {
    const std::string wide = "DELETE FROM \"public\".\"order_line_items\" WHERE \"order_number\" = 'A-1001'";
    testing::WidgetScreen s([&](Ctx& ctx) {
        Style box;
        box.width = fixed(240);
        column(ctx, box);
        code_view(ctx, "sql", "short\n" + wide, {});
        end_container(ctx);
    });
    s.frames(2);
    const PaintedText* short_line = nullptr;
    const PaintedText* wide_line = nullptr;
    for (const PaintedText& p : s.ctx.painted_texts) {
        if (painted_text(s.ctx, p) == "short") short_line = &p;
        if (painted_text(s.ctx, p) == wide) wide_line = &p;
    }
    ASSERT_NE(short_line, nullptr);
    ASSERT_NE(wide_line, nullptr);
    EXPECT_EQ(short_line->cut_width, 0);
    EXPECT_GT(wide_line->cut_width, wide_line->width);
}

TEST(CodeView, line_count_ignores_a_final_line_feed) {
    struct Case {
        std::string_view text;
        std::int32_t lines;
    };
    for (Case k : {Case{"", 1}, Case{"a", 1}, Case{"a\n", 1}, Case{"a\nb", 2}, Case{"a\n\n", 2}, Case{"\n", 1}})
        EXPECT_EQ(code_line_count(k.text), k.lines) << k.text;
}

TEST(CodeView, body_height_follows_lines_up_to_the_maximum) {
    struct Case {
        int lines;
        float max_height;
        float height;
    };
    // 13-pixel text, 1.6 line height, padding 16 at normal density.
    for (Case k : {Case{0, 0, 32 + 20.8f}, Case{5, 200, 32 + 5 * 20.8f}, Case{30, 200, 200}}) {
        Screen s;
        std::string code = k.lines == 0 ? std::string() : lines_of(k.lines);
        CodeViewOptions o;
        o.max_height = k.max_height;
        std::uint32_t id = 0;
        s.build = [&](Ctx& c) { id = code_view(c, "snippet", code, o); };
        s.frame();
        EXPECT_NEAR(rect_of(s.ctx, id ^ kCodeScrollKey).height, k.height, 0.01f) << k.lines;
        EXPECT_EQ(s.ctx.last_interactive_id, id);
    }
}

TEST(CodeView, header_only_with_a_language_or_title) {
    Screen s;
    CodeViewOptions plain, titled;
    titled.language = "rust";
    titled.title = "main.rs";
    s.build = [&](Ctx& c) {
        code_view(c, "a", "fn main() {}", plain);
        code_view(c, "b", "fn main() {}", titled);
    };
    s.frame();
    int headers = 0;
    for (const Node& n : s.ctx.nodes)
        if (n.height.kind == SizeKind::Fixed && n.height.value == 40 && n.direction == Direction::Row) ++headers;
    EXPECT_EQ(headers, 1);
    EXPECT_NE(find_text(s.ctx, "main.rs"), nullptr);
    EXPECT_NE(find_text(s.ctx, "rust"), nullptr); // the language badge beside the title
}

TEST(CodeView, gutter_grows_a_digit_at_one_hundred_lines) {
    auto min_width = [](int lines) {
        Screen s;
        std::string code;
        for (int i = 0; i < lines; ++i) code += "x\n";
        CodeViewOptions o;
        o.line_numbers = true;
        std::uint32_t id = 0;
        s.build = [&](Ctx& c) { id = code_view(c, "n", code, o); };
        s.frame();
        for (const Node& n : s.ctx.nodes)
            if (n.paint_callback >= 0 && n.height.kind == SizeKind::Fixed && n.min_w > 0) return n.min_w;
        return 0.0f;
    };
    Ctx probe;
    float digit = text_width(probe, kFontMono, 13, "0", false);
    ASSERT_GT(digit, 0);
    EXPECT_NEAR(min_width(100) - min_width(99), digit, 0.01f);
}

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

TEST(CodeView, copy_button_copies_and_confirms_for_a_moment) {
    Screen s;
    std::string clipboard;
    set_clipboard_hook(s.ctx, std::make_unique<FakeClipboard>(&clipboard));
    CodeViewOptions o;
    o.language = "sh";
    s.build = [&](Ctx& c) { code_view(c, "cmd", "ls -la\n", o); };
    s.frames(2);
    const HitRect* copy = nullptr;
    for (const HitRect& h : s.ctx.hits)
        if (h.height < 40 && h.width < 60) copy = &h;
    ASSERT_NE(copy, nullptr);
    s.click({copy->x, copy->y, copy->width, copy->height});
    EXPECT_EQ(clipboard, "ls -la\n");
    s.frame();
    EXPECT_NE(find_text(s.ctx, "\xEE\x81\xAC"), nullptr); // the check glyph
    s.frames(100);
    EXPECT_EQ(find_text(s.ctx, "\xEE\x81\xAC"), nullptr);
}

// ---- JSON view ----

TEST(JsonView, faults_name_the_first_error_and_its_place) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"", "Invalid JSON: unexpected end (line 1, column 1)"},
        {"   ", "Invalid JSON: unexpected end (line 1, column 4)"},
        {"{\"a\":1,}", "Invalid JSON: expected a string (line 1, column 8)"},
        {"[1,]", "Invalid JSON: unexpected character (line 1, column 4)"},
        {"{\"a\" 1}", "Invalid JSON: expected ':' (line 1, column 6)"},
        {"[1 2]", "Invalid JSON: expected ',' or ']' (line 1, column 4)"},
        {"{\"a\":1 2}", "Invalid JSON: expected ',' or '}' (line 1, column 8)"},
        {"\"abc", "Invalid JSON: unterminated string (line 1, column 5)"},
        {"\"a\tb\"", "Invalid JSON: control character in string (line 1, column 3)"},
        {"tru", "Invalid JSON: unexpected character (line 1, column 1)"},
        {"true false", "Invalid JSON: unexpected text after the value (line 1, column 6)"},
        {"[\n  1,\n  x]", "Invalid JSON: unexpected character (line 3, column 3)"},
        // What a structure scan alone would let through.
        {"1-2", "Invalid JSON: invalid number (line 1, column 1)"},
        {"[01]", "Invalid JSON: invalid number (line 1, column 2)"},
        {"\"\\x\"", "Invalid JSON: invalid escape in string (line 1, column 2)"},
        {"\"\\u12G4\"", "Invalid JSON: invalid escape in string (line 1, column 2)"},
        {"\"\xFF\"", "Invalid JSON: not valid UTF-8 text (line 1, column 1)"},
    };
    for (const Case& k : cases) {
        JsonScanner s = check_json(k.text);
        ASSERT_TRUE(s.error.has_value()) << k.text;
        EXPECT_EQ(json_fault_text(s), k.message) << k.text;
    }
    for (std::string ok : {"1.50e+3", "-0.5", "\"\\u00e9\\n\"", "{\"a\":[true,false,null]}", " [ ] "})
        EXPECT_FALSE(check_json(ok).error.has_value()) << ok;
}

TEST(JsonView, depth_and_size_bounds) {
    EXPECT_FALSE(check_json(std::string(65, '[') + std::string(65, ']')).error);
    JsonScanner deep = check_json(std::string(66, '[') + std::string(66, ']'));
    ASSERT_TRUE(deep.error);
    EXPECT_EQ(deep.error->message, "nested too deeply");

    std::string big = "[";
    for (int i = 0; i < 5000; ++i) big += i ? ",1" : "1";
    big += "]";
    JsonScanner large = check_json(big);
    ASSERT_TRUE(large.error);
    EXPECT_EQ(large.error->message, "too large");
}

// The view is there for the whole value: in a view narrower than a long
// string, the string wraps (inside its one long word too) and neither it nor
// a short key is cut.
TEST(JsonView, a_long_value_wraps_whole_and_no_key_is_cut) {
    const std::string long_text(600, 'x');
    const std::string text = "{\"lo\": \"" + long_text + "\", \"n\": 12}";
    testing::WidgetScreen s([&](Ctx& ctx) { json_view(ctx, "whole", text); });
    s.frames(3);
    for (const CutText& cut : s.ctx.cut_texts) ADD_FAILURE() << "cut: " << quorl::cut_text_of(s.ctx, cut);
    const Node* key = s.text_node("\"lo\"");
    ASSERT_NE(key, nullptr);
    const Node* value = s.text_node("\"" + long_text + "\"");
    ASSERT_NE(value, nullptr);
    EXPECT_GT(value->lines_count, 1u) << "the long string wraps";
    EXPECT_LE(value->x + value->w, float(s.ctx.window_width)) << "it stays inside the view";
    EXPECT_GT(value->h, 40.0f) << "its row grows with its lines";
    const Node* after = s.text_node("\"n\"");
    ASSERT_NE(after, nullptr);
    EXPECT_GE(after->y, value->y + value->h) << "the next row starts below the wrapped value";
}

TEST(JsonView, invalid_text_shows_the_error_row) {
    Screen s;
    bool valid = true;
    s.build = [&](Ctx& c) { valid = json_view(c, "value", "[1 2]"); };
    s.frame();
    EXPECT_FALSE(valid);
    EXPECT_NE(find_text(s.ctx, "Invalid JSON: expected ',' or ']' (line 1, column 4)"), nullptr);
}

TEST(JsonView, nested_objects_fold_below_the_collapse_depth) {
    Screen s;
    std::string text = R"({"a":{"b":{"c":1},"one":[7],"three":[1.50e+3,"x",null]}})";
    bool valid = false;
    s.build = [&](Ctx& c) { valid = json_view(c, "tree", text); };
    s.frame();
    EXPECT_TRUE(valid);
    std::vector<std::string> shown = texts(s.ctx);
    auto has = [&](std::string_view t) { return std::find(shown.begin(), shown.end(), t) != shown.end(); };
    EXPECT_TRUE(has("\"a\""));
    EXPECT_TRUE(has("\"b\""));
    EXPECT_TRUE(has("{ 1 key }"));
    EXPECT_FALSE(has("\"c\""));
    EXPECT_TRUE(has("[ 1 item ]"));
    EXPECT_TRUE(has("[ 3 items ]"));

    // Clicking the row of "b" opens it.
    const Node* b = find_text(s.ctx, "\"b\"");
    ASSERT_NE(b, nullptr);
    const Node& row = s.ctx.nodes[std::size_t(b->parent)];
    s.click({row.x, row.y, row.w, row.h});
    shown = texts(s.ctx);
    EXPECT_TRUE(has("\"c\""));
    EXPECT_FALSE(has("{ 1 key }"));

    // Open "three": array elements show no keys, numbers keep their form.
    const Node* three = find_text(s.ctx, "\"three\"");
    ASSERT_NE(three, nullptr);
    const Node& three_row = s.ctx.nodes[std::size_t(three->parent)];
    s.click({three_row.x, three_row.y, three_row.w, three_row.h});
    shown = texts(s.ctx);
    EXPECT_TRUE(has("1.50e+3"));
    EXPECT_TRUE(has("\"x\""));
    EXPECT_EQ(std::count(shown.begin(), shown.end(), ": "), 5); // a, b, c, one, three
}

TEST(CodeView, line_numbers_are_readable_in_both_themes) {
    for (bool highlighted : {false, true})
    for (bool dark : {false, true}) {
        SCOPED_TRACE(highlighted ? "on highlighted lines" : "on plain lines");
        CodeViewOptions options;
        options.line_numbers = true;
        options.no_header = true;
        if (highlighted) {
            options.first_highlight = 1;
            options.last_highlight = 3;
        }
        testing::WidgetScreen s([&](Ctx& ctx) { code_view(ctx, "c", "a\nb\nc", options); }, CtxConfig{.dark = dark});
        s.frames(2);
        const auto& p = s.ctx.theme.palette;
        const Colour base = dark ? mix(p[kSurface], p[kBg], 0.4f) : p[kSunken];
        // A highlighted line lays the text colour at 12% (dark) or 8% (light) over the frame.
        const float tint = highlighted ? (dark ? 0.12f : 0.08f) : 0.0f;
        auto blend = [&](std::uint8_t fg, std::uint8_t bg) { return std::uint8_t(float(fg) * tint + float(bg) * (1 - tint) + 0.5f); };
        const Colour background = rgba(blend(red_of(p[kText]), red_of(base)), blend(green_of(p[kText]), green_of(base)),
                                       blend(blue_of(p[kText]), blue_of(base)), 255);
        // The gutter's digits are the leftmost glyphs.
        const DrawVertex* number = nullptr;
        for (const DrawVertex& v : s.ctx.draw.vertices)
            if (v.params[1] == float(DrawKind::Textured) && (!number || v.pos[0] < number->pos[0])) number = &v;
        ASSERT_NE(number, nullptr);
        const float a = float(alpha_of(number->colour)) / 255;
        auto over = [&](std::uint8_t fg, std::uint8_t bg) { return std::uint8_t(float(fg) * a + float(bg) * (1 - a) + 0.5f); };
        const Colour seen = rgba(over(red_of(number->colour), red_of(background)),
                                 over(green_of(number->colour), green_of(background)),
                                 over(blue_of(number->colour), blue_of(background)), 255);
        EXPECT_GE(contrast_ratio(seen, background), 4.5f) << (dark ? "dark" : "light");
    }
}

} // namespace
} // namespace quorl
