#include "space/views/overlay.h"

#include <gtest/gtest.h>

#include "render/software.h"
#include "screen.h"

namespace views {
namespace {

using test::Screen;

bool inside(const core::Rect& inner, const core::Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

TEST(OverlayFrame, first_frame_damages_its_whole_content_then_rest_builds_nothing) {
    Screen s;
    const std::optional<core::Rect> first = s.frame();
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(s.overlay.content_box.has_value());
    EXPECT_EQ(*first, *s.overlay.content_box);
    EXPECT_TRUE(inside(core::Rect{0, 0, 1280, 40}, *first));
    s.settle();
    const std::uint64_t built = s.overlay.frames_built;
    const auto last_at = s.overlay.last_frame_at;
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(s.frame().has_value());
    EXPECT_EQ(s.overlay.frames_built, built);
    EXPECT_EQ(s.overlay.last_frame_at, last_at);
    // A changed input builds again, with a capped step.
    s.input.flags.zoom_percent = 110;
    s.frame();
    EXPECT_EQ(s.overlay.frames_built, built + 1);
    EXPECT_LE(s.ctx.dt, 0.25f);
}

TEST(OverlayFrame, a_hover_damages_only_the_hovered_button) {
    Screen s;
    s.settle();
    const std::uint32_t close = quorl::id_from_label(s.ctx, "win-close");
    const quorl::Rect r = quorl::rect_of(s.ctx, close);
    ASSERT_GT(r.width, 0);
    const core::Rect button{static_cast<std::int32_t>(r.x) - 2, static_cast<std::int32_t>(r.y) - 2,
                           static_cast<std::int32_t>(r.width) + 4, static_cast<std::int32_t>(r.height) + 4};
    s.move(r.x + r.width / 2, r.y + r.height / 2);
    std::optional<core::Rect> hovered;
    for (int i = 0; i < 5; ++i)
        if (auto d = s.frame()) join_into(hovered, *d);
    ASSERT_TRUE(hovered.has_value());
    EXPECT_TRUE(inside(*hovered, button)) << hovered->x << "," << hovered->y << " " << hovered->w << "x" << hovered->h;
}

TEST(OverlayFrame, a_resize_damages_both_content_boxes) {
    Screen s;
    s.settle();
    const core::Rect before = *s.overlay.content_box;
    s.input.client_width = 900;
    const std::optional<core::Rect> d = s.frame();
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(*d, join(before, *s.overlay.content_box));
}

TEST(OverlayFrame, removed_and_added_triangles_damage_their_places) {
    Overlay o;
    quorl::DrawLists lists;
    auto quad = [&](float x, float y) {
        const auto base = static_cast<std::uint32_t>(lists.vertices.size());
        for (auto [vx, vy] : {std::pair{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}}) {
            quorl::DrawVertex v{};
            v.pos[0] = vx;
            v.pos[1] = vy;
            lists.vertices.push_back(v);
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) lists.indices.push_back(base + i);
    };
    quad(10, 10);
    lists.batches.push_back({{0, 0, 0, 0}, 0, 0, 6, {0, 0}});
    frame_damage(o, lists, false);  // the first: everything
    EXPECT_FALSE(frame_damage(o, lists, false).has_value());
    lists.vertices.clear();
    lists.indices.clear();
    quad(100, 10);
    const std::optional<core::Rect> moved = frame_damage(o, lists, false);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(*moved, (core::Rect{9, 9, 102, 12}));  // old and new place, each grown by a pixel
    // A blur batch under the damage is repainted whole.
    lists.batches.push_back({{0, 0, 400, 300}, 0, 6, 0, {8, 4}});
    lists.vertices.clear();
    lists.indices.clear();
    quad(50, 50);
    const std::optional<core::Rect> blurred = frame_damage(o, lists, false);
    ASSERT_TRUE(blurred.has_value());
    EXPECT_TRUE(inside(core::Rect{0, 0, 401, 301}, *blurred));
}

TEST(OverlayFrame, the_theme_look_turns_dark_just_below_half_luminance) {
    for (auto [background, dark] : {std::pair{0x7f7f7fu, true}, {0x808080u, false}}) {
        quorl::Ctx ctx;
        UiColours c;
        c.ui_background = background;
        c.accent = 0x112233;
        c.green = 0x00ff00;
        c.on_accent = 0x121212;
        apply_theme(ctx, c);
        EXPECT_EQ(ctx.dark, dark) << std::hex << background;
        EXPECT_EQ(ctx.theme_target.palette[11], quorl::hex(0x112233));
        EXPECT_EQ(ctx.theme_target.palette[13], quorl::hex(0x112233, dark ? 56 : 36));
        EXPECT_EQ(ctx.theme_target.palette[15], quorl::hex(0x00ff00));
        EXPECT_EQ(ctx.theme_target.palette[14], quorl::hex(0x121212));
    }
}

TEST(OverlayFrame, software_paint_keeps_inside_the_area_and_clears_the_fourth_byte) {
    Screen s;
    s.settle();
    render::SoftwareRenderer renderer(1);
    std::vector<std::uint32_t> pixels(1280 * 800, 0xFF0000FFu);
    paint_overlay_software(s.overlay, s.ctx, renderer, pixels.data(), pixels.size(), 1280, 800, {0, 0, 100, 20});
    EXPECT_EQ(pixels[10 * 1280 + 10] >> 24, 0u);
    EXPECT_EQ(pixels[10 * 1280 + 200], 0xFF0000FFu);   // outside the area
    EXPECT_EQ(pixels[500 * 1280 + 10], 0xFF0000FFu);
    // A size that no longer matches the last frame draws nothing.
    std::vector<std::uint32_t> other(640 * 400, 7);
    paint_overlay_software(s.overlay, s.ctx, renderer, other.data(), other.size(), 640, 400, {0, 0, 640, 400});
    EXPECT_EQ(other[10 * 640 + 10], 7u);
}

TEST(OverlayFrame, notices_become_toasts_and_mark_the_overlay_dirty) {
    Screen s;
    s.settle();
    queue_notice(s.overlay, {"Workspace saved", "", 2});
    EXPECT_TRUE(s.overlay.dirty);
    s.frame();
    EXPECT_TRUE(s.overlay.notices.empty());
    EXPECT_TRUE(s.shows("Workspace saved"));
}

}  // namespace
}  // namespace views
