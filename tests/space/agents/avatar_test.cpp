#include "space/agents/avatar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "tests/ui/widget_screen.h"

namespace {

using agents::AvatarLook;
using agents::CrewMember;
using quorl::Rect;

struct Extent {
    float left = std::numeric_limits<float>::max(), top = left, right = -left, bottom = -left;
    int boxes = 0;
};

Extent extent_of(const std::vector<agents::SpriteBox>& boxes, std::optional<std::uint32_t> colour = std::nullopt) {
    Extent e;
    for (const agents::SpriteBox& b : boxes) {
        if (colour && b.colour != *colour) continue;
        e.left = std::min(e.left, b.rect.x);
        e.top = std::min(e.top, b.rect.y);
        e.right = std::max(e.right, b.rect.x + b.rect.width);
        e.bottom = std::max(e.bottom, b.rect.y + b.rect.height);
        ++e.boxes;
    }
    return e;
}

TEST(Avatar, SpritePixelIsAWholeNumberOfDevicePixels) {
    struct Row {
        float size, scale, pixel;
    };
    const Row rows[] = {{26, 1, 2}, {24, 1, 1}, {12, 1, 1}, {26, 2, 2}, {20, 1.5f, 2.0f / 1.5f}, {26, 0.25f, 2}};
    for (const Row& row : rows) {
        const Rect box{10, 20, row.size, row.size};
        EXPECT_FLOAT_EQ(agents::sprite_pixel(box, row.scale), row.pixel) << row.size << " at " << row.scale;
        const Extent e = extent_of(agents::sprite_boxes(box, 0x336699, row.scale, false));
        EXPECT_NEAR(e.right - e.left, 12 * row.pixel, 1e-4) << row.size;
        EXPECT_NEAR(e.bottom - e.top, 9 * row.pixel, 1e-4) << row.size;
        // Centred in the box, on whole device pixels.
        const float scale = std::max(row.scale, 0.5f);
        EXPECT_NEAR(e.left * scale, std::round(e.left * scale), 1e-3);
        EXPECT_NEAR(e.left - box.x, (box.width - 12 * row.pixel) / 2, 1.0f / scale);
    }
}

TEST(Avatar, EyesCloseIntoOneDarkLineAndBobLiftsOneRow) {
    const Rect box{0, 0, 26, 26};  // 2-unit sprite pixels
    const auto open = agents::sprite_boxes(box, 0x336699 | agents::kLookEyesOpen, 1, false);
    const auto closed = agents::sprite_boxes(box, 0x336699, 1, false);
    EXPECT_EQ(extent_of(open, 0xFFFFFF).boxes, 2);  // one white glint an eye
    EXPECT_EQ(extent_of(closed, 0xFFFFFF).boxes, 0);
    const Extent eyes = extent_of(closed, agents::kEyeColour);
    EXPECT_FLOAT_EQ(eyes.bottom - eyes.top, 2);  // one sprite row: the eye row
    const Extent open_eyes = extent_of(open, agents::kEyeColour);
    EXPECT_FLOAT_EQ(open_eyes.bottom - open_eyes.top, 4);

    const Extent still = extent_of(closed);
    const Extent bobbing = extent_of(agents::sprite_boxes(box, 0x336699 | agents::kLookBob, 1, false));
    EXPECT_FLOAT_EQ(still.top - bobbing.top, 2);

    // Equal runs of following rows merge: shape A's rows 6 and 7 are one box.
    const auto merged = std::ranges::count_if(closed, [](const agents::SpriteBox& b) {
        return b.colour == 0x336699 && b.rect.width == 24 && b.rect.height >= 4;
    });
    EXPECT_GE(merged, 1);
    const auto shadowed = agents::sprite_boxes(box, 0x336699, 1, true);
    EXPECT_EQ(shadowed.size(), 2 * closed.size());
    EXPECT_EQ(shadowed.front().colour, 0u);
    EXPECT_FLOAT_EQ(extent_of(shadowed, 0).left - still.left, 2);
}

TEST(Avatar, IdleNeverBlinksAndWorkersTakeTurns) {
    const CrewMember member = agents::new_crew_member("backend", "Theo", "Backend engineer", 0x34B27B);
    int differ_bob = 0, blinks = 0;
    for (int frame = 0; frame < 600; ++frame) {
        const double t = frame / 60.0;
        for (bool dimmed : {false, true}) {
            const AvatarLook idle = agents::member_look(member, false, 1, t, false, dimmed);
            EXPECT_EQ(idle & (agents::kLookEyesOpen | agents::kLookBob), 0u) << t;
        }
        const AvatarLook a = agents::member_look(member, true, 1, t, false, false);
        const AvatarLook b = agents::member_look(member, true, 2, t, false, false);
        differ_bob += (a & agents::kLookBob) != (b & agents::kLookBob);
        blinks += !(a & agents::kLookEyesOpen);
        EXPECT_FALSE(!(a & agents::kLookEyesOpen) && !(b & agents::kLookEyesOpen)) << "both blink at " << t;
    }
    EXPECT_GT(differ_bob, 0);
    EXPECT_GT(blinks, 0);
    EXPECT_EQ(agents::member_look(member, false, 1, 0, false, true) & 0xFFFFFF, agents::kIdleGrey);
    EXPECT_EQ(agents::member_look(member, true, 1, 0, false, true) & 0xFFFFFF, 0x34B27Bu);
}

TEST(Avatar, ShapeFollowsTheToolAndTheDefault) {
    struct Row {
        agents::AgentKind tool;
        bool default_is_codex, shape_b;
    };
    const Row rows[] = {{agents::AgentKind::None, false, false}, {agents::AgentKind::None, true, true},
                        {agents::AgentKind::Codex, false, true}, {agents::AgentKind::ClaudeCode, true, false}};
    for (const Row& row : rows) {
        CrewMember member = agents::new_crew_member("x", "x", "", 1);
        member.tool = row.tool;
        const AvatarLook look = agents::member_look(member, false, 1, 0, row.default_is_codex, false);
        EXPECT_EQ((look & agents::kLookShapeB) != 0, row.shape_b);
    }
}

std::vector<const quorl::DrawVertex*> vertices_of(const quorl::Ctx& ctx, std::uint32_t rrggbb) {
    std::vector<const quorl::DrawVertex*> found;
    for (const quorl::DrawVertex& v : ctx.draw.vertices)
        if (v.colour == quorl::hex(rrggbb)) found.push_back(&v);
    return found;
}

TEST(Avatar, FramePaintsAWorkingAvatarAndAsksForItsNextBeat) {
    const CrewMember member = agents::new_crew_member("backend", "Theo", "Backend engineer", 0x34B27B);
    bool visible = true;
    quorl::testing::WidgetScreen s(
        [&](quorl::Ctx& ctx) { agents::crew_avatar(ctx, member, true, 1, 26, visible, false); });
    s.frame();
    const quorl::Rect r = quorl::rect_of(s.ctx, quorl::id_from_label(s.ctx, "avatar"));
    EXPECT_FLOAT_EQ(r.width, 26);
    EXPECT_FLOAT_EQ(r.height, 26);
    EXPECT_FALSE(vertices_of(s.ctx, 0x34B27B).empty());
    EXPECT_GE(s.ctx.repaint_delay, 0);
    EXPECT_LE(s.ctx.repaint_delay, 0.18f);
    visible = false;
    s.frame();
    EXPECT_TRUE(vertices_of(s.ctx, 0x34B27B).empty());
    EXPECT_EQ(agents::avatar_tooltip(member, true), "Theo, Backend engineer \u00b7 working");
    EXPECT_EQ(agents::avatar_tooltip(agents::new_crew_member("custom", "Agent 5", "", 1), false), "Agent 5 \u00b7 idle");
}

agents::AvatarMotion laid_out_motion() {
    agents::AvatarMotion motion;
    motion.places = {{true, 0}, {true, 10}, {false, 0}};
    motion.place_rects[{10, 1}] = Rect{0, 0, 26, 26};
    motion.place_rects[{20, 1}] = Rect{100, 0, 26, 26};
    motion.resting_rects[1] = Rect{0, 200, 26, 26};
    return motion;
}

TEST(Avatar, AMemberWalksToItsNewStation) {
    agents::AvatarMotion motion = laid_out_motion();
    agents::AvatarPlaces moved = motion.places;
    moved[1] = {true, 20};
    agents::update_avatar_motion(motion, moved, 5.0, true);
    ASSERT_EQ(motion.moves.size(), 1u);
    EXPECT_EQ(motion.places, moved);
    auto halfway = agents::avatar_point(motion, 1, 5.0 + agents::kWalkSeconds / 2);
    ASSERT_TRUE(halfway);
    EXPECT_FLOAT_EQ(halfway->x, 50);
    auto end = agents::avatar_point(motion, 1, 5.0 + 10);
    ASSERT_TRUE(end);
    EXPECT_FLOAT_EQ(end->x, 100);
    agents::update_avatar_motion(motion, moved, 5.0 + agents::kWalkSeconds, true);
    EXPECT_TRUE(motion.moves.empty());
}

TEST(Avatar, CrewSizeChangeStartsNoWalk) {
    agents::AvatarMotion motion = laid_out_motion();
    agents::AvatarPlaces moved = motion.places;
    moved[1] = {true, 20};
    agents::update_avatar_motion(motion, moved, 5.0, true);
    ASSERT_EQ(motion.moves.size(), 1u);
    agents::AvatarPlaces grown = {{true, 0}, {false, 0}, {false, 0}, {true, 20}};
    agents::update_avatar_motion(motion, grown, 5.1, true);
    EXPECT_TRUE(motion.moves.empty());
    EXPECT_EQ(motion.places, grown);
}

TEST(Avatar, MovesWaitForTheirTargetAndGiveUp) {
    agents::AvatarMotion motion = laid_out_motion();
    agents::AvatarPlaces moved = motion.places;
    moved[1] = {true, 30};  // a station not laid out yet
    agents::update_avatar_motion(motion, moved, 5.0, true);
    ASSERT_EQ(motion.moves.size(), 1u);
    EXPECT_FALSE(agents::avatar_point(motion, 1, 5.2));
    agents::update_avatar_motion(motion, moved, 6.0, true);
    EXPECT_EQ(motion.moves.size(), 1u);  // still waiting
    agents::update_avatar_motion(motion, moved, 6.5, true);
    EXPECT_TRUE(motion.moves.empty());  // 1.45 s after it was made

    agents::AvatarMotion quiet = laid_out_motion();
    agents::update_avatar_motion(quiet, moved, 5.0, false);
    EXPECT_TRUE(quiet.moves.empty());
}

}  // namespace
