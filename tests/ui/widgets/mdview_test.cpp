// Markdown drawn into headless frames: line and word splitting, heading
// spacing, list markers, links, emphasis colours, tables and code blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ui/widgets/mdview.h"

namespace quorl {
namespace {

constexpr float kDt = 1.0f / 60;

struct Screen {
    Ctx ctx;
    std::vector<MarkdownBlock> blocks;
    std::optional<std::string> clicked;
    std::vector<std::string> clicks;

    explicit Screen(std::string_view source) : blocks(parse_markdown(source)) {
        ctx.window_width = 600;
        ctx.window_height = 800;
    }
    void frame() {
        begin_frame(ctx, kDt);
        Style page;
        page.padding = 10;
        page.width = fill();
        page.height = fill();
        column(ctx, page);
        clicked = markdown(ctx, "doc", blocks, 14);
        if (clicked) clicks.push_back(*clicked);
        end_container(ctx);
        end_frame(ctx);
    }
    void click(const Node& n) {
        auto x = std::int32_t(n.x + n.w / 2), y = std::int32_t(n.y + n.h / 2);
        mouse_move(ctx, x, y, 1);
        frame();
        mouse_button(ctx, 0, true, x, y, 1);
        frame();
        mouse_button(ctx, 0, false, x, y, 1);
        frame();
    }
    const Node* text_node(std::string_view t) const {
        for (const Node& n : ctx.nodes)
            if ((n.flags & kTextNode) && std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) == t)
                return &n;
        return nullptr;
    }
};

InlineSpan plain(std::string t) {
    InlineSpan s;
    s.text = std::move(t);
    return s;
}
InlineSpan bold(std::string t) {
    InlineSpan s = plain(std::move(t));
    s.bold = true;
    return s;
}
InlineSpan code(std::string t) {
    InlineSpan s = plain(std::move(t));
    s.code = true;
    return s;
}

std::vector<std::vector<std::string>> word_texts(const std::vector<std::vector<InlineSpan>>& words) {
    std::vector<std::vector<std::string>> out;
    for (const auto& w : words) {
        out.emplace_back();
        for (const InlineSpan& p : w) out.back().push_back(p.text);
    }
    return out;
}

TEST(MarkdownView, split_lines_keeps_empty_lines) {
    std::vector<InlineSpan> spans = {plain("a"), plain("\n"), plain("\n"), plain("b")};
    auto lines = split_lines(spans);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 1u);
    EXPECT_TRUE(lines[1].empty());
    EXPECT_EQ(lines[2][0].text, "b");
    EXPECT_EQ(split_lines({}).size(), 1u);
}

TEST(MarkdownView, split_words_joins_touching_spans_and_keeps_code_whole) {
    using Words = std::vector<std::vector<std::string>>;
    EXPECT_EQ(word_texts(split_words(std::vector{bold("bold"), plain(", then  more")})),
              (Words{{"bold", ","}, {"then"}, {"more"}}));
    EXPECT_EQ(word_texts(split_words(std::vector{plain("run "), code("git log -1"), plain(".")})),
              (Words{{"run"}, {"git log -1", "."}}));
    EXPECT_TRUE(split_words(std::vector{plain("   ")}).empty());
    auto words = split_words(std::vector{bold("a b")});
    ASSERT_EQ(words.size(), 2u);
    EXPECT_TRUE(words[1][0].bold);
}

TEST(MarkdownView, later_headings_get_extra_space) {
    Screen s("# First\n\ntext\n\n## Second\n");
    s.frame();
    const Node* first = s.text_node("First");
    const Node* para = s.text_node("text");
    const Node* second = s.text_node("Second");
    ASSERT_TRUE(first && para && second);
    EXPECT_FLOAT_EQ(first->y, 10); // no space above the first block
    EXPECT_FLOAT_EQ(first->font_size, 22);
    EXPECT_FLOAT_EQ(second->font_size, 18);
    float para_bottom = para->y + para->h;
    EXPECT_NEAR(second->y - para_bottom, 10 + 6, 0.01f);
}

TEST(MarkdownView, list_markers) {
    Screen s("3. three\n4. four\n\n- dot\n");
    s.frame();
    const Node* three = s.text_node("3.");
    const Node* four = s.text_node("4.");
    const Node* bullet = s.text_node("\xE2\x80\xA2");
    ASSERT_TRUE(three && four && bullet);
    const Node& box = s.ctx.nodes[std::size_t(three->parent)];
    EXPECT_FLOAT_EQ(box.w, 22);
    EXPECT_NEAR(three->x + three->w, box.x + 22 - 4, 0.01f); // right-aligned
    EXPECT_EQ(bullet->text_colour, s.ctx.theme.palette[kTextMuted]);
    EXPECT_EQ(three->text_colour, s.ctx.theme.palette[kText]);
}

