#include "plat/events.h"

#include <gtest/gtest.h>

#include <vector>

#include "plat/dispatch.h"

namespace {

using namespace std::chrono;
using plat::LoopControl;

struct HandlerSlot {
    explicit HandlerSlot(plat::AppHandler handler) { plat::install_app_handler(std::move(handler)); }
    ~HandlerSlot() { plat::drop_app_handler(); }
};

TEST(EventDispatch, EventsRaisedInsideTheHandlerAreHandledAfterItInOrder) {
    std::vector<std::size_t> kinds;
    HandlerSlot slot([&](const plat::WindowEvent& e) {
        kinds.push_back(e.index());
        if (std::holds_alternative<plat::ev::Idle>(e)) {
            // As if a window procedure ran inside the frame: the events must
            // wait for this call to end, not run inside it.
            plat::handle_window_event(plat::ev::Resized{});
            plat::handle_window_event(plat::ev::Focus{true});
            EXPECT_EQ(kinds.size(), 1u);
        }
        if (std::holds_alternative<plat::ev::Focus>(e)) return LoopControl::exit();
        return LoopControl::wait();
    });
    LoopControl answer = plat::handle_window_event(plat::ev::Idle{});
    EXPECT_EQ(kinds, (std::vector<std::size_t>{18, 2, 1}));
    EXPECT_EQ(answer.kind, LoopControl::Kind::Exit);  // the answer to the last event handled
    EXPECT_TRUE(plat::loop_quit_requested());
}

TEST(EventDispatch, WithoutAHandlerEventsAreDropped) {
    plat::drop_app_handler();
    EXPECT_EQ(plat::handle_window_event(plat::ev::Input{std::string("x")}).kind, LoopControl::Kind::Wait);
    int calls = 0;
    HandlerSlot slot([&](const plat::WindowEvent&) {
        ++calls;
        return LoopControl::wait();
    });
    plat::handle_window_event(plat::ev::Idle{});
    EXPECT_EQ(calls, 1);  // the dropped event was not kept for later
    EXPECT_FALSE(plat::loop_quit_requested());
}

TEST(EventDispatch, EventKindsAreNumberedAsTheLoopReportsThem) {
    EXPECT_EQ(plat::WindowEvent(plat::ev::CloseRequested{}).index(), 0u);
    EXPECT_EQ(plat::WindowEvent(plat::ev::Wake{}).index(), 9u);
    EXPECT_EQ(plat::WindowEvent(plat::ev::ShowApp{}).index(), 13u);
    EXPECT_EQ(plat::WindowEvent(plat::ev::ForegroundChanged{}).index(), 21u);
}

TEST(WaitTimeout, RemainingTimeIsTruncatedAndCapped) {
    auto now = steady_clock::time_point(hours(1));
    struct Case {
        nanoseconds ahead;
        std::uint32_t ms;
    } cases[] = {
        {-seconds(3), 0},
        {nanoseconds(0), 0},
        {microseconds(999), 0},
        {microseconds(1999), 1},
        {seconds(2) + milliseconds(5), 2005},
        {hours(24 * 365), 4'294'967'294u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::wait_timeout_ms(now + c.ahead, now), c.ms) << c.ahead.count();
    EXPECT_EQ(plat::wait_timeout_ms(steady_clock::time_point::max(), now), 4'294'967'294u);
}

}  // namespace
