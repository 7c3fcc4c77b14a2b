/*
 * Drives the notch's state by hand, without a window, fonts or a real clock. Pointer events go
 * through handle_notch_event, which changes the state and returns an action for the caller; time
 * passes through advance_notch, which takes the current capsule list and settles cards, fades and
 * gestures. Both work on one NotchState, so the input tests alternate them. The other tests check
 * paging, wake times and the ease curve.
 */
#include "space/zen/notch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using zen::HitKind;
using zen::NotchActionKind;
using zen::NotchPointerKind;

const zen::NotchTime t0{std::chrono::seconds(1000)};

// A Zen notch with capsules 1..n in a row of 20-pixel hit boxes, a face at
// x 0..10, and (when asked) a card body below them.
struct Fixture {
    zen::NotchState notch = zen::new_notch_state(t0, 42);
    std::vector<zen::NotchCapsule> capsules;
    zen::NotchTime now = t0;

    // Ids start at 1, and capsule i covers x from 20 * i to 20 * i + 20: capsule 2 lies at 40 to
    // 60. The hit list and the tray anchor are filled in here because nothing is painted in these
    // tests.
    explicit Fixture(std::size_t n, bool zen_mode = true) {
        notch.zen = zen_mode;
        for (std::size_t i = 0; i < n; ++i) capsules.push_back({i + 1, false, false});
        notch.hits.push_back({0, 0, 10, 10, HitKind::Face, 0});
        for (std::size_t i = 0; i < n; ++i)
            notch.hits.push_back({static_cast<std::int32_t>(20 + 20 * i), 0, 20, 10, HitKind::Capsule, i + 1});
        notch.tray_anchor = {500, 44};
    }
    void add_card() { notch.hits.push_back({0, 20, 400, 100, HitKind::CardBody, 0}); }
    // Wheel and RightClick are sent with 0, 0, a point on the face, so what they do rests on the
    // part the last Move reached. The clock stands still during an event.
    zen::NotchAction event(NotchPointerKind kind, std::int32_t x = 0, std::int32_t y = 0, float delta = 0) {
        return zen::handle_notch_event(notch, {kind, x, y, delta}, capsules.size(), now);
    }
    zen::NotchAction move_to_capsule(std::size_t i) { return event(NotchPointerKind::Move, 25 + 20 * int(i - 1), 5); }
    void advance(std::chrono::milliseconds by, bool preview = true) {
        now += by;
        zen::advance_notch(notch, capsules, preview, now);
    }
};

}  // namespace

TEST(NotchPaging, wraps_at_both_ends_and_stays_put_within_a_page) {
    struct Case {
        std::size_t count, per_page, offset;
        bool forward;
        std::uint64_t expected;
    };
    // The last offset is count less per_page, not a multiple of the page: with 12 capsules at 5 a
    // page, forward goes 0, 5, 7 and then 0, and back goes 7, 2, 0 and then 7. When all fit on one
    // page the result is 0, even from a stale offset of 3.
    const Case cases[] = {
        {12, 5, 0, true, 5},  {12, 5, 5, true, 7},  {12, 5, 7, true, 0},  {12, 5, 0, false, 7},
        {12, 5, 7, false, 2}, {12, 5, 2, false, 0}, {5, 5, 0, true, 0},   {5, 5, 3, true, 0},
        {6, 5, 0, true, 1},   {6, 5, 1, true, 0},   {6, 5, 1, false, 0},
    };
    for (const Case& c : cases) {
        zen::NotchState notch;
        notch.per_page = c.per_page;
        notch.scroll_offset = c.offset;
        if (c.forward) zen::page_forward(notch, c.count);
        else zen::page_back(notch, c.count);
        EXPECT_EQ(notch.scroll_offset, c.expected) << c.count << " " << c.offset << " " << c.forward;
    }
}

TEST(NotchInput, hovering_a_capsule_opens_its_card_unless_it_floats) {
    Fixture f(3);
    EXPECT_EQ(f.move_to_capsule(2), (zen::NotchAction{NotchActionKind::CardOpened, 2, {}}));
    EXPECT_EQ(f.notch.card_open, 2u);
    EXPECT_TRUE(f.notch.hand_cursor);
    EXPECT_EQ(f.move_to_capsule(2).kind, NotchActionKind::None);  // the same capsule again
    f.capsules[2].shown = true;
    // handle_notch_event gets only the number of capsules, so the shown flag must reach the state
    // through an advance before the pointer moves.
    f.advance(16ms);
    EXPECT_EQ(f.move_to_capsule(3).kind, NotchActionKind::Redraw);
    EXPECT_FALSE(f.notch.card_open);
}

