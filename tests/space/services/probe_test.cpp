// The readiness probe run on a fake clock with fake ports.
#include "space/services/probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace {

using namespace std::chrono_literals;
using services::Answered;
using services::NotAnswering;
using services::ServiceEvent;

// A clock that moves only when the probe sleeps, ports that answer from a
// chosen moment, and a script of what happens to the slot at which moment.
struct FakeWorld {
    // The fake time is start plus elapsed, so every moment given in these tests counts from the
    // beginning of the run.
    std::chrono::steady_clock::time_point start{};
    std::chrono::milliseconds elapsed{0};
    std::map<std::uint16_t, std::chrono::milliseconds> answers_from;
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> script;
    // Holds one entry for each connection tried, repeats included, so its size is the number of
    // tries.
    std::vector<std::uint16_t> tried;
    // What the service's processes listen on from each moment; none given:
    // the probe cannot know.
    std::vector<std::pair<std::chrono::milliseconds, std::vector<std::uint16_t>>> listens;
    // Whose listener is on each port, where the system says; none given: it cannot.
    std::map<std::uint16_t, plat::PortHolder> holders;
    // The slot is shared between the probe and the scripted steps: a step writes a port or the
    // stop flag here, and the running probe sees it after its next sleep.
    services::ProbeHandle probe = std::make_shared<services::ProbeSlot>();
    std::vector<ServiceEvent> events;

    // Runs the steps whose moment has come and removes them, so each runs once. A step must not
    // call at(), because the script is being walked while it runs.
    void run_script() {
        std::erase_if(script, [&](auto& step) {
            if (step.first > elapsed) return false;
            step.second();
            return true;
        });
    }
    // Builds the probe's surroundings from this object. The callbacks capture this, so the
    // FakeWorld has to stay alive and in place for as long as the returned world is used.
    services::ProbeWorld world() {
        services::ProbeWorld w;
        w.now = [this] { return start + elapsed; };
        w.sleep = [this](std::chrono::milliseconds pause) {
            elapsed += pause;
            run_script();
            if (elapsed > 1h) probe->stop = true;  // a probe that never ends fails the test, not the run
        };
        w.connect = [this](std::uint16_t port, std::chrono::milliseconds limit) {
            EXPECT_EQ(limit, 300ms);
            tried.push_back(port);
            auto from = answers_from.find(port);
            // A port without an entry never answers. One with an entry answers from that moment
            // on, the moment itself included: with 1500ms the try at 1500 ms already succeeds.
            return from != answers_from.end() && elapsed >= from->second;
        };
        // Whether the callback exists at all is decided here, so listens and holders must be
        // filled before run(). Leaving the callback unset is how the probe learns that the system
        // cannot tell.
        if (!listens.empty())
            w.listening = [this] {
                std::vector<std::uint16_t> now;
                // The last entry whose moment has come wins and replaces the earlier list instead
                // of adding to it, so the entries must be in order of time.
                for (const auto& [from, ports] : listens)
                    if (elapsed >= from) now = ports;
                return now;
            };
        if (!holders.empty())
            w.holder = [this](std::uint16_t port) {
                // With some holders given, a port missing from the map counts as unknown, which is
                // different from having no holder callback at all.
                auto found = holders.find(port);
                return found == holders.end() ? plat::PortHolder::unknown : found->second;
            };
        return w;
    }
    void run() {
        // Steps set for 0 s have to take effect before the first try, since otherwise the script
        // only runs after a sleep.
        run_script();
        services::ServiceNotifier notifier{"/project", [this](ServiceEvent event) {
                                               events.push_back(std::move(event));
                                               return true;
                                           }};
        // The numbers 7 and 3 are the service id and the run, and come back in each event. The
        // probe runs on the test's own thread and returns when it ends, so the events can be read
        // afterwards without a lock.
        services::readiness_probe(probe, notifier, 7, 3, world());
    }
    void at(std::chrono::milliseconds when, std::function<void()> step) { script.emplace_back(when, std::move(step)); }
};

