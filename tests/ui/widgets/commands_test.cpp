// The command palette: the fuzzy score and ranking, and a headless palette
// opened, searched, navigated, chosen from and closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/widgets/commands.h"
#include "ui/widgets/field.h"

namespace quorl {
namespace {

constexpr float kDt = 1.0f / 60;

TEST(CommandScore, rewards_starts_word_starts_and_runs) {
    struct Case {
        std::string_view label, query;
        std::optional<int> score;
    };
    const Case cases[] = {
        {"Open project", "op", 8},
        {"Copy path", "op", 5},
        {"New project", "np", 10},
        {"New project", "NP", 10},
        {"New project", "   ", 0},
        {"New project", "", 1},
        {"Fizz", "zz", 5},
        {"Open project", "zz", std::nullopt},
        {"ab", "abc", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(command_score(c.label, c.query), c.score) << c.label << " / " << c.query;
}

TEST(CommandScore, ranking_is_stable_for_equal_scores) {
    const CommandItem items[] = {{"Copy path"}, {"Open project"}, {"Close"}, {"Zoom"}};
    EXPECT_EQ(rank_commands(items, "op"), (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(rank_commands(items, "  "), (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(rank_commands(items, ""), (std::vector<std::int32_t>{0, 1, 2, 3}));
}

struct Palette {
    Ctx ctx;
    bool open = false;
    std::int32_t chosen = -1;
    std::vector<CommandItem> items{
        {"Open project", std::nullopt, "Ctrl O", "Project"},
        {"Copy path", std::nullopt, std::nullopt, "Project"},
        {"New terminal", std::nullopt, std::nullopt, "Terminal"},
    };
    Palette() {
        ctx.window_width = 800;
        ctx.window_height = 600;
        ctx.theme.motion_scale = 0;
    }
    std::uint32_t id() const { return id_from_label(ctx, "#command-palette"); }
    PaletteState& st() { return state<PaletteState>(ctx, id()); }
    void frame() {
        begin_frame(ctx, kDt);
        chosen = command_palette(ctx, open, items);
        end_frame(ctx);
    }
    void press(Key k) {
        key_press(ctx, k, 0);
        frame();
    }
    void type(std::string_view s) {
        text_typed(ctx, s, 0);
        frame();
    }
    bool shown() const {
        for (const Node& n : ctx.nodes)
            if ((n.flags & kLayerRoot) && n.layer_id == (id() ^ kPaletteBackdropKey)) return true;
        return false;
    }
    // Labels of the rows in order, read from the frame's text nodes.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (const Node& n : ctx.nodes) {
            if (!(n.flags & kTextNode)) continue;
            std::string_view t = std::string_view(ctx.text_arena).substr(n.text_start, n.text_length);
            for (const CommandItem& item : items)
                if (item.label == t) out.emplace_back(t);
        }
        return out;
    }
};

TEST(CommandPalette, opens_at_once_filters_and_chooses_with_enter) {
    Palette p;
    p.frame();
    EXPECT_FALSE(p.shown());
    p.open = true;
    p.frame();
    EXPECT_TRUE(p.shown());
    EXPECT_EQ(p.rows(), (std::vector<std::string>{"Open project", "Copy path", "New terminal"}));

    p.type("op");
    p.frame();
    EXPECT_EQ(p.rows(), (std::vector<std::string>{"Open project", "Copy path"}));
    p.press(kKeyDown);
    EXPECT_EQ(p.st().selected, 1);
    p.press(kKeyDown);
    EXPECT_EQ(p.st().selected, 0) << "Down on the last row wraps";
    p.press(kKeyUp);
    EXPECT_EQ(p.st().selected, 1) << "Up on the first row wraps";
    p.type("e");
    EXPECT_EQ(p.st().selected, 0) << "typing resets the selection";
    p.press(kKeyUp);
    p.press(kKeyEnter);
    EXPECT_EQ(p.chosen, 0);
    EXPECT_FALSE(p.open);
    p.frame();
    EXPECT_FALSE(p.shown()) << "gone on the first closed frame without motion";
}

TEST(CommandPalette, escape_closes_and_reopening_starts_empty) {
    Palette p;
    p.open = true;
    p.frame();
    p.type("new");
    EXPECT_EQ(p.st().query, "new");
    p.press(kKeyEscape);
    EXPECT_FALSE(p.open);
    p.frame();
    EXPECT_FALSE(p.shown());
    p.open = true;
    p.frame();
    EXPECT_EQ(p.st().query, "");
    EXPECT_EQ(p.rows().size(), 3u);
}

TEST(CommandPalette, click_on_the_backdrop_closes_and_empty_lists_say_so) {
    Palette p;
    p.open = true;
    p.frame();
    p.frame();
    mouse_move(p.ctx, 20, 580, 1);
    mouse_button(p.ctx, 0, true, 20, 580, 1);
    p.frame();
    mouse_button(p.ctx, 0, false, 20, 580, 1);
    p.frame();
    EXPECT_FALSE(p.open);
    EXPECT_EQ(p.chosen, -1);

    Palette empty;
    empty.items.clear();
    empty.open = true;
    empty.frame();
    bool said = false;
    for (const Node& n : empty.ctx.nodes)
        said |= (n.flags & kTextNode) &&
                std::string_view(empty.ctx.text_arena).substr(n.text_start, n.text_length) == "No results found";
    EXPECT_TRUE(said);
}

TEST(CommandPalette, a_click_on_a_row_chooses_it) {
    Palette p;
    p.open = true;
    p.frame();
    p.frame();
    // The third row: find its node by its label and click its middle.
    const Node* target = nullptr;
    for (const Node& n : p.ctx.nodes)
        if ((n.flags & kTextNode) &&
            std::string_view(p.ctx.text_arena).substr(n.text_start, n.text_length) == "New terminal")
            target = &n;
    ASSERT_NE(target, nullptr);
    auto x = std::int32_t(target->x + 5), y = std::int32_t(target->y + target->h / 2);
    mouse_move(p.ctx, x, y, 1);
    mouse_button(p.ctx, 0, true, x, y, 1);
    p.frame();
    mouse_button(p.ctx, 0, false, x, y, 1);
    p.frame();
    EXPECT_EQ(p.chosen, 2);
    EXPECT_FALSE(p.open);
}

TEST(CommandPalette, labels_line_up_when_some_rows_have_icons) {
    Palette p;
    p.items[1].icon = "\xEE\x85\x91";
    p.open = true;
    p.frame();
    p.frame();
    std::vector<float> left;
    for (const Node& n : p.ctx.nodes) {
        if (!(n.flags & kTextNode)) continue;
        std::string_view t = std::string_view(p.ctx.text_arena).substr(n.text_start, n.text_length);
        for (const CommandItem& item : p.items)
            if (item.label == t) left.push_back(n.x);
    }
    ASSERT_EQ(left.size(), 3u);
    EXPECT_FLOAT_EQ(left[0], left[1]);
    EXPECT_FLOAT_EQ(left[2], left[1]);
}

} // namespace
} // namespace quorl
