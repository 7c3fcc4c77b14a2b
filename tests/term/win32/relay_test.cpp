// The panes' relay under another local user's thousand callers, idle or
// dripping, with the Windows sockets: a pane's valid call is answered
// within a second of its time without them.

#include "term/relay.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/term/relay_fixture.h"
#include "tests/term/relay_load.h"

using relay_load::HostilePeers;

TEST(RelayUnderLoad, a_thousand_hostile_callers_delay_no_valid_call) {
    relay_load::CountingRelay r;
    ASSERT_TRUE(r.relay);
    struct Port {
        const char* name;
        std::uint16_t port;
        std::function<void()> call;
    };
    const Port ports[] = {
        {"hook", r.relay->hook_port(), [&] { r.send_hook(); }},
        {"note", r.relay->note_port(), [&] { r.read_note(); }},
    };
    for (const Port& port : ports) {
        SCOPED_TRACE(port.name);
        for (auto kind : {HostilePeers::Kind::Idle, HostilePeers::Kind::Dripping})
            relay_load::expect_unhindered(port.port, kind, port.call, [] {});
    }
}
