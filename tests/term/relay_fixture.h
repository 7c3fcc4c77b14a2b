#pragma once
// The panes' relay with a window that counts the hooks it is handed and
// answers every note read alike, and a pane's two calls to it.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "plat/loopback.h"
#include "term/relay.h"

namespace relay_load {

// A relay whose hooks are counted and whose note reads all answer the same.
struct CountingRelay {
    std::mutex mutex;
    std::condition_variable arrived;
    std::size_t hooks = 0;
    std::unique_ptr<term::Relay> relay;

    CountingRelay() {
        auto started = term::Relay::start(
            [this](term::HookMessage) {
                std::lock_guard lock(mutex);
                ++hooks;
                arrived.notify_all();
            },
            [](term::NoteRequest, term::RelayStop&) { return term::NoteReply{true, "the note"}; });
        EXPECT_TRUE(started) << started.error();
        if (started) relay = std::move(*started);
    }

    // One hook call as a pane sends it, returning once the relay handed it on.
    void send_hook() {
        std::unique_lock lock(mutex);
        const std::size_t before = hooks;
        lock.unlock();
        auto connection = plat::connect_loopback(relay->hook_port(), std::chrono::milliseconds(2000));
        ASSERT_TRUE(connection) << connection.error();
        ASSERT_TRUE(connection->write_all(relay->token() + "\n1\n\n{\"hook_event_name\":\"Stop\"}"));
        ASSERT_TRUE(connection->shutdown_send());
        lock.lock();
        EXPECT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return hooks > before; }))
            << "the hook never reached the window";
    }
    // One note read as a pane sends it, and its reply.
    void read_note() {
        auto connection = plat::connect_loopback(relay->note_port(), std::chrono::milliseconds(2000));
        ASSERT_TRUE(connection) << connection.error();
        connection->set_receive_timeout(std::chrono::milliseconds(10000));
        ASSERT_TRUE(connection->write_all(relay->token() + "\n1\nread\n") && connection->shutdown_send());
        EXPECT_EQ(connection->read_to_end(1 << 16), "ok\nthe note");
    }
};

}  // namespace relay_load
