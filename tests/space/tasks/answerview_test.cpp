// The Manager's answer card drawn in headless frames.
#include "space/tasks/answerview.h"

#include <gtest/gtest.h>

#include "tests/ui/page_screen.h"

namespace {

using namespace tasks;
using quorl::testing::find_text;
using quorl::testing::PageScreen;

// Draws one answer card on an 800 by 600 page. The build callback reads the members whenever it
// runs, so a test changes inputs, answer or state and then runs frames to see the effect, while
// clicks and keys end up in actions. The callback holds this, so the object must not move.
struct AnswerScreen {
    PageScreen screen{800, 600};
    std::vector<quorl::MarkdownBlock> blocks = quorl::parse_markdown("It runs with **make**.");
    PendingAnswer answer;
    AnswerInputs inputs;
    AnswerState state;
    CardActions actions;
    AnswerScreen() {
        // The header skips the two blank lines and shows the third, the first one with text in it.
        answer.question = "\n  \nHow do I build it?\nwith details";
        answer.answer = "It runs with **make**.";
        answer.blocks = blocks;
        answer.id = 1;
        screen.build = [this](quorl::Ctx& ctx) { answer_card(ctx, inputs, answer, state, actions); };
        screen.frames(2);
    }
    bool shows(std::string_view text) const { return find_text(screen.ctx, text) != nullptr; }
    void click_text(std::string_view text) {
        const quorl::Node* node = find_text(screen.ctx, text);
        // A failed ASSERT leaves only this helper, before node is used; the calling test goes on.
        ASSERT_NE(node, nullptr) << text;
        screen.click({node->x, node->y, node->w, node->h});
    }
};

}  // namespace

TEST(AnswerView, HeaderBodyAndTheTaskButtonByHeight) {
    AnswerScreen s;
    EXPECT_TRUE(s.shows("The Manager answered"));
    EXPECT_TRUE(s.shows("How do I build it?"));
    EXPECT_TRUE(s.shows("Make it a task"));
    s.answer.read_only = true;
    s.screen.frames(2);
    EXPECT_TRUE(s.shows("How do I build it? · read the code only, nothing was changed"));
    s.click_text("Make it a task");
    ASSERT_EQ(s.actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<act::AnswerAsTask>(s.actions[0]));

    s.inputs.available_height = 239;
    s.screen.frames(2);
    EXPECT_FALSE(s.shows("Make it a task"));
    // Without the button the body gets 239 - 104 = 135. At 240 it gets 240 - 116 = 124, so one
    // more unit of height makes the body 11 smaller. At 100, taking off 104 would leave less than
    // nothing, and the body stays at 36.
    EXPECT_EQ(answer_body_height(239), 135);
    EXPECT_EQ(answer_body_height(240), 124);
    EXPECT_EQ(answer_body_height(100), 36);
}

TEST(AnswerView, ReplySendsTheTrimmedTextAndANewAnswerEmptiesIt) {
    AnswerScreen s;
    s.state.reply = "   ";
    s.screen.frames(2);
    s.screen.key(quorl::kKeyEnter);
    EXPECT_TRUE(s.actions.empty());
    s.state.reply = "  and on Windows?  ";
    s.screen.frames(2);
    // Into the reply field, at the card's foot, then Enter.
    const quorl::Rect card = quorl::rect_of(s.screen.ctx, quorl::id_from_label(s.screen.ctx, "answer-card"));
    ASSERT_GT(card.height, 0);
    // The click puts the keyboard in the reply field, so that the Enter after it sends the reply.
    s.screen.click(card.x + 60, card.y + card.height - 28);
    s.screen.key(quorl::kKeyEnter);
    ASSERT_EQ(s.actions.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<act::ReplyToAnswer>(s.actions[0]));
    EXPECT_EQ(std::get<act::ReplyToAnswer>(s.actions[0]).text, "and on Windows?");
    EXPECT_EQ(s.state.reply, "");

    // A draft belongs to one answer: a single frame with another id clears it.
    s.state.reply = "draft";
    s.answer.id = 2;
    s.screen.frame();
    EXPECT_EQ(s.state.reply, "");
}
