#include "space/zen/floatpaint.h"

#include <gtest/gtest.h>

#include <vector>

namespace zen {
namespace {

struct Painted {
    std::vector<std::uint32_t> pixels;
    FloatLayout layout;
    std::int32_t width = 0;
    std::uint32_t at(std::int32_t x, std::int32_t y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x] & 0x00FFFFFFu;
    }
};

render::FontSet& fonts() {
    static render::FontSet set = render::load_font_set(render::load_mono_font(14), 1.0f);
    return set;
}

const FloatColours colours = float_colours(0x202020, 0xEEEEEE, 0x808080, 0x333333);

Painted paint(std::int32_t w, std::int32_t h, std::uint8_t hovered, bool with_terminal = true) {
    Painted p;
    p.width = w;
    p.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    FloatPicture picture;
    picture.title = "01";
    picture.label = "a-rather-long-folder-name";
    picture.focused = true;
    picture.hovered = hovered;
    if (with_terminal)
        picture.terminal = [](render::Canvas& canvas, const core::Rect&) {
            render::fill_rect(canvas, {0, 0, 10000, 10000}, 0x00FF00);  // the clip keeps it in the text area
        };
    p.layout = layout_float(w, h, 1.0f, measure_float(fonts(), picture.title, picture.label));
    render::Canvas canvas = render::canvas_over(p.pixels.data(), w, h);
    draw_float(canvas, p.layout, fonts(), colours, picture);
    return p;
}

TEST(FloatPaint, draws_the_header_the_black_panel_and_the_terminal_inside_its_text_area) {
    const Painted p = paint(400, 300, kNoFloatButton);
    EXPECT_EQ(p.at(1, 1), 0x202020u);                                   // header background
    const core::Rect& text = p.layout.text;
    EXPECT_EQ(p.at(text.x + 5, text.y + 5), 0x00FF00u);                 // the terminal
    EXPECT_EQ(p.at(text.x - 3, text.y + 20), 0x000000u);                // the panel around it
    EXPECT_EQ(p.at(text.x + 20, text.y + text.h + 3), 0x000000u);
    EXPECT_EQ(p.at(p.layout.kill.x + 2, p.layout.kill.y + 13), 0x202020u);  // a resting button has no fill
}

TEST(FloatPaint, a_hovered_button_is_highlighted) {
    const Painted kill = paint(400, 300, kKillButton);
    EXPECT_EQ(kill.at(kill.layout.kill.x + 3, kill.layout.kill.y + 13), colours.highlight);
    const Painted hide = paint(400, 300, kHideButton);
    EXPECT_EQ(hide.at(hide.layout.hide.x + 3, hide.layout.hide.y + 13), colours.highlight);
    EXPECT_EQ(hide.at(hide.layout.kill.x + 3, hide.layout.kill.y + 13), 0x202020u);
}

TEST(FloatPaint, a_window_narrower_than_its_buttons_still_paints) {
    const Painted p = paint(150, 120, kFolderChip, false);
    EXPECT_EQ(p.layout.label_room, 0);
    EXPECT_EQ(p.at(p.layout.chip.x + 3, p.layout.chip.y + 13), colours.highlight);
    EXPECT_EQ(p.at(p.layout.text.x + 5, p.layout.text.y + 5), 0x000000u);  // no terminal drawn: the bare panel
}

}  // namespace
}  // namespace zen
