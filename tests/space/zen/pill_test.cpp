/*
 * Covers the pill from rule to pixels: when agents count as working, which phrase shows at a given
 * hover time, where the pill and its orb sit at a scale, and what gets painted. The painting test
 * compares the orb's box with the orb renderer's own picture, so the two must agree exactly. The
 * last groups place the orb in an alert card's icon square or beside a band, and build the phrase
 * that names the agents.
 */
#include "space/zen/pill.h"
#include "space/zen/orb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using zen::PillPane;

// The flags of a pane are agent, closing and busy, in that order. An idle agent ends the work
// unless it is closing. A closing agent still counts as an agent, so closing agents alone give
// true while a lone shell gives false.
TEST(PillRule, works_while_every_live_agent_is_busy) {
    struct Case {
        const char* name;
        std::vector<PillPane> panes;
        bool working;
    } cases[] = {
        {"no agent at all", {{false, false, false}}, false},
        {"one busy agent beside a shell", {{true, false, true}, {false, false, false}}, true},
        {"one busy, one idle", {{true, false, true}, {true, false, false}}, false},
        {"a closing idle agent does not stop the work", {{true, false, true}, {true, true, false}}, true},
        {"only closing agents", {{true, true, false}}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(zen::agents_working(c.panes), c.working) << c.name;
}

// A phrase lasts 3.5 and fades over 0.35 at both ends. Hover 7.2 is 0.2 into the third phrase, so
// its fade is 0.2 / 0.35; hover 3.4 is 0.1 before the end of the first, so 0.1 / 0.35. Twenty
// phrases make a round of 70, after which the first returns.
TEST(PillPhrase, phrases_follow_each_other_and_fade_in_and_out) {
    struct Case {
        double hover;
        std::string_view phrase;
        double fade;
    } cases[] = {
        {8.75, "Not done yet", 1.0},
        {7.2, "Not done yet", 0.2 / 0.35},
        {3.4, "Sit back and relax", 0.1 / 0.35},
        {0.0, "Sit back and relax", 0.0},
        {3.5 * 20 + 1.0, "Sit back and relax", 1.0},  // the list starts again after twenty
        {3.5 * 19 + 1.0, "Worth the wait", 1.0},
    };
    for (const Case& c : cases) {
        const zen::PillPhrase got = zen::pill_phrase(c.hover);
        EXPECT_EQ(got.text, c.phrase) << c.hover;
        EXPECT_NEAR(got.fade, c.fade, 1e-9) << c.hover;
    }
}

TEST(PillGeometry, sizes_and_place_by_scale) {
    const zen::PillGeometry g = zen::pill_geometry(1.5f);
    EXPECT_EQ(g.width(), 594);
    EXPECT_EQ(g.orb, 84);
    EXPECT_EQ(g.margin, 24);
    // The pill is set one margin in from the right and bottom edges of the area: 1302 and 932
    // here.
    const zen::PillPoint at = zen::pill_position(g, 1920, 1040);
    EXPECT_EQ(at, (zen::PillPoint{1920 - 24 - 594, 1040 - 24 - 84}));
    // The orb is the circle at the right end.
    const std::int32_t cx = at.x + g.phrase_area + 42, cy = at.y + 42;
    EXPECT_TRUE(zen::orb_hovered(g, at, cx, cy));
    // The radius is 42 and the edge itself still counts as hovered.
    EXPECT_TRUE(zen::orb_hovered(g, at, cx + 42, cy));
    // 30² + 30² = 1800 is more than 42² = 1764, so the point is outside the circle although inside
    // its box.
    EXPECT_FALSE(zen::orb_hovered(g, at, cx + 30, cy + 30));  // the box's corner
    EXPECT_FALSE(zen::orb_hovered(g, at, at.x + 10, cy));    // the phrase area
}

TEST(PillPaint, the_orb_at_the_right_and_the_phrase_only_while_hovered) {
    const zen::PillGeometry g = zen::pill_geometry(1.0f);
    render::SizedFont font = zen::load_pill_font(1.0f);
    auto alpha = [](std::uint32_t p) { return p >> 24; };
    const std::vector<std::uint32_t> resting = zen::paint_pill(g, 1.0, false, 0, std::nullopt, font, 1.0f);
    ASSERT_EQ(resting.size(), static_cast<std::size_t>(g.width() * g.orb));
    // The orb's box is the orb's picture, white while agents work, lit once they wait.
    for (bool waiting : {false, true}) {
        // Both renderers get the same time, waiting flag and waiting time; a difference in any of
        // them could make the pictures differ.
        const std::vector<std::uint32_t> orb = zen::render_busy_orb(g.orb, 1.0, waiting, 2.0);
        const std::vector<std::uint32_t> pill = zen::paint_pill(g, 1.0, waiting, 2.0, std::nullopt, font, 1.0f);
        for (std::int32_t y = 0; y < g.orb; ++y)
            for (std::int32_t x = 0; x < g.orb; ++x)
                ASSERT_EQ(pill[static_cast<std::size_t>(y) * g.width() + g.phrase_area + x],
                          orb[static_cast<std::size_t>(y) * g.orb + x]);
    }
    for (std::int32_t y = 0; y < g.orb; ++y)
        for (std::int32_t x = 0; x < g.phrase_area; ++x)
            ASSERT_EQ(resting[static_cast<std::size_t>(y) * g.width() + x], 0u) << x << "," << y;

    // Hover 1.75 is the middle of the first phrase, where the fade is 1, so the bubble has its
    // full alpha: 0.62 * 255 is 158 when cut to a whole number.
    const std::vector<std::uint32_t> hovered = zen::paint_pill(g, 1.0, false, 0, 1.75, font, 1.0f);
    std::uint32_t bubble = 0, brightest = 0;
    for (std::int32_t y = 0; y < g.orb; ++y)
        for (std::int32_t x = 0; x < g.phrase_area; ++x) {
            const std::uint32_t p = hovered[static_cast<std::size_t>(y) * g.width() + x];
            if (alpha(p) == 158) ++bubble;  // the pill's body: 62 % black
            brightest = std::max(brightest, p & 0xFF);
            ASSERT_LE(p & 0xFF, alpha(p));  // premultiplied
        }
    EXPECT_GT(bubble, 200u);
    EXPECT_GT(brightest, 200u);  // white text on it
    // The bubble ends 10 pixels left of the orb.
    const std::size_t mid = static_cast<std::size_t>(g.orb / 2) * g.width();
    // 5 pixels left of the orb lies in the gap, 14 pixels left lies in the bubble.
    EXPECT_EQ(hovered[mid + g.phrase_area - 5], 0u);
    EXPECT_NE(hovered[mid + g.phrase_area - 14], 0u);
}

}  // namespace

TEST(PillAlertMode, the_orb_fills_the_alert_cards_icon_square_at_every_scale) {
    for (float scale : {1.0f, 1.25f, 1.5f, 1.75f, 2.0f}) {
        // Some scales give half pixels, and lround takes them away from zero: 38 * 1.25 = 47.5
        // becomes 48, and 38 * 1.75 = 66.5 becomes 67.
        const auto d = static_cast<std::int32_t>(std::lround(38 * scale));
        const zen::OrbAnchor anchor = zen::alert_icon_anchor(1000, 700, d, scale);
        EXPECT_EQ(zen::alert_orb_place(anchor, scale), (zen::OrbPlace{1000, 700, d})) << scale;
    }
}

// The orb is the dot, 8 pixels at scale 1, plus the anchor's last number: 8 + 4 = 12, and its top
// is 200 + (30 - 12) / 2 = 209. The left edge lies half a dot before the anchor. At 1.5 that is
// 100 - 6 = 94, with size 12 + 4 = 16 and top 200 + (30 - 16) / 2 = 207.
TEST(PillAlertMode, a_band_centres_the_orb_and_halves_round_toward_zero) {
    struct Case {
        zen::OrbAnchor anchor;
        float scale;
        zen::OrbPlace place;
    };
    const Case cases[] = {
        {{100, 200, 30, 4}, 1.0f, {96, 209, 12}},
        {{100, 200, 13, 0}, 1.0f, {96, 202, 8}},    // (13 - 8) / 2 = 2
        {{100, 200, 5, 0}, 1.0f, {96, 199, 8}},     // (5 - 8) / 2 = -1, not -2
        {{100, 200, 30, 4}, 1.5f, {94, 207, 16}},   // the dot is 12 pixels
    };
    for (const Case& c : cases) EXPECT_EQ(zen::alert_orb_place(c.anchor, c.scale), c.place);
}

// A name is used when all entries agree, however many there are; different names or an empty list
// give a general phrase. The given text replaces the second phrase alone: 4.5 falls in its slot,
// 8.0 already in the third.
TEST(PillPhrase, the_second_phrase_names_the_agents_at_work) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(zen::still_working_phrase(V{"Claude"}), "Claude is still working");
    EXPECT_EQ(zen::still_working_phrase(V{"Codex", "Codex"}), "Codex is still working");
    EXPECT_EQ(zen::still_working_phrase(V{"Claude", "Codex"}), "Your agents are still working");
    EXPECT_EQ(zen::still_working_phrase(V{}), "Your agent is still working");
    EXPECT_EQ(zen::pill_phrase(3.5 + 1.0, "Codex is still working").text, "Codex is still working");
    EXPECT_EQ(zen::pill_phrase(7.0 + 1.0, "Codex is still working").text, "Not done yet");
}
