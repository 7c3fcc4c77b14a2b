/*
 * Paints notches into memory and checks the hit list and the pixels left behind. The paint helper
 * keeps the order the steps need: the fonts give the digit width, the layout takes it and sizes
 * the buffer, paint_notch fills that buffer and the hit list, and notch_image makes the finished
 * image from layout and content. The pixel checks on painted notches read that image, not the raw
 * content. The sprite and text tests call their functions directly.
 */
#include "space/zen/notchpaint.h"

#include <gtest/gtest.h>

#include <vector>

#include "space/zen/sprites.h"

namespace {

using namespace std::chrono_literals;

const zen::NotchTime t0{std::chrono::seconds(50)};

struct Painted {
    zen::NotchState notch = zen::new_notch_state(t0, 7);
    zen::NotchLayout layout;
    std::vector<std::uint32_t> content, image;
};

Painted paint(zen::NotchFonts& fonts, std::size_t count, bool zen_mode, const zen::NotchPreview* preview = nullptr,
              bool bottom = false) {
    Painted p;
    p.notch.zen = zen_mode;
    p.notch.per_page = zen_mode ? 5 : 6;
    std::vector<zen::NotchCapsule> capsules;
    // Ids start at 100, so an id cannot pass for an index; the second capsule is the one that asks
    // for attention.
    for (std::size_t i = 0; i < count; ++i) capsules.push_back({100 + i, i == 1, false});
    zen::NotchLayoutInput in;
    in.capsules = count;
    in.per_page = p.notch.per_page;
    in.zen = zen_mode;
    in.bottom = bottom;
    in.scale = fonts.scale;
    in.digit_width = zen::notch_digit_width(fonts, zen::capsule_number_digits(count));
    in.work_width = 1280;
    in.work_height = 760;
    if (preview) {
        in.card = preview->size;
        // Fully open from the start, so one paint shows the card with no frames run before it; id
        // 100 is the first capsule.
        in.eased_openness = 1;
        p.notch.card_open = p.notch.card_target = 100;
    }
    p.layout = zen::notch_layout(in);
    p.content.assign(static_cast<std::size_t>(p.layout.window_width) * p.layout.window_height, 0);
    render::Canvas canvas = render::canvas_over(p.content.data(), p.layout.window_width, p.layout.window_height);
    zen::paint_notch(p.notch, canvas, p.layout, capsules, fonts, preview, t0, {400, 0});
    p.image = zen::notch_image(p.layout, p.content);
    return p;
}

// Pixels are 0xAARRGGBB, row by row from the top; x and y must lie inside the window.
std::uint32_t alpha(const Painted& p, std::int32_t x, std::int32_t y) {
    return p.image[static_cast<std::size_t>(y) * p.layout.window_width + x] >> 24;
}

std::vector<zen::HitKind> kinds(const Painted& p) {
    std::vector<zen::HitKind> out;
    for (const zen::HitRegion& hit : p.notch.hits) out.push_back(hit.kind);
    return out;
}

}  // namespace

TEST(NotchPaint, the_hit_list_names_each_part_in_drawing_order) {
    zen::NotchFonts fonts = zen::load_notch_fonts(1);
    using K = zen::HitKind;
    EXPECT_EQ(kinds(paint(fonts, 0, false)), (std::vector<K>{K::Face, K::Close}));
    EXPECT_EQ(kinds(paint(fonts, 2, true)), (std::vector<K>{K::Face, K::Plus, K::Capsule, K::Capsule, K::Close}));
    const Painted many = paint(fonts, 7, true);
    EXPECT_EQ(kinds(many), (std::vector<K>{K::Face, K::Plus, K::Capsule, K::Capsule, K::Capsule, K::Capsule, K::Capsule,
                                           K::Chevron, K::Close}));
    // Face and Plus come first, so the third region is the first capsule.
    EXPECT_EQ(many.notch.hits[2].value, 100u);
    // Hit boxes lie inside the capsule, left to right without overlap.
    for (std::size_t i = 1; i < many.notch.hits.size(); ++i)
        EXPECT_GE(many.notch.hits[i].left, many.notch.hits[i - 1].left + many.notch.hits[i - 1].width);
    EXPECT_LE(many.notch.hits.back().left + many.notch.hits.back().width,
              many.layout.capsule_left + many.layout.capsule_width);
    EXPECT_TRUE(many.notch.glow_animating);  // capsule 2 waits for the user
    // The anchor is in screen coordinates: the notch's own x of 400 plus the face's left edge, and
    // 46 down, under the 40-pixel capsule.
    EXPECT_EQ(many.notch.tray_anchor, (zen::NotchPoint{400 + many.notch.hits[0].left, 46}));
}

