// The notch as the program drives it: a pointer event from its window goes
// through the notch's state and back out as what the window should show.
#include "space/zen/notchmode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "space/zen/state.h"

namespace {

using Clock = std::chrono::steady_clock;

// One live terminal (5), the main window stepped aside for the notch, and
// every cursor the notch asks for, in order.
struct CursorHost {
    std::vector<bool> asked;
    const Clock::time_point now = Clock::now();

    zen::ZenHost host() {
        zen::ZenHost host;
        host.terminals = [] {
            zen::TerminalFacts live;
            live.id = 5;
            return std::vector<zen::TerminalFacts>{live};
        };
        host.window_place = [] {
            zen::WindowPlace place;
            place.stepped_aside = true;
            return place;
        };
        host.notch_cursor = [this](bool hand) { asked.push_back(hand); };
        host.seen = [](std::uint64_t) {};
        host.now = [this] { return now; };
        return host;
    }
};

// A notch up on the screen whose last paint left a face, a capsule for
// terminal 5 and a card body under them.
zen::ZenState notch_up(bool zen_mode, Clock::time_point now) {
    zen::ZenState zen;
    zen.mode = zen_mode;
    zen.notch.emplace();
    zen.notch->state = zen::new_notch_state(now, 1);
    zen.notch->state.zen = zen_mode;
    zen.notch->state.hits = {{0, 0, 20, 20, zen::HitKind::Face, 0},
                             {30, 0, 40, 20, zen::HitKind::Capsule, 5},
                             {0, 30, 100, 50, zen::HitKind::CardBody, 0}};
    return zen;
}

TEST(NotchCursor, the_move_that_reaches_or_leaves_a_clickable_part_changes_the_cursor) {
    enum : std::uint32_t { Move = 0, Leave = 1 };
    struct Step {
        std::uint32_t action;
        std::int32_t x, y;
        bool hand;  // what the notch asks for at this very event
    };
    struct Case {
        const char* name;
        bool zen_mode;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"onto a capsule and off it into the notch's empty part", true,
         {{Move, 200, 5, false}, {Move, 35, 5, true}, {Move, 200, 5, false}}},
        {"onto the face, then out of the notch", false, {{Move, 5, 5, true}, {Leave, 0, 0, false}}},
        {"the Zen card's body keeps the arrow", true, {{Move, 35, 5, true}, {Move, 50, 40, false}}},
        {"the closed-to-notch card's body takes the hand", false, {{Move, 50, 40, true}}},
    };
    for (const Case& c : cases) {
        CursorHost fake;
        const zen::ZenHost host = fake.host();
        zen::ZenState zen = notch_up(c.zen_mode, fake.now);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            ASSERT_TRUE(zen::apply_notch_pointer(zen, plat::ev::NotchPointer{step.action, step.x, step.y}, host))
                << c.name;
            ASSERT_EQ(fake.asked.size(), i + 1) << c.name << ": no cursor asked for at event " << i;
            EXPECT_EQ(fake.asked.back(), step.hand) << c.name << ", event " << i;
        }
    }
}

}  // namespace