TEST(MarkdownView, every_word_of_a_link_returns_its_target) {
    Screen s("see [the release notes](https://example.com/notes) now");
    s.frame();
    s.frame();
    int linked = 0;
    for (const Node& n : s.ctx.nodes) linked += (n.flags & kTextNode) && (n.flags & kClick) ? 1 : 0;
    EXPECT_EQ(linked, 3);
    const Node* notes = s.text_node("notes");
    ASSERT_NE(notes, nullptr);
    s.click(*notes);
    const Node* the = s.text_node("the");
    ASSERT_NE(the, nullptr);
    s.click(*the);
    EXPECT_EQ(s.clicks, (std::vector<std::string>{"https://example.com/notes", "https://example.com/notes"}));
    const Node* see = s.text_node("see");
    ASSERT_NE(see, nullptr);
    s.click(*see);
    EXPECT_EQ(s.clicks.size(), 2u);
}

TEST(MarkdownView, emphasis_leans_in_the_body_colour_and_bold_in_a_title_is_lighter) {
    Screen s("# A **strong** title\n\nan *aside*\n");
    s.frame();
    const Node* strong = s.text_node("strong");
    const Node* title = s.text_node("title");
    const Node* aside = s.text_node("aside");
    const Node* plain = s.text_node("an");
    ASSERT_TRUE(strong && title && aside && plain);
    EXPECT_EQ(strong->font, kFontMedium);
    EXPECT_EQ(title->font, kFontDisplay);
    // Italic is a slant of the body's face in the body's colour, not a dimmer upright text.
    EXPECT_EQ(aside->text_colour, plain->text_colour);
    EXPECT_TRUE(aside->flags & kSlanted);
    EXPECT_FALSE(plain->flags & kSlanted);
    EXPECT_EQ(aside->font, kFontRegular);
}

TEST(MarkdownView, whatever_a_pointer_can_press_tab_reaches) {
    Screen s("See [the notes](https://example.com).\n\n| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n");
    s.frame();
    s.frame();
    int pressable = 0;
    for (const HitRect& h : s.ctx.hits) {
        if (!(h.flags & kClick)) continue;
        ++pressable;
        EXPECT_NE(std::find(s.ctx.focusables.begin(), s.ctx.focusables.end(), h.id), s.ctx.focusables.end())
            << "pressable at " << h.x << "," << h.y << " " << h.width << "x" << h.height << " is not a Tab stop";
    }
    EXPECT_GE(pressable, 1); // the link
}

TEST(MarkdownView, table_rows_draw_no_more_cells_than_the_header) {
    Screen s("| a | b |\n|---|---|\n| 1 | 2 | 3 |\n");
    s.frame();
    EXPECT_NE(s.text_node("1"), nullptr);
    EXPECT_NE(s.text_node("2"), nullptr);
    EXPECT_EQ(s.text_node("3"), nullptr);
}

TEST(MarkdownView, code_block_without_language_has_no_header) {
    Screen bare("```\nx = 1\n```\n");
    bare.frame();
    Screen tagged("```py\nx = 1\n```\n");
    tagged.frame();
    auto headers = [](const Ctx& ctx) {
        int n = 0;
        for (const Node& node : ctx.nodes)
            n += node.height.kind == SizeKind::Fixed && node.height.value == 40 && node.direction == Direction::Row;
        return n;
    };
    EXPECT_EQ(headers(bare.ctx), 0);
    EXPECT_EQ(headers(tagged.ctx), 1);
}

TEST(MarkdownView, emphasis_at_the_default_size_draws_every_word) {
    Ctx ctx;
    ctx.window_width = 600;
    ctx.window_height = 400;
    const std::vector<MarkdownBlock> blocks = parse_markdown("plain and *slanted* words\n");
    for (int i = 0; i < 2; ++i) {
        begin_frame(ctx, kDt);
        markdown(ctx, "doc", blocks, 0); // 0: the body size
        end_frame(ctx);
    }
    for (std::string_view word : {"plain", "slanted", "words"}) {
        const Node* n = nullptr;
        for (const Node& node : ctx.nodes)
            if ((node.flags & kTextNode) && std::string_view(ctx.text_arena).substr(node.text_start, node.text_length) == word)
                n = &node;
        ASSERT_NE(n, nullptr) << word;
        EXPECT_FLOAT_EQ(n->font_size, ctx.theme.sizes[kTextMd] * ctx.theme.text_scale) << word;
        EXPECT_GT(n->w, 0) << word;
    }
}

} // namespace
} // namespace quorl