TEST(ReadinessProbe, a_port_that_answers_gives_answered_and_ends) {
    FakeWorld fake;
    fake.probe->port = 5173;
    // Tries fall at 0, 500, 1000 and 1500 ms, and the fourth succeeds, which gives the count of
    // four below.
    fake.answers_from[5173] = 1500ms;
    fake.run();
    ASSERT_EQ(fake.events.size(), 1u);
    EXPECT_EQ(fake.events[0].project, "/project");
    EXPECT_EQ(fake.events[0].id, 7u);
    EXPECT_EQ(fake.events[0].run, 3u);
    ASSERT_TRUE(std::holds_alternative<Answered>(fake.events[0].event));
    EXPECT_EQ(std::get<Answered>(fake.events[0].event).port, 5173);
    EXPECT_EQ(fake.elapsed, 1500ms);  // tried twice a second
    EXPECT_EQ(fake.tried.size(), 4u);
}

TEST(ReadinessProbe, not_answering_once_after_a_minute_then_answered_later) {
    FakeWorld fake;
    fake.probe->port = 8000;
    // The port stays quiet past the minute, so NotAnswering comes first. That event does not end
    // the probe, and it is not repeated during the 40 s until the answer.
    fake.answers_from[8000] = 100s;
    fake.run();
    ASSERT_EQ(fake.events.size(), 2u);
    ASSERT_TRUE(std::holds_alternative<NotAnswering>(fake.events[0].event));
    EXPECT_EQ(std::get<NotAnswering>(fake.events[0].event).port, 8000);
    ASSERT_TRUE(std::holds_alternative<Answered>(fake.events[1].event));
    // 121 tries in the first minute (0 s to 60 s), then one every 2 s up to 100 s.
    EXPECT_EQ(fake.tried.size(), 121u + 20u);
}