TEST(NotchPaint, the_shape_is_a_capsule_with_concave_shoulders) {
    zen::NotchFonts fonts = zen::load_notch_fonts(2);
    const Painted p = paint(fonts, 3, true);
    const zen::NotchLayout& l = p.layout;
    const std::int32_t left = l.capsule_left, right = l.capsule_left + l.capsule_width - 1;
    EXPECT_EQ(alpha(p, left + l.capsule_width / 2, 2), 255u);
    EXPECT_EQ(alpha(p, left + 1, 1), 255u);                         // top corners run into the screen edge
    EXPECT_EQ(alpha(p, left, l.window_height - 1), 0u);             // lower corners are round
    EXPECT_EQ(alpha(p, right, l.window_height - 1), 0u);
    EXPECT_EQ(alpha(p, l.shoulder - 1, 0), 255u);                   // shoulder: opaque by the capsule's side
    EXPECT_EQ(alpha(p, l.window_width - l.shoulder, 0), 255u);
    EXPECT_LT(alpha(p, 0, 0), 8u);                                  // and clear inside its curve
    EXPECT_EQ(alpha(p, 1, l.shoulder - 1), 0u);
    EXPECT_EQ(alpha(p, 0, l.shoulder + 1), 0u);
    // The black body shows the white face in the middle of the capsule.
    const zen::HitRegion& face = p.notch.hits[0];
    const std::uint32_t middle = p.image[static_cast<std::size_t>(face.top + face.height / 4) * l.window_width +
                                         face.left + face.width / 2];
    EXPECT_EQ(middle & 0xFFFFFF, 0xFFFFFFu);

    // At the bottom edge the picture is upside down: shoulders in the last row, round corners at
    // the top. The same capsules give the same left.
    const Painted bottom = paint(fonts, 3, true, nullptr, true);
    EXPECT_EQ(alpha(bottom, bottom.layout.shoulder - 1, bottom.layout.window_height - 1), 255u);
    EXPECT_EQ(alpha(bottom, 1, bottom.layout.window_height - bottom.layout.shoulder), 0u);
    EXPECT_EQ(alpha(bottom, left, 0), 0u);
}

TEST(NotchPaint, the_card_shows_its_terminal_and_a_kill_button_in_zen_only) {
    zen::NotchFonts fonts = zen::load_notch_fonts(1);
    int drawn = 0;
    // 80 columns of 8 and 5 lines of 16 make the 640 by 80 rectangle filled below, in a green that
    // stands out from the black card.
    zen::NotchPreview preview{"my-project", {80, 24, 5, 8, 16}, 0x101010,
                              [&](render::Canvas& canvas, std::int32_t x, std::int32_t y, std::int32_t lines) {
                                  ++drawn;
                                  EXPECT_EQ(lines, 5);
                                  render::fill_rect(canvas, {x, y, 640, 80}, 0xFF00FF00);
                              }};
    const Painted zen_card = paint(fonts, 3, true, &preview);
    EXPECT_EQ(drawn, 1);
    using K = zen::HitKind;
    EXPECT_EQ(kinds(zen_card).back(), K::Kill);
    EXPECT_EQ(zen_card.notch.hits.back().value, 100u);
    EXPECT_EQ(kinds(zen_card)[kinds(zen_card).size() - 2], K::CardBody);
    // The preview's pixels show through the card, inside its black box.
    const zen::NotchLayout& l = zen_card.layout;
    // The sample lies 4 + 30 + 8 + 14 + 2 = 58 pixels below the card's top; a preview starting
    // lower would miss it.
    const std::int32_t px = l.card_left + l.card_width / 2, py = l.card_top + 4 + 30 + 8 + 14 + 2;
    EXPECT_EQ(zen_card.image[static_cast<std::size_t>(py) * l.window_width + px], 0xFF00FF00u);

    const Painted closed = paint(fonts, 3, false, &preview);
    EXPECT_EQ(kinds(closed).back(), K::CardBody);
}