TEST(NotchInput, leaving_keeps_the_card_for_a_moment_and_coming_back_keeps_it) {
    Fixture f(3);
    f.move_to_capsule(1);
    f.advance(16ms);
    EXPECT_EQ(f.event(NotchPointerKind::Leave).kind, NotchActionKind::Redraw);
    f.advance(200ms);
    EXPECT_EQ(f.notch.card_open, 1u);
    f.move_to_capsule(1);  // back within 300 ms
    // Coming back must cancel the pending close: 600 ms have now passed since the pointer left,
    // twice the 300 ms of grace.
    f.advance(400ms);
    EXPECT_EQ(f.notch.card_open, 1u);
    f.event(NotchPointerKind::Leave);
    EXPECT_EQ(zen::notch_next_wake(f.notch), f.notch.next_frame);
    f.advance(310ms);
    EXPECT_FALSE(f.notch.card_open);
    EXPECT_EQ(f.notch.card_target, 1u);  // still fading out
    // card_open goes first and card_target stays for the fade; 60 frames of 16 ms, 960 ms in all,
    // must be enough to finish it.
    for (int i = 0; i < 60; ++i) f.advance(16ms);
    EXPECT_FALSE(f.notch.card_target);
}

TEST(NotchInput, the_card_goes_at_once_outside_zen_and_when_its_terminal_goes) {
    Fixture closed(3, false);
    closed.move_to_capsule(1);
    closed.event(NotchPointerKind::Leave);
    EXPECT_FALSE(closed.notch.card_open);

    Fixture f(3);
    f.move_to_capsule(3);
    // A card whose capsule is gone may not fade: both fields must be clear after a single frame.
    f.capsules.pop_back();
    f.advance(16ms);
    EXPECT_FALSE(f.notch.card_open);
    EXPECT_FALSE(f.notch.card_target);
    f.move_to_capsule(1);
    f.advance(16ms, false);  // no preview could be built
    EXPECT_FALSE(f.notch.card_target);
}

TEST(NotchInput, the_card_body_keeps_the_arrow_and_the_wheel_in_zen) {
    Fixture f(8);
    f.notch.per_page = 5;
    f.add_card();
    f.move_to_capsule(1);
    EXPECT_EQ(f.event(NotchPointerKind::Move, 100, 50).kind, NotchActionKind::Redraw);
    EXPECT_FALSE(f.notch.hand_cursor);
    EXPECT_EQ(f.event(NotchPointerKind::Wheel, 0, 0, -1).kind, NotchActionKind::None);
    EXPECT_EQ(f.notch.scroll_offset, 0u);
    // The body's own hit value is 0, so the id 1 comes from the open card.
    EXPECT_EQ(f.event(NotchPointerKind::Click, 100, 50), (zen::NotchAction{NotchActionKind::Float, 1, {}}));
    f.move_to_capsule(2);
    EXPECT_EQ(f.event(NotchPointerKind::Wheel, 0, 0, -1).kind, NotchActionKind::Redraw);
    // With 8 capsules at 5 a page the last offset is 8 - 5 = 3.
    EXPECT_EQ(f.notch.scroll_offset, 3u);
    EXPECT_EQ(f.event(NotchPointerKind::Wheel, 0, 0, -1).kind, NotchActionKind::Redraw);
    EXPECT_EQ(f.notch.scroll_offset, 0u);  // forward on the last page: the first
    EXPECT_EQ(f.event(NotchPointerKind::Wheel, 0, 0, 1).kind, NotchActionKind::Redraw);
    EXPECT_EQ(f.notch.scroll_offset, 3u);  // back on the first page: the last
}

TEST(NotchInput, the_closed_notch_pages_only_from_seven_capsules) {
    Fixture six(6, false);
    EXPECT_EQ(six.event(NotchPointerKind::Wheel, 0, 0, -1).kind, NotchActionKind::None);
    Fixture seven(7, false);
    EXPECT_EQ(seven.event(NotchPointerKind::Wheel, 0, 0, -1).kind, NotchActionKind::Redraw);
    // Six fit on the closed notch's page, so the seventh moves the offset by just 7 - 6 = 1.
    EXPECT_EQ(seven.notch.scroll_offset, 1u);
    EXPECT_EQ(seven.event(NotchPointerKind::Wheel, 0, 0, 0).kind, NotchActionKind::None);
}

