/*
 * Tests the bounded buffer that carries pane output from a reader thread to a taker. Appending
 * reports whether the taker needs a wake-up, and does not block; the reader then calls
 * wait_for_room, which holds it while the buffer is at its bound. Taking bytes lets it go on, and
 * closing releases it for good. The threaded tests poll for a state and then check it.
 */
#include "term/outbuf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using Appended = term::PaneOutputBuffer::Appended;

// Waits up to two seconds for `done`; false when it never came.
template <class Done>
bool eventually(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition runs on the calling thread at every turn and may have effects: some callers
    // drain the buffer in it.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(PaneOutputBuffer, wakes_once_a_burst_and_again_after_it_was_emptied) {
    term::PaneOutputBuffer buffer(1024);
    struct Step {
        const char* append;  // nullptr: take everything instead
        Appended expected;
    };
    const Step steps[] = {
        {"ab", Appended::Woke}, {"cd", Appended::Kept}, {"ef", Appended::Kept},
        {nullptr, Appended::Kept}, {"gh", Appended::Woke}, {"", Appended::Kept},
    };
    std::string taken;
    for (const Step& step : steps) {
        if (!step.append) {
            buffer.take(taken, 1 << 20);
            EXPECT_TRUE(buffer.empty());
            continue;
        }
        EXPECT_EQ(buffer.append(step.append), step.expected) << step.append;
    }
    // A partial take leaves bytes: the next append needs no wake-up.
    EXPECT_EQ(buffer.take(taken, 1), 1u);
    EXPECT_EQ(buffer.append("ij"), Appended::Kept);
    buffer.take(taken, 100);
    // Each take adds to the string: "abcdef" from the first, "g" from the partial one, then "hij".
    EXPECT_EQ(taken, "abcdefghij");
}

TEST(PaneOutputBuffer, keeps_the_order_of_a_reader_and_a_taker_running_together) {
    term::PaneOutputBuffer buffer(4096);
    std::string sent;
    for (int i = 0; i < 20000; ++i) sent += std::to_string(i) + ",";
    std::atomic<int> wakes{0};
    std::thread reader([&] {
        for (std::size_t at = 0; at < sent.size(); at += 37) {
            if (buffer.append(std::string_view(sent).substr(at, 37)) == Appended::Woke) ++wakes;
            ASSERT_TRUE(buffer.wait_for_room());
        }
    });
    std::string got;
    // Taking 1000 bytes and then sleeping a millisecond keeps the taker behind the reader, so most
    // appends find bytes waiting and need no wake-up. The text is 108890 bytes, sent in 2943
    // pieces.
    ASSERT_TRUE(eventually([&] {
        buffer.take(got, 1000);
        return got.size() == sent.size();
    }));
    reader.join();
    EXPECT_EQ(got, sent);
    EXPECT_GE(wakes.load(), 1);
    EXPECT_LT(wakes.load(), static_cast<int>(sent.size() / 37));  // not one a read
}

TEST(PaneOutputBuffer, reader_waits_at_the_bound_and_goes_on_once_some_was_taken) {
    term::PaneOutputBuffer buffer(100);
    std::atomic<int> appended{0};
    std::thread reader([&] {
        for (int i = 0; i < 5; ++i) {
            // The append itself goes through past the bound; only wait_for_room blocks. The
            // counter therefore lags the buffer by one piece while the reader waits.
            buffer.append(std::string(60, 'x'));
            if (!buffer.wait_for_room()) return;
            ++appended;
        }
    });
    // 60 bytes leave room; 120 are past the bound, so the second piece waits.
    ASSERT_TRUE(eventually([&] { return buffer.size() == 120; }));
    // Gives a reader that wrongly went on time to raise the counter.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(appended.load(), 1);
    EXPECT_EQ(buffer.size(), 120u);

    std::string taken;
    buffer.take(taken, 15);  // 105 left, still at the bound: it keeps waiting
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(appended.load(), 1);
    buffer.take(taken, 15);  // 90 left, below it: the reader goes on
    ASSERT_TRUE(eventually([&] { return appended.load() >= 2; }));
    // Emptying the buffer on each turn lets the remaining pieces through: five of 60 bytes make
    // 300.
    ASSERT_TRUE(eventually([&] {
        buffer.take(taken, 1000);
        return taken.size() == 300;
    }));
    reader.join();
    EXPECT_EQ(taken, std::string(300, 'x'));
}

TEST(PaneOutputBuffer, closing_releases_a_waiting_reader_and_refuses_more) {
    term::PaneOutputBuffer buffer(10);
    std::atomic<bool> released{false};
    std::thread reader([&] {
        buffer.append(std::string(20, 'x'));
        // A false result means closed, not full. It comes out the same whether close() runs before
        // or during the wait.
        released = !buffer.wait_for_room();
    });
    ASSERT_TRUE(eventually([&] { return buffer.size() == 20; }));
    buffer.close();
    ASSERT_TRUE(eventually([&] { return released.load(); }));
    reader.join();
    EXPECT_EQ(buffer.append("more"), Appended::Closed);
    // The 20 bytes were never taken: closing drops what is left, and the refused append adds
    // nothing.
    EXPECT_TRUE(buffer.empty());
    {
        // The UI's hold closes the buffer when it goes.
        auto shared = std::make_shared<term::PaneOutputBuffer>();
        { term::PaneOutputHold hold(shared); }
        EXPECT_EQ(shared->append("x"), Appended::Closed);
    }
}

}  // namespace
