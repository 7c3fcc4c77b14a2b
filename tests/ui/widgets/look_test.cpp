// How the widgets look to a user, checked over the whole gallery: the same
// frame at every window scale, texts inside their boxes, focus rings that
// show, disabled scopes that dim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/widgets/look_fixture.h"

namespace quorl::testing {
namespace {

struct GlyphExtent {
    int quads = 0;
    double height = 0; // summed heights of the glyph quads, in pixels
};

// The glyph quads of the last frame: textured quads of four vertices.
GlyphExtent glyph_extent(const Ctx& ctx) {
    GlyphExtent e;
    const auto& v = ctx.draw.vertices;
    for (std::size_t i = 0; i + 3 < v.size();) {
        if (v[i].params[1] == float(DrawKind::Textured)) {
            ++e.quads;
            e.height += v[i + 2].pos[1] - v[i].pos[1];
            i += 4;
        } else {
            ++i;
        }
    }
    return e;
}

// A screen that draws one family alone, in the window it asks for.
std::unique_ptr<GalleryScreen> family_screen(const gallery::Family& family, float scale, bool dark = false) {
    auto s = std::make_unique<GalleryScreen>(scale, dark, family.window_width > 0 ? family.window_width : 480,
                                             family.window_height > 0 ? family.window_height : 400);
    s->only = family.name;
    return s;
}

TEST(Look, every_family_lays_out_the_same_at_every_window_scale) {
    for (const gallery::Family& family : gallery::families()) {
        const auto first = family_screen(family, 1), second = family_screen(family, 2);
        GalleryScreen &one = *first, &two = *second;
        one.frames(3);
        two.frames(3);
        ASSERT_EQ(one.ctx.nodes.size(), two.ctx.nodes.size()) << family.name;
        int texts = 0;
        for (std::size_t i = 0; i < one.ctx.nodes.size(); ++i) {
            const Node& a = one.ctx.nodes[i];
            const Node& b = two.ctx.nodes[i];
            SCOPED_TRACE(std::string(family.name) + " node " + std::to_string(i));
            // Logical units: the window scale doubles every box and text in pixels.
            EXPECT_FLOAT_EQ(a.x, b.x);
            EXPECT_FLOAT_EQ(a.y, b.y);
            EXPECT_FLOAT_EQ(a.w, b.w);
            EXPECT_FLOAT_EQ(a.h, b.h);
            if (a.flags & kTextNode) {
                ++texts;
                EXPECT_FLOAT_EQ(a.font_size, b.font_size);
            }
        }
        EXPECT_EQ(two.ctx.pixel_width, 2 * one.ctx.pixel_width);
        // Text painted by the widgets themselves (fields, code) is measured
        // in pixels: glyphs about twice as tall (their bitmaps have a fixed
        // margin), never four times.
        const GlyphExtent a = glyph_extent(one.ctx), b = glyph_extent(two.ctx);
        ASSERT_GT(a.quads, 0) << family.name << " shows no text";
        EXPECT_EQ(a.quads, b.quads) << family.name;
        EXPECT_NEAR(b.height / a.height, 2.0, 0.3) << family.name << " (" << texts << " text nodes)";
    }
}

TEST(Look, a_one_unit_border_at_a_fractional_position_is_whole_device_lines) {
    struct Case {
        float scale;
        Rect box;
    };
    const Case cases[] = {
        {1, {20.5f, 10.5f, 40, 20}},
        {1, {20.3f, 10.7f, 40, 20}},
        {2, {20.25f, 10.25f, 40, 20}},
        {1.5f, {20.5f, 10.5f, 40, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + " at " + std::to_string(c.box.x) + ", " +
                     std::to_string(c.box.y));
        GalleryScreen s(c.scale, false, 100, 60);
        s.view = [&](Ctx& ctx) {
            canvas(ctx, 1, fill(), fill(), [&](Ctx& cx, std::int32_t) {
                bordered_rect(cx, c.box, {}, hex(0xffffff), hex(0x000000), 1);
            }, false);
        };
        s.frame();
        const Picture p = s.picture();
        // Down the middle of the top edge and across the middle of the left edge.
        const std::int32_t mid_x = std::int32_t((c.box.x + c.box.width / 2) * c.scale);
        const std::int32_t mid_y = std::int32_t((c.box.y + c.box.height / 2) * c.scale);
        int full = 0, partial = 0;
        for (std::int32_t y = 0; y < mid_y; ++y) {
            const std::uint8_t v = p.at(mid_x, y)[0];
            full += v <= 2;
            partial += v > 2 && v < 253;
        }
        EXPECT_EQ(partial, 0) << "the top edge smears over a row";
        EXPECT_EQ(full, int(std::round(c.scale))) << "one device line per unit (rounded)";
        full = partial = 0;
        for (std::int32_t x = 0; x < mid_x; ++x) {
            const std::uint8_t v = p.at(x, mid_y)[0];
            full += v <= 2;
            partial += v > 2 && v < 253;
        }
        EXPECT_EQ(partial, 0) << "the left edge smears over a column";
        EXPECT_EQ(full, int(std::round(c.scale)));
    }
}

// The box a node's children may use: its own box less its padding.
Rect inner(const Node& n) {
    return {n.x + n.padding[kLeft], n.y + n.padding[kTop], n.w - n.padding[kLeft] - n.padding[kRight],
            n.h - n.padding[kTop] - n.padding[kBottom]};
}

// Every one-line text node of the last frame lies inside its parent's box
// and ends before what follows it in a row.
void expect_texts_inside(Ctx& ctx, float scale) {
    constexpr float kSlack = 0.75f;
    for (std::size_t i = 0; i < ctx.nodes.size(); ++i) {
        const Node& n = ctx.nodes[i];
        if (!(n.flags & kTextNode) || (n.flags & kWrapText) || n.parent < 0 || n.text_length == 0) continue;
        const std::string_view text = std::string_view(ctx.text_arena).substr(n.text_start, n.text_length);
        if (text.find('\n') != std::string_view::npos) continue;
        SCOPED_TRACE("\"" + std::string(text) + "\" at scale " + std::to_string(scale));
        // Where the text is wider than its box it is drawn cut, so the box bounds it.
        const Node& parent = ctx.nodes[std::size_t(n.parent)];
        if (parent.flags & (kScrollX | kScrollY)) continue; // scrolls, and is clipped
        // Only the long texts are meant to be cut: a short one (a label, an
        // action, a shortcut) keeps its whole width.
        if (text != gallery::kLongText) {
            EXPECT_GE(n.w + kSlack, text_width(ctx, n.font, n.font_size, text, (n.flags & kTabular) != 0))
                << "a short text is cut";
        }
        const Rect room = inner(parent);
        EXPECT_GE(n.x, room.x - kSlack);
        EXPECT_LE(n.x + n.w, room.x + room.width + kSlack) << "the text's box runs out of its parent";
        // Nothing that follows in a row starts under it.
        if (parent.direction == Direction::Row && n.next_sibling >= 0) {
            const Node& next = ctx.nodes[std::size_t(n.next_sibling)];
            if (!(next.flags & kAbsolute) && next.w > 0) {
                EXPECT_LE(n.x + n.w, next.x + kSlack) << "runs under the next item";
            }
        }
    }
}

TEST(Look, every_one_line_text_stays_inside_its_box) {
    for (float scale : {1.0f, 2.0f}) {
        GalleryScreen s(scale);
        s.frames(3);
        expect_texts_inside(s.ctx, scale);
        // Menus, the open select, the range picker and the palette, open.
        for (const gallery::Family& family : gallery::families())
            if (family.popup) {
                SCOPED_TRACE(family.name);
                const auto alone = family_screen(family, scale);
                alone->frames(3);
                expect_texts_inside(alone->ctx, scale);
            }
    }
}

TEST(Look, a_text_cut_by_its_box_draws_no_glyph_past_it) {
    for (float scale : {1.0f, 2.0f}) {
        GalleryScreen s(scale, false, 300, 100);
        std::int32_t node = -1;
        s.view = [&](Ctx& ctx) {
            node = text(ctx, gallery::kLongText, kFontRegular, 13, hex(0x000000), false);
            ctx.nodes[std::size_t(node)].width = fixed(120);
        };
        s.frame();
        const Node& n = s.ctx.nodes[std::size_t(node)];
        ASSERT_FLOAT_EQ(n.w, 120);
        float right = 0;
        int quads = 0;
        for (const DrawVertex& v : s.ctx.draw.vertices)
            if (v.params[1] == float(DrawKind::Textured)) {
                right = std::max(right, v.pos[0]);
                ++quads;
            }
        EXPECT_GT(quads, 4 * 8) << "a part of the text is shown";
        EXPECT_LE(right, (n.x + n.w) * scale + 1) << "scale " << scale;
    }
}

// Widgets that cut a long one-line text show it whole in their tooltip
// while the pointer rests on it.
TEST(Look, a_cut_text_shows_whole_in_the_tooltip) {
    for (std::string_view name : {"label", "button", "chip", "navigation", "select", "list item", "section", "table",
                                  "tool call", "composer", "code"}) {
        SCOPED_TRACE(name);
        GalleryScreen s(1, false, 480, 400);
        s.only = name;
        s.frames(3);
        const Node* cut = nullptr;
        for (const Node& n : s.ctx.nodes)
            if ((n.flags & kTextNode) &&
                std::string_view(s.ctx.text_arena).substr(n.text_start, n.text_length) == gallery::kLongText)
                cut = &n;
        ASSERT_NE(cut, nullptr) << "the long text is not shown";
        mouse_move(s.ctx, std::int32_t(cut->x + cut->w / 2), std::int32_t(cut->y + cut->h / 2), 1);
        s.frames(60); // past the tooltip delay
        EXPECT_EQ(s.ctx.tooltip.text, gallery::kLongText);
    }
}

// The family row of the gallery a rectangle starts in; -1 none. A focused
// scroll content taller than its row is cut to the row (to what is seen).
int family_row(const Ctx& ctx, Rect& r) {
    // Rows are the children of the gallery's page column, in family order.
    const Node& root = ctx.nodes[0];
    std::int32_t page = root.first_child;
    if (page < 0) return -1;
    int k = 0;
    for (std::int32_t c = ctx.nodes[std::size_t(page)].first_child; c >= 0; c = ctx.nodes[std::size_t(c)].next_sibling, ++k) {
        const Node& n = ctx.nodes[std::size_t(c)];
        const float top = r.y + std::min(r.height / 2, 1.0f);
        if (top >= n.y && top < n.y + n.h) {
            r.height = std::min(r.height, n.y + n.h - r.y);
            return k;
        }
    }
    return -1;
}

// The name of the family in a row of the whole gallery's page, which leaves
// the popups out.
std::string row_name(int row) {
    int k = 0;
    for (const gallery::Family& family : gallery::families())
        if (!family.popup && k++ == row) return std::string(family.name);
    return "?";
}

// Pixels around a rectangle (up to 24 units out: a ring may go round the
// widget that holds the focused part) and along its edge inside, close to
// the focus ring's colour.
int ring_pixels(const Picture& p, const Ctx& ctx, Rect r) {
    const Colour ring = ctx.theme.palette[kFocusRing];
    const Colour page = ctx.clear_colour;
    const float a = float(alpha_of(ring)) / 255;
    auto over = [&](std::uint8_t fg, std::uint8_t bg) { return float(fg) * a + float(bg) * (1 - a); };
    const float want[3] = {over(red_of(ring), red_of(page)), over(green_of(ring), green_of(page)),
                           over(blue_of(ring), blue_of(page))};
    const float k = ctx.ui_scale;
    int count = 0;
    constexpr float kReach = 24;
    for (std::int32_t y = std::int32_t((r.y - kReach) * k); y < std::int32_t((r.y + r.height + kReach) * k); ++y)
        for (std::int32_t x = std::int32_t((r.x - kReach) * k); x < std::int32_t((r.x + r.width + kReach) * k); ++x) {
            if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
            // The widget's own inside, but for the band where a ring drawn
            // within the box (a row spanning its clip) lies.
            const bool inside = x >= (r.x + 2.5f) * k && x < (r.x + r.width - 2.5f) * k && y >= (r.y + 2.5f) * k &&
                                y < (r.y + r.height - 2.5f) * k;
            if (inside) continue;
            const std::uint8_t* px = p.at(x, y);
            float d = std::fabs(px[0] - want[0]) + std::fabs(px[1] - want[1]) + std::fabs(px[2] - want[2]);
            count += d < 60;
        }
    return count;
}

TEST(Look, tab_reaches_every_control_in_order_and_each_shows_its_ring) {
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        GalleryScreen s(scale);
        s.frames(3);
        // Every pressable part of the page (not popups, not scroll bars).
        std::vector<std::uint32_t> pressable;
        for (const HitRect& h : s.ctx.hits)
            if ((h.flags & kClick) && h.layer == 0 && std::find(pressable.begin(), pressable.end(), h.id) == pressable.end())
                pressable.push_back(h.id);
        std::vector<std::uint32_t> reached;
        int last_row = -1;
        for (int step = 0; step < 200; ++step) {
            key_press(s.ctx, kKeyTab, 0);
            s.frame();
            s.frame();
            const std::uint32_t id = s.ctx.focused_id;
            ASSERT_NE(id, 0u);
            if (!reached.empty() && id == reached.front()) break; // round again
            reached.push_back(id);
            Rect r = rect_of(s.ctx, id);
            const int row = family_row(s.ctx, r);
            SCOPED_TRACE("focus " + std::to_string(reached.size()) + " in the row of " + row_name(row));
            EXPECT_GE(row, last_row) << "Tab went back up the page to " << r.x << "," << r.y << " " << r.width << "x" << r.height;
            last_row = std::max(last_row, row);
            EXPECT_GT(ring_pixels(s.picture(), s.ctx, r), int(8 * scale)) << "no visible focus ring";
        }
        for (std::uint32_t id : pressable) {
            Rect r = rect_of(s.ctx, id);
            if (r.width <= 0) continue; // a scroll bar: no widget of its own
            const int row = family_row(s.ctx, r);
            EXPECT_NE(std::find(reached.begin(), reached.end(), id), reached.end())
                << "Tab never reaches " << r.x << "," << r.y << " " << r.width << "x" << r.height << " of " << row_name(row);
        }
    }
}

// Fields, links and the composer's text take the focus from a pointer press
// without the keyboard's ring; Tab then rings them like buttons.
TEST(Look, a_pointer_press_focuses_without_the_ring_and_tab_rings) {
    struct Case {
        std::string_view family;
        bool opens = false; // the press opens a popup, which Escape closes
    };
    const Case cases[] = {{"label"}, {"field"}, {"composer"}, {"date field", true}, {"colour field", true}};
    for (const auto& [name, opens] : cases) {
        SCOPED_TRACE(name);
        GalleryScreen s(1, false, 480, 400);
        s.only = name;
        s.frames(3);
        // The largest pressable part: the text of a field or the composer, the link.
        const HitRect* target = nullptr;
        for (const HitRect& h : s.ctx.hits)
            if ((h.flags & kClick) && h.layer == 0 && (!target || h.width * h.height > target->width * target->height))
                target = &h;
        ASSERT_NE(target, nullptr);
        const std::uint32_t id = target->id;
        const auto x = std::int32_t(target->x + target->width / 2), y = std::int32_t(target->y + target->height / 2);
        mouse_move(s.ctx, x, y, 1);
        mouse_button(s.ctx, 0, true, x, y, 1);
        s.frame();
        mouse_button(s.ctx, 0, false, x, y, 1);
        s.frames(2);
        if (opens) key_press(s.ctx, kKeyEscape, 0); // the focus goes back to the trigger
        mouse_move(s.ctx, 479, 399, 1);
        s.frames(3);
        const Rect r = rect_of(s.ctx, id);
        EXPECT_EQ(s.ctx.focused_id, id) << "the press does not focus it";
        EXPECT_LE(ring_pixels(s.picture(), s.ctx, r), 2) << "a ring after a pointer press";
        s.ctx.focused_id = 0;
        for (int step = 0; step < 8 && s.ctx.focused_id != id; ++step) {
            key_press(s.ctx, kKeyTab, 0);
            s.frames(2);
        }
        ASSERT_EQ(s.ctx.focused_id, id) << "Tab does not reach it";
        EXPECT_GT(ring_pixels(s.picture(), s.ctx, r), 8) << "no ring when reached by Tab";
    }
}

// Where a control sits against a clip (a split button's group, the first
// tab of a strip, a code view's copy button, a table's rows), its ring is
// whole: the middle of each of its four sides changes when Tab focuses it,
// 2 units outside the control (a ring round it) or 1 unit inside (a ring
// within a row that spans its clip).
TEST(Look, a_ring_beside_a_clip_shows_on_all_four_sides) {
    for (float scale : {1.0f, 2.0f})
        for (std::string_view name : {"split button", "tabs", "code", "table"}) {
            SCOPED_TRACE(std::string(name) + " at scale " + std::to_string(scale));
            GalleryScreen s(scale, false, 480, 400);
            s.only = name;
            s.frames(3);
            const Picture before = s.picture();
            auto changed = [&](const Picture& after, float x, float y) {
                const std::uint8_t *a = before.at(std::int32_t(x * scale), std::int32_t(y * scale)),
                                   *b = after.at(std::int32_t(x * scale), std::int32_t(y * scale));
                return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60;
            };
            std::vector<std::uint32_t> reached;
            for (int step = 0; step < 8; ++step) {
                key_press(s.ctx, kKeyTab, 0);
                s.frames(2);
                const std::uint32_t id = s.ctx.focused_id;
                if (std::find(reached.begin(), reached.end(), id) != reached.end()) break; // round again
                reached.push_back(id);
                const Rect r = rect_of(s.ctx, id);
                if (r.width <= 0) continue;
                const Picture after = s.picture();
                const float mx = r.x + r.width / 2, my = r.y + r.height / 2;
                struct Probe {
                    float x, y, dx, dy; // the side's middle and the way out of the control
                    const char* side;
                } probes[] = {{mx, r.y, 0, -1, "top"},
                              {mx, r.y + r.height, 0, 1, "bottom"},
                              {r.x, my, -1, 0, "left"},
                              {r.x + r.width, my, 1, 0, "right"}};
                for (const Probe& p : probes) {
                    const bool outside = changed(after, p.x + 2 * p.dx, p.y + 2 * p.dy);
                    const bool inside = changed(after, p.x - 1 * p.dx - (p.dx > 0 ? 0.5f : 0), p.y - 1 * p.dy - (p.dy > 0 ? 0.5f : 0));
                    EXPECT_TRUE(outside || inside) << "no ring at the " << p.side << " of " << r.x << "," << r.y << " "
                                                   << r.width << "x" << r.height;
                }
            }
            EXPECT_FALSE(reached.empty()) << "Tab reached nothing";
        }
}

TEST(Look, a_disabled_scope_dims_every_family) {
    for (bool dark : {false, true})
        for (const gallery::Family& family : gallery::families()) {
            SCOPED_TRACE(std::string(family.name) + (dark ? " dark" : " light"));
            const auto enabled = family_screen(family, 1, dark), disabled = family_screen(family, 1, dark);
            GalleryScreen &on = *enabled, &off = *disabled;
            off.disabled = true;
            on.frames(3);
            off.frames(3);
            const Picture a = on.picture(), b = off.picture();
            ASSERT_EQ(a.rgba.size(), b.rgba.size());
            // Every pixel the enabled family paints differently from the
            // page is to come closer to the page when disabled.
            const Colour page = on.ctx.clear_colour;
            const std::uint8_t bg[3] = {red_of(page), green_of(page), blue_of(page)};
            long painted = 0, dimmed = 0, brighter = 0;
            for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
                int da = 0, db = 0;
                for (int c = 0; c < 3; ++c) {
                    da += std::abs(int(a.rgba[i + c]) - bg[c]);
                    db += std::abs(int(b.rgba[i + c]) - bg[c]);
                }
                if (da < 24) continue;
                ++painted;
                dimmed += db < da * 3 / 4;
                brighter += db > da + 8;
            }
            ASSERT_GT(painted, 0);
            EXPECT_GT(double(dimmed) / double(painted), 0.8) << "parts of the family keep their enabled look";
            // Overlapping parts fade one by one (no offscreen group), so a
            // few edge pixels may stand out a little more.
            EXPECT_LT(double(brighter) / double(painted), 0.05);
        }
}

TEST(Look, text_in_a_moved_layer_stays_on_whole_pixel_rows) {
    for (float scale : {1.0f, 2.0f}) {
        GalleryScreen s(scale, false, 300, 100);
        s.view = [](Ctx& ctx) {
            Style box;
            box.padding = 3.3f;
            column(ctx, box);
            ctx.nodes[std::size_t(ctx.parent_stack.back())].translate_y = 0.3f; // a lift in progress
            ctx.nodes[std::size_t(ctx.parent_stack.back())].translate_x = 0.45f;
            text(ctx, "Lifted", kFontRegular, 13, hex(0x000000), false);
            end_container(ctx);
        };
        s.frame();
        int glyphs = 0;
        for (const DrawVertex& v : s.ctx.draw.vertices)
            if (v.params[1] == float(DrawKind::Textured)) {
                ++glyphs;
                EXPECT_FLOAT_EQ(v.pos[1], std::round(v.pos[1])) << "scale " << scale;
                EXPECT_FLOAT_EQ(v.pos[0], std::round(v.pos[0])) << "scale " << scale;
            }
        EXPECT_GT(glyphs, 0);
    }
}

} // namespace
} // namespace quorl::testing