TEST(NotchInput, clicks_by_mode_and_the_tray_menu_from_the_face_or_the_closed_notch) {
    Fixture f(2);
    f.notch.hits.push_back({300, 0, 20, 10, HitKind::Close, 0});
    f.notch.hits.push_back({330, 0, 20, 10, HitKind::Plus, 0});
    f.notch.hits.push_back({0, 20, 50, 20, HitKind::Kill, 2});
    EXPECT_EQ(f.event(NotchPointerKind::Click, 25, 5), (zen::NotchAction{NotchActionKind::Float, 1, {}}));
    // Part and action names cross: the Close part gives Leave, while Close is the action of the
    // Kill part, with the id held in that region.
    EXPECT_EQ(f.event(NotchPointerKind::Click, 305, 5).kind, NotchActionKind::Leave);
    EXPECT_EQ(f.event(NotchPointerKind::Click, 335, 5).kind, NotchActionKind::NewTerminal);
    EXPECT_EQ(f.event(NotchPointerKind::Click, 5, 25), (zen::NotchAction{NotchActionKind::Close, 2, {}}));
    EXPECT_EQ(f.event(NotchPointerKind::Click, 900, 900).kind, NotchActionKind::None);
    f.event(NotchPointerKind::Move, 25, 5);
    // In Zen mode a capsule under the pointer gives no tray menu; the face, tried next, does.
    EXPECT_EQ(f.event(NotchPointerKind::RightClick).kind, NotchActionKind::None);
    f.event(NotchPointerKind::Move, 5, 5);
    EXPECT_TRUE(f.notch.gesture.running);  // the face blinks at the pointer
    EXPECT_FALSE(f.notch.gesture.glance);
    EXPECT_EQ(f.event(NotchPointerKind::RightClick), (zen::NotchAction{NotchActionKind::TrayMenu, 0, {500, 44}}));

    Fixture closed(2, false);
    EXPECT_EQ(closed.event(NotchPointerKind::Click, 45, 5), (zen::NotchAction{NotchActionKind::LeaveTo, 2, {}}));
    EXPECT_EQ(closed.event(NotchPointerKind::Click, 5, 5).kind, NotchActionKind::Redraw);
    EXPECT_TRUE(closed.notch.gesture.glance);
    // The closed notch opens the tray menu from anywhere on it, the face or
    // a capsule, while the pointer is there.
    closed.event(NotchPointerKind::Move, 5, 5);
    EXPECT_EQ(closed.event(NotchPointerKind::RightClick), (zen::NotchAction{NotchActionKind::TrayMenu, 0, {500, 44}}));
    closed.event(NotchPointerKind::Move, 45, 5);
    EXPECT_EQ(closed.event(NotchPointerKind::RightClick), (zen::NotchAction{NotchActionKind::TrayMenu, 0, {500, 44}}));
    closed.event(NotchPointerKind::Leave);
    EXPECT_EQ(closed.event(NotchPointerKind::RightClick).kind, NotchActionKind::None);
}

TEST(NotchTiming, gestures_come_from_the_seeded_clock_and_rest_asks_for_no_frames) {
    Fixture a(1), b(1);
    a.advance(1100ms);
    EXPECT_FALSE(a.notch.gesture.running);
    a.advance(100ms);
    // One step of 1200 ms must end like 1100 and then 100: the same seed gives the same gesture
    // and the same next time, however the frames fall.
    b.advance(1200ms);
    ASSERT_TRUE(a.notch.gesture.running);  // due 1.2 s after the notch was made
    EXPECT_EQ(a.notch.gesture.glance, b.notch.gesture.glance);
    EXPECT_EQ(a.notch.next_gesture, b.notch.next_gesture);
    const double wait = std::chrono::duration<double>(a.notch.next_gesture - a.now).count();
    EXPECT_GE(wait, 2.5 + 0.22);
    EXPECT_LE(wait, 5.5 + 1.3);
    // Long enough for the gesture to end, and short of the 2.72 s before the next may start, so
    // the notch is at rest here.
    a.advance(1400ms);
    EXPECT_FALSE(a.notch.gesture.running);
    // Settled and outside Zen mode: it sleeps until the next gesture.
    a.notch.zen = false;
    EXPECT_EQ(zen::notch_next_wake(a.notch), a.notch.next_gesture);
    a.notch.dirty = true;
    EXPECT_EQ(zen::notch_next_wake(a.notch), a.notch.next_frame);
}

TEST(NotchTiming, the_ease_curve_is_symmetric_and_ends_at_its_ends) {
    EXPECT_NEAR(zen::ease_in_out(0), 0, 1e-6);
    EXPECT_NEAR(zen::ease_in_out(1), 1, 1e-6);
    EXPECT_NEAR(zen::ease_in_out(0.5), 0.5, 1e-6);
    EXPECT_NEAR(zen::ease_in_out(0.25) + zen::ease_in_out(0.75), 1, 1e-6);
    // Slow start: early on the curve lies below the straight line.
    EXPECT_LT(zen::ease_in_out(0.1), 0.1);
}
