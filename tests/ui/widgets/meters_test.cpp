// Sparklines and the copy button: sparkline points and the copy confirmation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/meters.h"

namespace quorl {
namespace {

using testing::WidgetScreen;

std::size_t vertices_in(const Ctx& ctx, Colour c) {
    std::size_t n = 0;
    for (const DrawVertex& v : ctx.draw.vertices) n += v.colour == c;
    return n;
}

TEST(Sparkline, needs_two_values_and_flattens_a_constant_series) {
    struct Case {
        std::vector<float> values;
        bool drawn;
    } cases[] = {{{}, false}, {{5}, false}, {{1, 2, 3}, true}, {{4, 4, 4}, true}};
    for (const Case& c : cases) {
        std::int32_t node = -1;
        WidgetScreen s([&](Ctx& ctx) {
            sparkline(ctx, c.values, 0, 0, 0, hex(0x3366ff));
            node = ctx.last_node;
        });
        s.frame();
        EXPECT_FLOAT_EQ(s.ctx.nodes[node].w, 120);
        EXPECT_FLOAT_EQ(s.ctx.nodes[node].h, 32);
        EXPECT_EQ(vertices_in(s.ctx, hex(0x3366ff)) > 0, c.drawn) << c.values.size();
        if (c.values.size() == 3 && c.values[0] == 4) {
            // The end dot of a flat series sits on the bottom inset.
            const Node& n = s.ctx.nodes[node];
            bool dot_found = false;
            const auto& v = s.ctx.draw.vertices;
            for (std::size_t i = 0; i + 3 < v.size(); i += 4)
                if (v[i].colour == hex(0x3366ff) && v[i].params[1] == float(DrawKind::RoundedBox)) {
                    dot_found = true;
                    EXPECT_NEAR((v[i].pos[1] + v[i + 2].pos[1]) / 2, n.y + n.h - 3, 0.01f);
                }
            EXPECT_TRUE(dot_found);
        }
    }
}

struct FakeClipboard : ClipboardHook {
    std::vector<std::string>* copies;
    explicit FakeClipboard(std::vector<std::string>* c) : copies(c) {}
    void set_clipboard_text(const std::string& text) override { copies->push_back(text); }
    std::optional<std::string> get_clipboard_text() override { return std::nullopt; }
    void set_cursor(std::uint8_t) override {}
    void set_text_caret(float, float, float, float) override {}
    void window_command(std::uint8_t) override {}
    bool is_maximized() override { return false; }
};

TEST(CopyButton, copies_confirms_and_returns_after_the_deadline) {
    std::vector<std::string> copies;
    int clicks = 0;
    WidgetScreen s([&](Ctx& ctx) {
        if (copy_button(ctx, "copy path", "/tmp/x")) ++clicks;
    });
    s.ctx.theme.motion_scale = 0;
    set_clipboard_hook(s.ctx, std::make_unique<FakeClipboard>(&copies));
    s.frame();
    ASSERT_NE(s.text_node("\xEE\x82\x9E"), nullptr);
    Rect r = testing::rect(s.ctx.nodes[s.text_node("\xEE\x82\x9E")->parent]);
    s.click_centre(r);
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0], "/tmp/x");
    s.frame();
    const Node* check = s.text_node("\xEE\x81\xAC");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text_colour, s.ctx.theme.palette[kSuccess]);
    EXPECT_GT(s.ctx.repaint_delay, 1.4f); // a frame is due when the confirmation ends
    EXPECT_LT(s.ctx.repaint_delay, 1.62f);
    double due = s.ctx.time + s.ctx.repaint_delay;
    while (s.ctx.time < due) s.frame(0.25f); // frames as the window would run them
    EXPECT_NE(s.text_node("\xEE\x82\x9E"), nullptr);
    EXPECT_EQ(s.text_node("\xEE\x81\xAC"), nullptr);
}

TEST(CopyButton, without_a_clipboard_still_confirms) {
    int clicks = 0;
    WidgetScreen s([&](Ctx& ctx) {
        if (copy_button(ctx, "copy", "text")) ++clicks;
    });
    s.frame();
    Rect r = testing::rect(s.ctx.nodes[s.text_node("\xEE\x82\x9E")->parent]);
    s.click_centre(r);
    EXPECT_EQ(clicks, 1);
    s.frame();
    EXPECT_NE(s.text_node("\xEE\x81\xAC"), nullptr);
}

} // namespace
} // namespace quorl
