// The readiness probe against a real listener on this machine.
#include "space/services/probe.h"

#include <gtest/gtest.h>

#include "plat/loopback.h"
#include "tests/space/services/events.h"

namespace {

TEST(ReadinessProbeThread, answers_once_a_listening_port_is_written_to_its_slot) {
    auto listener = plat::TcpListener::open();
    ASSERT_TRUE(listener) << listener.error();
    EventLog log;
    services::ProbeHandle probe = services::start_readiness_probe(log.notifier(), 2, 9);
    // The probe starts without a port, and the next line writes one into the slot it shares with
    // the test. The listener is already open by then and stays open to the end of the test.
    probe->port = listener->port();
    ASSERT_TRUE(log.wait_for([](const auto& events) { return !events.empty(); }));
    const auto events = log.snapshot();
    ASSERT_EQ(events.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<services::Answered>(events[0].event));
    EXPECT_EQ(std::get<services::Answered>(events[0].event).port, listener->port());
    // The run number given at the start comes back with the answer, which lets a receiver tell it
    // from the answer of an earlier run.
    EXPECT_EQ(events[0].run, 9u);
}

}  // namespace
