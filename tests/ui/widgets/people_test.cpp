// Chat messages and avatar stacks: appearing messages, per-place state,
// status lines, bubble corners, overflow and away people.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/people.h"

namespace quorl {
namespace {

using testing::WidgetScreen;

const Node& row_of(const WidgetScreen& s, std::string_view text) {
    const Node* t = s.text_node(text);
    // text -> bubble -> column -> row
    return s.ctx.nodes[s.ctx.nodes[s.ctx.nodes[t->parent].parent].parent];
}

TEST(ChatMessage, early_messages_show_at_once_and_later_ones_fade_in_rising) {
    bool second = false;
    WidgetScreen s([&](Ctx& ctx) {
        chat_message(ctx, "hello");
        if (second) chat_message(ctx, "later");
    });
    s.frames(3);
    EXPECT_FLOAT_EQ(row_of(s, "hello").opacity, 1);
    second = true;
    s.frame();
    const Node& fresh = row_of(s, "later");
    EXPECT_LT(fresh.opacity, 0.5f); // one sixtieth of a second into its fade
    EXPECT_GT(fresh.translate_y, 4);
    for (int i = 0; i < 40; ++i) s.frame();
    EXPECT_FLOAT_EQ(row_of(s, "later").opacity, 1);
    EXPECT_FLOAT_EQ(row_of(s, "later").translate_y, 0);
}

TEST(ChatMessage, the_same_text_elsewhere_has_its_own_state) {
    int copies = 1;
    std::vector<float> opacities;
    WidgetScreen s([&](Ctx& ctx) {
        for (int i = 0; i < copies; ++i) chat_message(ctx, "same");
    });
    s.frames(3);
    copies = 2;
    s.frame();
    for (const Node& n : s.ctx.nodes)
        if (n.direction == Direction::Row && n.justify == Justify::Start && n.opacity < 1.0f) opacities.push_back(n.opacity);
    EXPECT_EQ(opacities.size(), 1u); // only the new copy fades in
}

TEST(ChatMessage, own_messages_sit_right_with_status_unless_a_compact_follow_up) {
    struct Case {
        bool compact, show_avatar, status_line;
    } cases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        ChatMessageOptions o;
        o.mine = true;
        o.status = "Sent";
        o.time = "9:41";
        o.compact = c.compact;
        o.show_avatar = c.show_avatar;
        WidgetScreen s([&](Ctx& ctx) { chat_message(ctx, "mine", o); });
        s.frame();
        const Node& r = row_of(s, "mine");
        EXPECT_EQ(r.justify, Justify::End);
        EXPECT_FLOAT_EQ(r.padding[kTop], c.compact ? 2 : 10);
        EXPECT_EQ(s.text_node("Sent 9:41") != nullptr, c.status_line);
        const Node& bubble = s.ctx.nodes[s.text_node("mine")->parent];
        EXPECT_FLOAT_EQ(bubble.radii[1], c.compact ? 6 : 18);
        EXPECT_FLOAT_EQ(bubble.radii[2], c.show_avatar ? 18 : 6);
        EXPECT_EQ(bubble.background, s.ctx.theme.palette[kSolid]); // no accent chosen
    }
}

TEST(ChatMessage, others_get_avatar_or_spacer_and_author_line) {
    ChatMessageOptions o;
    o.author = "Ada";
    o.time = "9:40";
    o.show_avatar = true;
    WidgetScreen s([&](Ctx& ctx) { chat_message(ctx, "theirs", o); });
    s.frame();
    EXPECT_NE(s.text_node("A"), nullptr); // the avatar's initials
    EXPECT_NE(s.text_node("Ada"), nullptr);
    EXPECT_NE(s.text_node("9:40"), nullptr);
    const Node& r = row_of(s, "theirs");
    EXPECT_EQ(r.justify, Justify::Start);
    EXPECT_FLOAT_EQ(s.ctx.nodes[r.first_child].w, 28);
}

TEST(AvatarStack, shows_at_most_the_maximum_and_counts_the_rest) {
    struct Case {
        std::size_t people;
        int maximum;
        std::size_t faces;
        const char* more;
    } cases[] = {{7, 5, 5, "+2"}, {7, 0, 5, "+2"}, {3, 5, 3, nullptr}, {4, 2, 2, "+2"}};
    std::vector<std::string> names = {"Ann", "Ben", "Cal", "Dee", "Eve", "Fay", "Gus"};
    for (const Case& c : cases) {
        std::vector<StackPerson> people;
        for (std::size_t i = 0; i < c.people; ++i) people.push_back({names[i]});
        WidgetScreen s([&](Ctx& ctx) { avatar_stack(ctx, "crew", people, c.maximum); });
        s.frame();
        std::size_t faces = 0;
        for (std::size_t i = 0; i < c.people; ++i) faces += s.text_node(names[i].substr(0, 1)) != nullptr;
        EXPECT_EQ(faces, c.faces) << c.people << "/" << c.maximum;
        if (c.more)
            EXPECT_NE(s.text_node(c.more), nullptr);
        else
            EXPECT_EQ(s.text_node("+0"), nullptr);
    }
}

TEST(AvatarStack, away_people_are_dimmed_with_a_strong_ring_and_hover_spreads) {
    std::vector<StackPerson> people = {{"Ann", 0, hex(0xff0000), true}, {"Ben", 0, hex(0xff0000), false}};
    WidgetScreen s([&](Ctx& ctx) { avatar_stack(ctx, "crew", people); });
    s.frames(2);
    const Node* ann = s.text_node("A");
    const Node& ann_face = s.ctx.nodes[ann->parent];
    const Node& ann_ring = s.ctx.nodes[ann_face.parent];
    EXPECT_FLOAT_EQ(ann_face.opacity, 0.55f);
    EXPECT_EQ(ann_ring.border_colour, s.ctx.theme.palette[kBorderStrong]);
    const Node& ben_ring = s.ctx.nodes[s.ctx.nodes[s.text_node("B")->parent].parent];
    EXPECT_EQ(ben_ring.border_colour, hex(0xff0000));

    std::uint32_t id = id_from_label(s.ctx, "crew");
    Rect r = rect_of(s.ctx, id);
    auto stack_gap = [&] {
        for (const Node& n : s.ctx.nodes)
            if (n.id == id) return n.gap;
        return 999.0f;
    };
    float collapsed = stack_gap();
    EXPECT_LT(collapsed, 0);
    s.move(r.x + 5, r.y + r.height / 2);
    for (int i = 0; i < 60; ++i) s.frame();
    EXPECT_FLOAT_EQ(state<AvatarStackState>(s.ctx, id).spread, 1);
    EXPECT_FLOAT_EQ(stack_gap(), 4);

    // Resting on the first face names it, away.
    Rect face = rect_of(s.ctx, s.ctx.nodes[ann_ring.parent].id);
    ASSERT_GT(face.width, 0);
    s.move(face.x + face.width / 2, face.y + face.height / 2);
    for (int i = 0; i < 60; ++i) s.frame();
    EXPECT_EQ(s.ctx.tooltip.text, "Ann (away)");
}

} // namespace
} // namespace quorl