TEST(NotchSprites, shapes_at_their_edges) {
    const zen::Sprite shoulder = zen::shoulder_mask(8);
    // The index is row times 8 plus column: 7 is the end of the top row, 56 the start of the last.
    // Flipping swaps the rows and mirroring the columns, which moves the solid corner to 63 and to
    // 0.
    EXPECT_EQ(shoulder.pixels[7] >> 24, 255u);             // top-right: outside the curve
    EXPECT_EQ(shoulder.pixels[7 * 8 + 0] >> 24, 0u);       // lower-left: the curve's centre
    EXPECT_EQ(zen::flipped(shoulder).pixels[7 * 8 + 7] >> 24, 255u);
    EXPECT_EQ(zen::mirrored(shoulder).pixels[0] >> 24, 255u);

    const zen::Sprite face = zen::face_sprite(24, {}, 0);
    // A face of 24 sits in a sprite of 38, with 7 pixels to spare on each side, so its middle
    // column is 19.
    EXPECT_EQ(face.width, 38);
    const auto at = [&](const zen::Sprite& s, int x, int y) { return s.pixels[static_cast<std::size_t>(y) * s.width + x]; };
    EXPECT_EQ(at(face, 19, 8), 0xFFFFFFFFu);   // forehead
    EXPECT_EQ(at(face, 19 - 5, 18) & 0xFFFFFF, 0u);  // left eye is black
    EXPECT_EQ(at(face, 0, 0), 0u);
    const zen::Sprite shut = zen::face_sprite(24, {0, 1, 1, 1}, 0);
    EXPECT_EQ(at(shut, 14, 15), 0xFFFFFFFFu);  // a shut eye leaves only a slit
    EXPECT_EQ(zen::face_sprite(24, {0, 0.01, 1, 0}, 0).pixels, std::vector<std::uint32_t>(38 * 38, 0));

    const zen::Sprite cross = zen::stroke_icon(26, {6, 6, 20, 20}, {6, 20, 20, 6}, 1.7, 0xF2F2F7);
    // The strokes cross at 13, 13; both span rows 6 to 20, so row 4 stays empty.
    EXPECT_EQ(at(cross, 13, 13) >> 24, 255u);
    EXPECT_EQ(at(cross, 13, 4), 0u);

    const zen::Sprite glow = zen::attention_glow(40, 20, 10, 1, 1);
    // The glow adds 7 on each side of the shape: 40 + 14 = 54. Column 27 is the middle and row 7
    // the shape's upper edge.
    EXPECT_EQ(glow.width, 54);
    EXPECT_EQ(at(glow, 27, 17), 0u);  // inside the shape stays clear
    EXPECT_GT(at(glow, 27, 7) >> 24, 150u);  // the ring hugs the edge
}

TEST(NotchPaint, elided_texts_cut_whole_characters) {
    zen::NotchFonts fonts = zen::load_notch_fonts(1);
    EXPECT_EQ(zen::elide_text(fonts.text, "short", 1000), "short");
    const std::string cut = zen::elide_text(fonts.text, "a very long folder name \u00e9\u00e9\u00e9", 60);
    EXPECT_TRUE(cut.ends_with("\u2026"));
    EXPECT_LE(render::measure_text(fonts.text, cut), 60);
    // When not even the ellipsis fits, the result is empty.
    EXPECT_EQ(zen::elide_text(fonts.text, "abc", 1), "");
}
