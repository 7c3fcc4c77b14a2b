// Typed text between the window and the frame: shortcuts against AltGr
// characters, and text that outgrows one frame's input buffer.
#include <gtest/gtest.h>

#include <string>

#include "ui/quorl.h"
#include "ui/typing.h"

namespace quorl {
namespace {

TEST(Typing, modifiers_decide_text_or_shortcut) {
    struct Case {
        const char* text;
        std::uint32_t mods;
        TypedRoute::Kind kind;
        Key key;
    };
    const Case cases[] = {
        {"a", 0, TypedRoute::kText, kKeyNone},
        {"c", kCtrl, TypedRoute::kShortcut, kKeyC},
        {"Z", kAlt, TypedRoute::kShortcut, kKeyZ},
        {"7", kCtrl, TypedRoute::kShortcut, kKey7},
        {"@", kCtrl, TypedRoute::kDrop, kKeyNone},
        {"@", kCtrl | kAlt, TypedRoute::kText, kKeyNone},           // AltGr+Q on a German keyboard
        {"\xE2\x82\xAC", kCtrl | kAlt, TypedRoute::kText, kKeyNone}, // AltGr+E: the euro sign
        {"\xC5\x82", kCtrl | kAlt, TypedRoute::kText, kKeyNone},     // AltGr+L on a Polish keyboard
        {"e", kCtrl | kAlt, TypedRoute::kShortcut, kKeyE},
    };
    for (const Case& c : cases) {
        TypedRoute r = route_typed_text(c.text, c.mods);
        EXPECT_EQ(r.kind, c.kind) << c.text << " mods " << c.mods;
        EXPECT_EQ(r.key, c.key) << c.text << " mods " << c.mods;
    }
}

TEST(Typing, text_beyond_the_buffer_waits_for_later_frames) {
    TypedQueue queue;
    std::string frame;
    const std::string pasted_by_ime = std::string(6, 'a') + "\xC3\xA9" + "bc";
    queue_typed_text(queue, frame, 7, pasted_by_ime);
    EXPECT_EQ(frame, "aaaaaa"); // "é" would be split, so it waits whole
    queue_typed_text(queue, frame, 7, "d");
    EXPECT_EQ(frame, "aaaaaa"); // later typing keeps its place behind
    frame.clear();
    EXPECT_TRUE(take_queued_text(queue, frame, 3));
    EXPECT_EQ(frame, "\xC3\xA9" "b");
    frame.clear();
    EXPECT_FALSE(take_queued_text(queue, frame, 7));
    EXPECT_EQ(frame, "cd");

    // Control bytes never reach the text.
    TypedQueue q2;
    std::string f2;
    queue_typed_text(q2, f2, 10, "a\x01\x7F" "b");
    EXPECT_EQ(f2, "ab");
}

TEST(Typing, a_frame_context_keeps_what_one_frame_cannot_take) {
    Ctx ctx(CtxConfig{.skip_fonts = true});
    const std::string burst(kMaxTextInput + 10, 'k');
    type_text(ctx, burst, 0);
    EXPECT_EQ(ctx.text_input.size(), kMaxTextInput);
    type_text(ctx, "\xE2\x82\xAC", kCtrl | kAlt); // AltGr+E waits behind the burst
    type_text(ctx, "v", kCtrl);
    EXPECT_EQ(ctx.key_presses[kKeyV], 1);
    ctx.text_input.clear(); // the next frame's fresh buffer
    carry_typed_text(ctx);
    EXPECT_EQ(ctx.text_input, std::string(10, 'k') + "\xE2\x82\xAC");
    ctx.repaint_requested = false;
    ctx.text_input.clear();
    carry_typed_text(ctx); // nothing waits: no extra frame
    EXPECT_TRUE(ctx.text_input.empty());
    EXPECT_FALSE(ctx.repaint_requested);
}

} // namespace
} // namespace quorl
