// The browser as a feature of the open project: which server an opening
// aims at, what a URL that can't be used shows, and which reports reach the
// record after closings and reopenings.
#include "space/redis/redisstate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "core/path.h"

namespace redis {

namespace {

// Plays the program around the browser state: `host()` hands out links that record requests
// instead of reaching a server. `started[i]` and `sent[i]` describe the same worker, as
// `start_worker` appends to both. Its lambdas capture `this`, so the fixture must neither move nor
// die while a link it made can still send. `state` is declared last and so destroyed first, while
// `sent` still exists.
struct Fixture {
    std::filesystem::path project;
    std::vector<std::pair<Endpoint, std::uint64_t>> started;
    std::vector<std::vector<RedisRequest>> sent;  // by worker
    RedisState state;

    explicit Fixture(const std::string& name) {
        project = std::filesystem::temp_directory_path() / ("redis-state-" + name);
        // A `.env` left by an earlier run would change which server the opening picks, so the
        // folder starts out empty.
        std::filesystem::remove_all(project);
        std::filesystem::create_directories(project);
    }
    ~Fixture() {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor, which would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(project, ignored);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // `open_browser` runs. Binary mode keeps `\r\n` in a case exactly as written.
    void env(const std::string& text) { std::ofstream(project / ".env", std::ios::binary) << text; }
    RedisHost host() {
        RedisHost h;
        h.project = core::path_to_utf8(project);
        h.start_worker = [this](Endpoint endpoint, std::uint64_t serial) {
            started.emplace_back(std::move(endpoint), serial);
            sent.emplace_back();
            // The link keeps an index, not a reference: a later opening grows `sent`, which may
            // move its elements.
            const std::size_t worker = sent.size() - 1;
            Link link;
            link.serial = serial;
            link.send = [this, worker](const RedisRequest& r) {
                sent[worker].push_back(r);
                return true;
            };
            return link;
        };
        return h;
    }
};

// Returns a `std::string` so that a test can append to it, as the one with two projects does to
// get a second folder.
std::string name_of(const ::testing::TestInfo* info) { return info->name(); }

}  // namespace

TEST(RedisState, an_opening_aims_at_the_server_the_env_names) {
    struct Case {
        std::optional<std::string> env;  // none: no .env
        std::string address;
        std::optional<std::string> password;
        int database;
    };
    const Case cases[] = {
        {std::nullopt, "127.0.0.1:6379", std::nullopt, 0},
        {"PORT=3000\n", "127.0.0.1:6379", std::nullopt, 0},
        {"REDIS_URL=redis://:s3cret@127.0.0.1:6380/2\n", "127.0.0.1:6380", "s3cret", 2},
        {"# cache\nexport REDIS_URL=\"redis://cache.local:7000\"\r\nPORT=1\n", "cache.local:7000", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        Fixture f(name_of(::testing::UnitTest::GetInstance()->current_test_info()));
        if (c.env) f.env(*c.env);
        open_browser(f.state, f.host());
        ASSERT_EQ(f.started.size(), 1u) << c.env.value_or("no .env");
        EXPECT_EQ(f.started[0].first.address(), c.address);
        EXPECT_EQ(f.started[0].first.password, c.password);
        EXPECT_EQ(f.started[0].first.database, c.database);
        EXPECT_TRUE(f.state.open);
        EXPECT_EQ(f.state.browser.address, c.address);
        ASSERT_FALSE(f.sent[0].empty());
        EXPECT_TRUE(std::holds_alternative<Connect>(f.sent[0][0])) << "each opening starts with Connect";
    }
}

// A refused URL still opens the browser, but with no link and the state `NotSupported`, whose
// message gives the reason. The cases are a TLS scheme, a foreign scheme and a port above 65535;
// the last also carries the password that the message must not repeat.
TEST(RedisState, a_url_that_cant_be_used_opens_on_its_screen_without_a_worker) {
    struct Case {
        std::string env;
        std::string message_part;
    };
    const Case cases[] = {
        {"REDIS_URL=rediss://:pw@127.0.0.1:6380\n", "TLS"},
        {"REDIS_URL=http://127.0.0.1:6379\n", "must start with redis://"},
        {"REDIS_URL=redis://:hunter2@127.0.0.1:99999\n", "port"},
    };
    for (const Case& c : cases) {
        Fixture f(name_of(::testing::UnitTest::GetInstance()->current_test_info()));
        f.env(c.env);
        open_browser(f.state, f.host());
        EXPECT_TRUE(f.started.empty()) << c.env;
        EXPECT_TRUE(f.state.open);
        EXPECT_FALSE(f.state.browser.link);
        EXPECT_EQ(f.state.browser.link_state.kind, ConnState::Kind::NotSupported) << c.env;
        EXPECT_NE(f.state.browser.link_state.message.find(c.message_part), std::string::npos)
            << f.state.browser.link_state.message;
        EXPECT_EQ(f.state.browser.link_state.message.find("hunter2"), std::string::npos) << "the password is never shown";
    }
}

// The serial ties a report to its link: `apply_report` returns true for the current link's serial,
// and for an older one returns false and leaves the state as it was.
TEST(RedisState, a_closed_or_replaced_link_reports_to_nobody) {
    Fixture f(name_of(::testing::UnitTest::GetInstance()->current_test_info()));
    open_browser(f.state, f.host());
    // Copied now, because closing drops the link that holds it.
    const std::uint64_t first = f.state.browser.link->serial;
    EXPECT_TRUE(apply_report(f.state, Event{first, LinkChanged{{ConnState::Kind::Connected, {}}, "127.0.0.1:6379"}}));
    EXPECT_EQ(f.state.browser.link_state.kind, ConnState::Kind::Connected);

    close_browser(f.state);
    EXPECT_FALSE(f.state.open);
    EXPECT_FALSE(f.state.browser.link);
    ASSERT_FALSE(f.sent[0].empty());
    EXPECT_TRUE(std::holds_alternative<Stop>(f.sent[0].back())) << "closing stops the worker";
    // Taken after the closing, so the comparison below sees just what the late report does; a
    // dropped report must not count as a change.
    const std::uint64_t revision = f.state.revision;
    EXPECT_FALSE(apply_report(f.state, Event{first, InfoArrived{}}));
    EXPECT_FALSE(f.state.browser.info) << "a late report of the closed link is dropped";
    EXPECT_EQ(f.state.revision, revision);

    // The next opening has a worker of its own; the old one's reports stay dropped.
    f.state.browser.tab = 2;
    open_browser(f.state, f.host());
    ASSERT_EQ(f.started.size(), 2u);
    EXPECT_NE(f.started[1].second, first);
    EXPECT_EQ(f.state.browser.link_state.kind, ConnState::Kind::Connecting);
    // Accepted by mistake, this old failure would show the new connection as not running while it
    // is still being made.
    EXPECT_FALSE(apply_report(f.state, Event{first, LinkChanged{{ConnState::Kind::NotRunning, "gone"}, ""}}));
    EXPECT_EQ(f.state.browser.link_state.kind, ConnState::Kind::Connecting);
    EXPECT_TRUE(apply_report(f.state, Event{f.started[1].second, LinkChanged{{ConnState::Kind::Connected, {}}, ""}}));
    // Reopened on the Clients tab, the new worker is asked for the clients too.
    flush_requests(f.state.browser);
    // The last `Watch` sent to the second worker decides, since each one overwrites the flag.
    bool watches_clients = false;
    for (const RedisRequest& r : f.sent[1])
        if (const auto* watch = std::get_if<Watch>(&r)) watches_clients = watch->clients;
    EXPECT_TRUE(watches_clients);
}

// Closing splits the record in two: keys, selection, info and the scanned mark came from the
// connection and go, while tab, database and pattern were chosen by the user and stay.
TEST(RedisState, closing_drops_what_the_connection_read_and_keeps_the_users_choices) {
    Fixture f(name_of(::testing::UnitTest::GetInstance()->current_test_info()));
    open_browser(f.state, f.host());
    RedisBrowser& b = f.state.browser;
    b.keys.push_back({std::nullopt, "user:1", KeyType{}, -1});
    b.selected = "user:1";
    b.scanned = true;
    b.info.emplace();
    b.tab = 1;
    b.database = 3;
    b.pattern_input = "user";
    // Remembered to show that closing raises the number, not merely that it differs afterwards.
    const std::uint64_t scans = b.scan_generation;

    close_browser(f.state);
    EXPECT_FALSE(f.state.open);
    EXPECT_FALSE(f.state.browser.link);
    EXPECT_TRUE(f.state.browser.keys.empty());
    EXPECT_FALSE(f.state.browser.selected);
    EXPECT_FALSE(f.state.browser.scanned) << "the next opening reads the keys afresh";
    EXPECT_FALSE(f.state.browser.info);
    EXPECT_GT(f.state.browser.scan_generation, scans) << "a late batch of the old scan matches nothing";
    EXPECT_EQ(f.state.browser.tab, 1);
    EXPECT_EQ(f.state.browser.database, 3);
    EXPECT_EQ(f.state.browser.pattern_input, "user");
}

// Within one project the record survives closing and reopening; an opening for a different project
// replaces it and stops the worker still running for the last one.
TEST(RedisState, the_record_stays_for_its_project_and_goes_with_it) {
    Fixture f(name_of(::testing::UnitTest::GetInstance()->current_test_info()));
    open_browser(f.state, f.host());
    f.state.browser.pattern_input = "user";
    close_browser(f.state);
    open_browser(f.state, f.host());
    EXPECT_EQ(f.state.browser.pattern_input, "user") << "a reopening keeps what was there";

    Fixture other(name_of(::testing::UnitTest::GetInstance()->current_test_info()) + "-other");
    // The same state now gets the other fixture's host, so new requests are recorded in
    // `other.sent`, while the `Stop` for the replaced worker lands in `f.sent[1]`. Index 0 is the
    // worker that was closed earlier.
    open_browser(f.state, other.host());
    EXPECT_EQ(f.state.browser.pattern_input, "") << "another project's browser starts afresh";
    EXPECT_EQ(f.state.project, core::path_to_utf8(other.project));
    ASSERT_FALSE(f.sent[1].empty());
    EXPECT_TRUE(std::holds_alternative<Stop>(f.sent[1].back())) << "the last project's worker stops";

    // The current link captures `other`, which is destroyed before `f`; forgetting the browser
    // drops that link while `other` is still alive.
    forget_browser(f.state);
    EXPECT_FALSE(f.state.open);
    EXPECT_FALSE(f.state.browser.link);
}

// The host's `project` is left unset, and the request goes through `apply_request` rather than
// straight to `open_browser`. The flag shows that no worker was started on the way.
TEST(RedisState, no_project_opens_nothing) {
    RedisState state;
    bool started = false;
    RedisHost host;
    host.start_worker = [&](Endpoint, std::uint64_t) {
        started = true;
        return Link{};
    };
    apply_request(state, OpenBrowser{}, host);
    EXPECT_FALSE(state.open);
    EXPECT_FALSE(started);
}

}  // namespace redis
