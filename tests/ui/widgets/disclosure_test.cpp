// Canvas, stat card, hover card and banner in headless frames.
#include <gtest/gtest.h>

#include <utility>

#include <functional>
#include <string>
#include <vector>

#include "ui/widgets/disclosure.h"
#include "tests/ui/page_screen.h"

namespace quorl {
namespace {

using Screen = testing::PageScreen;
using testing::find_text;

// The response is returned while the frame is still being built, before its layout, so it carries
// the rectangle of the frame before. The paint callback gets the current one. In the first frame
// the response is therefore empty and the pointer is measured from 0, 0; in the second, 50 - 10
// gives 40.
TEST(Canvas, reports_last_frames_rectangle_and_the_relative_pointer) {
    Screen s;
    CanvasResponse got;
    Rect painted;
    s.build = [&](Ctx& c) {
        got = canvas(c, "gauge", fixed(120), fixed(80), [&](Ctx&, Rect r) { painted = r; });
    };
    s.move(50, 40);
    s.frame();
    EXPECT_EQ(got.rect, Rect{});
    EXPECT_FLOAT_EQ(got.pointer_x, 50);
    EXPECT_FLOAT_EQ(got.pointer_y, 40);
    EXPECT_EQ(painted, (Rect{10, 10, 120, 80}));

    s.frame();
    EXPECT_EQ(got.rect, (Rect{10, 10, 120, 80}));
    EXPECT_FLOAT_EQ(got.pointer_x, 40);
    EXPECT_TRUE(got.hovered);

    // A press that began on the canvas stays held outside it.
    mouse_button(s.ctx, 0, true, 50, 40, 1);
    s.frame();
    s.move(400, 300);
    s.frame();
    EXPECT_TRUE(got.held);
    // The pointer is not clamped to the canvas: 400 - 10 = 390, far beyond its width of 120.
    EXPECT_FLOAT_EQ(got.pointer_x, 390);
}

TEST(StatCard, delta_pill_text_and_colour) {
    struct Case {
        float delta;
        bool invert;
        const char* text; // nullptr: no pill
        PaletteIndex colour;
    };
    // A delta of zero gives no pill. Otherwise the sign picks the colour and invert swaps the two,
    // for figures where a fall is good news. As a float, 3.05 lies just below 3.05, so one decimal
    // gives 3.0 and not 3.1.
    for (const Case& k : {Case{0, false, nullptr, kText}, Case{12.34f, false, "+12.3%", kSuccess},
                          Case{12.34f, true, "+12.3%", kWarning}, Case{-3.05f, false, "-3.0%", kWarning},
                          Case{-3.05f, true, "-3.0%", kSuccess}}) {
        Screen s;
        StatCardOptions o;
        o.delta = k.delta;
        o.invert = k.invert;
        s.build = [&](Ctx& c) { stat_card(c, "Requests", "1,204", o); };
        s.frame();
        ASSERT_NE(find_text(s.ctx, "1,204"), nullptr);
        if (!k.text) {
            // No text node may hold a percent sign, which shows that the pill is missing whatever
            // it would have said. Each node's text is a slice of the shared text_arena.
            for (const Node& n : s.ctx.nodes) {
                if (!(n.flags & kTextNode)) continue;
                EXPECT_EQ(std::string_view(s.ctx.text_arena).substr(n.text_start, n.text_length).find('%'),
                          std::string_view::npos);
            }
            continue;
        }
        const Node* pill = find_text(s.ctx, k.text);
        ASSERT_NE(pill, nullptr) << k.text;
        EXPECT_EQ(pill->text_colour, s.ctx.theme.palette[k.colour]) << k.delta << " " << k.invert;
    }
}

TEST(StatCard, sparkline_needs_two_values) {
    for (std::size_t count : {1u, 2u}) {
        Screen s;
        // The values are all equal, so the two-value case also covers a sparkline whose range is
        // zero.
        std::vector<float> values(count, 3.0f);
        StatCardOptions o;
        o.sparkline = values;
        s.build = [&](Ctx& c) { stat_card(c, "Latency", "12 ms", o); };
        s.frame();
        int lines = 0;
        // The sparkline has no label to search for, so it is recognised by its fixed height of 36
        // together with a paint callback. A change of that height in the widget has to be made
        // here too.
        for (const Node& n : s.ctx.nodes)
            if (n.height.kind == SizeKind::Fixed && n.height.value == 36 && n.paint_callback >= 0) ++lines;
        EXPECT_EQ(lines, count >= 2 ? 1 : 0);
    }
}

// A button-like anchor, then the hover card explaining it.
struct HoverScreen : Screen {
    bool shown = false;
    bool with_anchor = true;
    bool open_now = false; // for the next frame only
    // The build callback captures this, so a HoverScreen must not be copied or moved: the copy's
    // callback would still use the first object.
    HoverScreen() {
        build = [this](Ctx& c) {
            if (with_anchor) {
                Style b;
                b.label = "anchor";
                b.width = fixed(80);
                b.height = fixed(30);
                open_node(c, b);
                c.nodes[std::size_t(c.last_node)].flags |= kClick;
                interact(c, id_from_label(c, "anchor"), kFocusable);
                // hover_card is given no anchor; it goes by the last interactive id. This must
                // therefore be set right before the call, and 0 stands for no anchor.
                c.last_interactive_id = id_from_label(c, "anchor");
                end_container(c);
            } else {
                c.last_interactive_id = 0;
            }
            HoverCardOptions options;
            // The exchange clears the request as it is read, so one setting of open_now reaches
            // the card in a single frame.
            options.open_now = std::exchange(open_now, false);
            shown = hover_card(c, "help", options);
            // The popup is filled and ended only when hover_card returned true; otherwise there is
            // nothing open to end.
            if (shown) {
                text(c, "Details", kFontRegular, 13, theme_marker(kText), false);
                end_popup(c);
            }
        };
    }
    bool open() const { return popup_open(ctx, id_from_label(ctx, "help") ^ kHoverCardPopupKey); }
};

TEST(HoverCard, opens_after_the_delay_and_stays_while_the_card_is_hovered) {
    HoverScreen s;
    s.ctx.theme.motion_scale = 0;
    s.frames(2);
    s.move(30, 20);
    s.frames(20); // 0.33 s
    EXPECT_FALSE(s.open());
    // 32 frames make 0.53 s in all, so the opening delay lies between 0.33 s and that.
    s.frames(12);
    EXPECT_TRUE(s.open());
    s.frames(2);
    EXPECT_TRUE(s.shown);

    Rect card{};
    // The card is placed by the popup code, so its rectangle is taken from the layer root that
    // carries the popup's id.
    for (const Node& n : s.ctx.nodes)
        if ((n.flags & kLayerRoot) && n.layer_id == (id_from_label(s.ctx, "help") ^ kHoverCardPopupKey))
            card = {n.x, n.y, n.w, n.h};
    ASSERT_GT(card.width, 0);
    s.move(card.x + card.width / 2, card.y + card.height / 2);
    // Half a second is well beyond the closing time, so only the pointer on the card can be
    // keeping it open.
    s.frames(30);
    EXPECT_TRUE(s.open());

    // Leaving both closes 0.2 s later; coming back in time keeps it.
    s.move(500, 380);
    // 6 frames are 0.1 s, short of the 0.2 s. Further down, 10 frames (0.17 s) still leave the
    // card open and 14 (0.23 s) do not.
    s.frames(6);
    s.move(30, 20);
    s.frames(30);
    EXPECT_TRUE(s.open());
    s.move(500, 380);
    s.frames(10);
    EXPECT_TRUE(s.open());
    s.frames(4);
    EXPECT_FALSE(s.open());
}

TEST(HoverCard, never_opens_without_an_anchor_or_with_a_button_held) {
    HoverScreen none;
    none.with_anchor = false;
    none.move(30, 20);
    none.frames(60);
    EXPECT_FALSE(none.open());

    HoverScreen held;
    held.frames(2);
    held.move(30, 20);
    held.frame();
    // The button goes down one frame after the pointer arrives, before the delay is over, and
    // stays down for a full second on the anchor.
    mouse_button(held.ctx, 0, true, 30, 20, 1);
    held.frames(60);
    EXPECT_FALSE(held.open());
}

TEST(HoverCard, pressing_the_anchor_closes_it) {
    HoverScreen s;
    s.frames(2);
    s.move(30, 20);
    s.frames(40);
    ASSERT_TRUE(s.open());
    mouse_button(s.ctx, 0, true, 30, 20, 1);
    // One frame is enough: a press closes the card at once, without the 0.2 s that leaving takes.
    s.frame();
    EXPECT_FALSE(s.open());
}

// Opened without a hover (from elsewhere in the window), the card stays
// while the pointer is away; once the pointer has been over it and left,
// it closes as a hovered card does.
TEST(HoverCard, opened_at_once_it_stays_until_hovered_and_left) {
    HoverScreen s;
    s.ctx.theme.motion_scale = 0;
    s.frames(2);
    s.move(500, 380);
    s.frames(2);
    s.open_now = true;
    s.frame();
    EXPECT_TRUE(s.open());
    s.frames(60); // a second away
    EXPECT_TRUE(s.open());
    s.move(30, 20);
    // 5 frames on the anchor are too few to open a card by hovering, but they count as a visit.
    // The 20 frames away then last 0.33 s, longer than the closing time.
    s.frames(5);
    s.move(500, 380);
    s.frames(20);
    EXPECT_FALSE(s.open());

    HoverScreen escaped;
    escaped.frames(2);
    escaped.move(500, 380);
    escaped.open_now = true;
    escaped.frames(3);
    ASSERT_TRUE(escaped.open());
    key_press(escaped.ctx, kKeyEscape, 0);
    escaped.frame();
    EXPECT_FALSE(escaped.open());
}

TEST(Banner, close_button_clears_the_flag_and_the_banner_shrinks_away) {
    Screen s;
    bool visible = true;
    BannerOptions o;
    o.dismissible = true;
    s.build = [&](Ctx& c) { banner(c, "Update ready", &visible, o); };
    s.frames(3);
    std::uint32_t outer = id_from_label(s.ctx, "Update ready") ^ kBannerKey;
    float full = rect_of(s.ctx, outer).height;
    ASSERT_GT(full, 0);

    // The close button is the last hit rectangle of the banner's row.
    Rect close{};
    // The button is known by its 24 by 24 hit rectangle, and the loop keeps the last match.
    for (const HitRect& h : s.ctx.hits)
        if (h.width == 24 && h.height == 24) close = {h.x, h.y, h.width, h.height};
    ASSERT_GT(close.width, 0);
    s.click(close);
    EXPECT_FALSE(visible);
    // The flag is already false here, yet the banner is still built at a smaller height. Its text
    // is gone only after the shrinking has run out, which the 60 frames allow for.
    s.frames(3);
    float shrinking = rect_of(s.ctx, outer).height;
    EXPECT_LT(shrinking, full);
    EXPECT_GT(shrinking, 0);
    s.frames(60);
    EXPECT_EQ(find_text(s.ctx, "Update ready"), nullptr);
}

TEST(Banner, hidden_at_first_and_without_a_flag_no_close_button) {
    Screen s;
    bool visible = false;
    BannerOptions o;
    o.dismissible = true;
    s.build = [&](Ctx& c) {
        banner(c, "Later", &visible, o);
        // With a null flag there is nothing a close button could clear, so dismissible has no
        // effect.
        banner(c, "Always", nullptr, o);
    };
    s.frames(3);
    EXPECT_EQ(find_text(s.ctx, "Later"), nullptr);
    EXPECT_NE(find_text(s.ctx, "Always"), nullptr);
    for (const HitRect& h : s.ctx.hits) EXPECT_FALSE(h.width == 24 && h.height == 24);

    visible = true;
    s.frame();
    EXPECT_NE(find_text(s.ctx, "Later"), nullptr);
}

TEST(Banner, action_click_is_the_result) {
    Screen s;
    BannerOptions o;
    o.action = "Restart";
    int acted = 0;
    // Results are summed over all frames, so a click reported in two frames would give 2 and fail
    // the test.
    s.build = [&](Ctx& c) { acted += banner(c, "Restart needed", nullptr, o); };
    s.frames(2);
    const Node* label = find_text(s.ctx, "Restart");
    ASSERT_NE(label, nullptr);
    s.click({label->x, label->y, label->w, label->h});
    EXPECT_EQ(acted, 1);
}

} // namespace
} // namespace quorl