TEST(ReadinessProbe, a_port_written_later_is_probed_and_a_new_port_restarts_the_minute) {
    FakeWorld fake;
    fake.answers_from[3001] = 200s;
    // Port 3000 is known from 10 s, so its minute runs out at 70 s. Port 3001 replaces it at 100 s
    // and gets a full minute of its own, up to 160 s, so a second NotAnswering is sent before the
    // answer at 200 s.
    fake.at(10s, [&] { fake.probe->port = 3000; });   // never answers
    fake.at(100s, [&] { fake.probe->port = 3001; });  // quiet until 200 s
    fake.run();
    // Both kinds of event go into one list, so a single comparison checks kind, port and order.
    // Kind 0 is NotAnswering and 1 is Answered.
    std::vector<std::pair<std::size_t, std::uint16_t>> seen;  // (kind, port)
    for (const ServiceEvent& event : fake.events) {
        if (auto* quiet = std::get_if<NotAnswering>(&event.event)) seen.emplace_back(0, quiet->port);
        if (auto* answered = std::get_if<Answered>(&event.event)) seen.emplace_back(1, answered->port);
    }
    const std::vector<std::pair<std::size_t, std::uint16_t>> expected = {{0, 3000}, {0, 3001}, {1, 3001}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(fake.elapsed, 200s);
    // Nothing was tried before a port was known.
    EXPECT_EQ(std::count(fake.tried.begin(), fake.tried.end(), 0), 0);
}

TEST(ReadinessProbe, stop_ends_it_silently_even_when_the_port_answers_then) {
    FakeWorld fake;
    fake.probe->port = 4000;
    // The stop comes before the minute is over, so not even NotAnswering has been sent.
    fake.at(30s, [&] { fake.probe->stop = true; });
    fake.run();
    EXPECT_TRUE(fake.events.empty());
    EXPECT_EQ(fake.elapsed, 30s);

    FakeWorld racing;
    racing.probe->port = 4000;
    racing.answers_from[4000] = 0ms;
    services::ProbeWorld world = racing.world();
    // The connection succeeds and the stop arrives during it. The probe has to look at the flag
    // again after connecting, or a stopped run would still be reported as answered.
    world.connect = [&](std::uint16_t, std::chrono::milliseconds) {
        racing.probe->stop = true;  // stopped while the connection was made
        return true;
    };
    services::ServiceNotifier notifier{"/p", [&](ServiceEvent event) {
                                           racing.events.push_back(std::move(event));
                                           return true;
                                       }};
    // Called directly because run() would build a new world, without the connect replaced above.
    services::readiness_probe(racing.probe, notifier, 1, 1, world);
    EXPECT_TRUE(racing.events.empty());
}

TEST(ReadinessProbe, a_port_the_services_processes_listen_on_makes_it_ready_when_its_output_names_none) {
    struct Case {
        const char* what;
        std::uint32_t slot;  // the port it was told or said; 0: none
        std::vector<std::pair<std::chrono::milliseconds, std::vector<std::uint16_t>>> listens;
        std::map<std::uint16_t, std::chrono::milliseconds> answers_from;
        std::uint16_t answered;
        bool listened;
        std::chrono::milliseconds after;
    };
    // In the third case 5173 is both said and listened on; the said port is tried first, so
    // listened is false. In the fourth, 4000 heads the list but would answer only at 3 s, so 4001
    // is taken at 1.5 s.
    const Case cases[] = {
        {"no port said, listening from 2 s", 0, {{2000ms, {3000}}}, {{3000, 0ms}}, 3000, true, 2000ms},
        {"a port set beforehand that it does not use", 8080, {{1000ms, {3001}}}, {{3001, 0ms}}, 3001, true, 1000ms},
        {"the port it said answers first", 5173, {{0ms, {5173, 24678}}}, {{5173, 0ms}, {24678, 0ms}}, 5173, false,
         0ms},
        {"a listening port that does not answer yet is passed over", 0, {{0ms, {4000, 4001}}},
         {{4000, 3000ms}, {4001, 1500ms}}, 4001, true, 1500ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWorld fake;
        fake.probe->port = c.slot;
        fake.listens = c.listens;
        fake.answers_from = c.answers_from;
        fake.run();
        // The check guards the access to the first event. It leaves the whole test on failure, so
        // later cases are not run then.
        ASSERT_EQ(fake.events.size(), 1u);
        ASSERT_TRUE(std::holds_alternative<Answered>(fake.events[0].event));
        EXPECT_EQ(std::get<Answered>(fake.events[0].event).port, c.answered);
        EXPECT_EQ(std::get<Answered>(fake.events[0].event).listened, c.listened);
        EXPECT_EQ(fake.elapsed, c.after);
    }
}

TEST(ReadinessProbe, a_port_that_answers_from_another_process_is_not_the_services) {
    using plat::PortHolder;
    struct Case {
        const char* what;
        std::map<std::uint16_t, PortHolder> holders;
        std::vector<std::pair<std::chrono::milliseconds, std::vector<std::uint16_t>>> listens;
        bool answered;  // else Not answering after the minute
        std::uint16_t port;
    };
    // Port 3000 answers from the start in all these cases, so only its holder decides. Just the
    // value another rules a port out; these, unknown and no holder information let the answer
    // count.
    const Case cases[] = {
        {"another user listens on the configured port", {{3000, PortHolder::another}}, {}, false, 3000},
        {"the service's own tree holds it", {{3000, PortHolder::these}}, {}, true, 3000},
        {"the system cannot tell (wine)", {{3000, PortHolder::unknown}}, {}, true, 3000},
        {"no owners known at all", {}, {}, true, 3000},
        {"another holds the configured port, the service listens on its own",
         {{3000, PortHolder::another}, {3001, PortHolder::these}}, {{2000ms, {3001}}}, true, 3001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWorld fake;
        fake.probe->port = 3000;
        fake.answers_from = {{3000, 0ms}, {3001, 0ms}};
        fake.holders = c.holders;
        fake.listens = c.listens;
        // A port held by another process never makes the probe end, so the case stops it itself.
        // The stop lies just after the minute, which leaves time for NotAnswering to be sent.
        if (!c.answered) fake.at(61'000ms, [&] { fake.probe->stop = true; });
        fake.run();
        ASSERT_FALSE(fake.events.empty());
        if (c.answered) {
            ASSERT_TRUE(std::holds_alternative<Answered>(fake.events[0].event));
            EXPECT_EQ(std::get<Answered>(fake.events[0].event).port, c.port);
        } else {
            // Looks through all events, because a NotAnswering at the front would not rule out an
            // Answered after it.
            for (const ServiceEvent& event : fake.events) EXPECT_FALSE(std::holds_alternative<Answered>(event.event));
            ASSERT_TRUE(std::holds_alternative<NotAnswering>(fake.events[0].event));
            EXPECT_EQ(std::get<NotAnswering>(fake.events[0].event).port, c.port);
        }
    }
}

}  // namespace
