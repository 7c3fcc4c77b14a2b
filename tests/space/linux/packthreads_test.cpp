/*
 * Exercises the worker threads that report to the UI through a PackHost, and the helpers that read
 * what wsl.exe prints. Channel builds a host whose callbacks put each report into a locked queue,
 * and the tests poll those queues because the reports come from other threads. FakeWsl answers in
 * place of wsl.exe, so stopping the pack can be followed from the listing to the terminate call.
 * Decoding, failure texts and listings are checked on their own first, then stop_pack_distro, then
 * the workers.
 */
#include "space/linux/packthreads.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <thread>

#include "tests/space/linux/fakeserver.h"

namespace {

// Writes each unit low byte first, as wsl.exe does on Windows: U+00E9 becomes E9 00. With `mark`
// the bytes FF FE go in front.
std::string utf16(std::u16string_view text, bool mark) {
    std::string bytes = mark ? std::string("\xFF\xFE") : std::string();
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// The workers' reports as the UI thread would receive them, in order.
struct Reports {
    std::mutex lock;
    std::deque<pack::PackResult> results;
    std::deque<pack::FeatureCheck> checks;
};

// A host whose reports wait in a queue the test reads; the queue outlives
// any worker still running when the test ends.
struct Channel {
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();
    // The callbacks capture their own copy of the shared pointer, not the Channel, so a late
    // report still has a queue to land in. `reports` must be declared before `host`, whose
    // initialiser reads it.
    pack::PackHost host{[reports = reports](pack::PackResult result) {
                            std::lock_guard hold(reports->lock);
                            reports->results.push_back(std::move(result));
                        },
                        [reports = reports](pack::FeatureCheck check) {
                            std::lock_guard hold(reports->lock);
                            reports->checks.push_back(std::move(check));
                        },
                        {}};
    // Returns at once, with nothing when the queue is empty. `from` must be one of the queues in
    // `reports`, as that is the lock held while the item is moved out.
    template <typename T>
    std::optional<T> take(std::deque<T>& from) {
        std::lock_guard hold(reports->lock);
        if (from.empty()) return std::nullopt;
        T first = std::move(from.front());
        from.pop_front();
        return first;
    }
    // Waits up to about 5 seconds, 500 rounds of 10 ms, so a worker that never reports fails the
    // test instead of hanging it. Results of another kind are dropped on the way.
    std::optional<pack::ServerEvent> next() {
        for (int i = 0; i < 500; ++i) {
            if (auto result = take(reports->results))
                if (auto* server = std::get_if<pack::ServerEvent>(&*result)) return std::move(*server);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }
};

// wsl.exe as a table of answers, recording every call.
struct FakeWsl {
    std::mutex lock;
    std::vector<std::vector<std::string>> calls;
    // The members are whether wsl.exe started, whether it succeeded, and its output. A default
    // listing therefore counts as not started, while terminate succeeds unless a test changes it.
    pack::WslRun listing, terminate{true, true, ""};
    // The runner points back at this object, which must outlive every worker that uses it. Answers
    // are read at call time, so a test can change them between calls without making a new runner.
    pack::WslRunner runner() {
        return [this](const std::vector<std::string>& args) {
            std::lock_guard hold(lock);
            calls.push_back(args);
            // The first argument alone selects the answer, so the list of arguments must not be
            // empty.
            return args.front() == "-l" ? listing : terminate;
        };
    }
};

// The pack's name is in upper case here, so each test that finds it also relies on matching in any
// case.
constexpr std::string_view kListing =
    "  NAME            STATE           VERSION\r\n"
    "* Ubuntu          Running         2\r\n"
    "  TESSALOO        %s         2\r\n";

std::string listing_with(std::string_view state) {
    std::string text(kListing);
    // The 2 is the length of the "%s" placeholder; this is a plain text replacement, not
    // formatting.
    return text.replace(text.find("%s"), 2, state);
}

}  // namespace

TEST(WslOutput, decodes_utf16_with_or_without_a_mark_and_utf8_as_it_is) {
    EXPECT_EQ(pack::decode_wsl_output(utf16(u"Ubuntu\r\n", false)), "Ubuntu\r\n");
    EXPECT_EQ(pack::decode_wsl_output(utf16(u"caf\u00E9", true)), "caf\u00E9");
    // This character takes two UTF-16 units, D83D DE00, which must be joined into one before they
    // are written as UTF-8.
    EXPECT_EQ(pack::decode_wsl_output(utf16(u"\U0001F600", false)), "\U0001F600");
    EXPECT_EQ(pack::decode_wsl_output(utf16(u"ab", false) + "x"), "ab");  // an odd last byte
    // A high surrogate without its partner becomes U+FFFD and the text after it survives. The
    // literal is split because "b" would otherwise be read as another hex digit of the escape.
    EXPECT_EQ(pack::decode_wsl_output(utf16(u"a\xD800" u"b", false)), "a\uFFFDb");
    EXPECT_EQ(pack::decode_wsl_output("plain text\n"), "plain text\n");
    EXPECT_EQ(pack::decode_wsl_output("bad \xFF byte"), "bad \uFFFD byte");
}

TEST(WslOutput, a_failure_is_one_line) {
    EXPECT_EQ(pack::wsl_failure({false, false, ""}), "wsl.exe could not be started");
    // Success gives no failure, whatever was printed.
    EXPECT_EQ(pack::wsl_failure({true, true, "whatever"}), std::nullopt);
    // Line breaks and the indentation after them shrink to single spaces, and the end is trimmed.
    EXPECT_EQ(pack::wsl_failure({true, false, "There is no distribution\r\n   with the supplied name.\r\n  Error code: 1\r\n"}),
              "There is no distribution with the supplied name. Error code: 1");
    // A failure without output is an empty string, not nullopt, so callers must test whether there
    // is a value, not whether it is empty.
    EXPECT_EQ(pack::wsl_failure({true, false, ""}), "");
}

TEST(WslListing, finds_the_pack_by_name_in_any_case) {
    EXPECT_EQ(pack::pack_in_listing(listing_with("Running")), pack::PackListing::Running);
    EXPECT_EQ(pack::pack_in_listing(listing_with("Stopped")), pack::PackListing::NotRunning);
    // Blank lines before the header are skipped, the star may touch the name, and the state
    // matches in any case.
    EXPECT_EQ(pack::pack_in_listing("\n  NAME STATE VERSION\n*tessaloo running 2\n"), pack::PackListing::Running);
    // The header never counts, nor a longer name, nor a line of one word.
    EXPECT_EQ(pack::pack_in_listing("tessaloo Running 2\n"), pack::PackListing::NotListed);
    EXPECT_EQ(pack::pack_in_listing("NAME STATE\ntessaloo2 Running 2\ntessaloo\n"), pack::PackListing::NotListed);
    EXPECT_EQ(pack::pack_in_listing(""), pack::PackListing::NotListed);
}

TEST(StopPackDistro, terminates_only_a_running_pack) {
    FakeWsl wsl;
    wsl.listing = {true, true, listing_with("Running")};
    // No value means that nothing went wrong.
    EXPECT_EQ(pack::stop_pack_distro(wsl.runner()), std::nullopt);
    ASSERT_EQ(wsl.calls.size(), 2u);
    EXPECT_EQ(wsl.calls[0], (std::vector<std::string>{"-l", "-v"}));
    EXPECT_EQ(wsl.calls[1], (std::vector<std::string>{"--terminate", "tessaloo"}));

    wsl.calls.clear();
    wsl.listing = {true, true, listing_with("Stopped")};
    EXPECT_EQ(pack::stop_pack_distro(wsl.runner()), std::nullopt);
    // A stopped pack is already what was asked for, so only the listing is run and the result is
    // still success.
    EXPECT_EQ(wsl.calls.size(), 1u);

    wsl.listing = {true, true, listing_with("Running")};
    wsl.terminate = {true, false, "Access is\r\n denied.\r\n"};
    EXPECT_EQ(pack::stop_pack_distro(wsl.runner()), "Access is denied.");

    // A listing that fails is reported as the error; it is not taken to mean that the pack is
    // absent.
    wsl.listing = {true, false, "  WSL is not installed.  \r\n"};
    EXPECT_EQ(pack::stop_pack_distro(wsl.runner()), "WSL is not installed.");
    wsl.listing = {};
    EXPECT_EQ(pack::stop_pack_distro(wsl.runner()), "wsl.exe could not be started");
}

TEST(PackWorkers, idle_reports_its_generation_and_stop_its_result) {
    Channel c;
    FakeWsl wsl;
    wsl.listing = {true, true, listing_with("Running")};
    pack::PackWorkerSteps steps;
    steps.idle = std::chrono::milliseconds(20);
    steps.run_wsl = wsl.runner();
    // The first number selects the work, here 2 for the idle wait. The second is a generation that
    // comes back in the report, tying the expiry to the request that began it.
    ASSERT_TRUE(pack::start_pack_worker(c.host, {2, 41}, steps));
    auto idle = c.next();
    ASSERT_TRUE(idle);
    ASSERT_TRUE(std::holds_alternative<pack::IdleExpired>(*idle));
    EXPECT_EQ(std::get<pack::IdleExpired>(*idle).generation, 41u);

    // Kind 3 stops the pack through run_wsl. The listing still says Running, so terminate is
    // called and its output becomes the error.
    wsl.terminate = {true, false, "busy"};
    ASSERT_TRUE(pack::start_pack_worker(c.host, {3, 0}, steps));
    auto stopped = c.next();
    ASSERT_TRUE(stopped);
    ASSERT_TRUE(std::holds_alternative<pack::Stopped>(*stopped));
    EXPECT_EQ(std::get<pack::Stopped>(*stopped).error, "busy");

    // Kind 0 names no work and is turned down with false.
    EXPECT_FALSE(pack::start_pack_worker(c.host, {0, 0}, steps));
}

TEST(PackWorkers, warm_hands_the_started_server_back_through_the_channel) {
    Channel c;
    pack::PackWorkerSteps steps;
    steps.warm.registered = [] { return false; };
    // Must not run for an unregistered pack; if it did, the event would be StartFailed rather than
    // Absent.
    steps.warm.start = [] { return std::expected<pack::PackServer, std::string>(std::unexpected(std::string("unused"))); };
    ASSERT_TRUE(pack::start_pack_worker(c.host, {1, 0}, steps));
    auto absent = c.next();
    ASSERT_TRUE(absent);
    EXPECT_TRUE(std::holds_alternative<pack::Absent>(*absent));

    // A server that answers on 127.0.0.1 comes back held by the event.
    FakeServer fake("token");
    steps.warm.registered = [] { return true; };
    // The port is copied into the closure, which then needs no reference to the fake when the
    // worker runs it.
    steps.warm.start = [port = fake.port()] {
        pack::PackServer server;
        server.port = port;
        server.token = "token";
        server.vm_id_known = true;
        // The VM route has to fail here for the expected route to be loopback, since the wait
        // prefers the VM when both answer.
        server.connect_vm = [](const plat::Guid&, const plat::Guid&, std::chrono::milliseconds) {
            return std::expected<plat::TcpStream, std::string>(std::unexpected(std::string("no VM")));
        };
        return std::expected<pack::PackServer, std::string>(std::move(server));
    };
    ASSERT_TRUE(pack::start_pack_worker(c.host, {1, 0}, steps));
    auto warm = c.next();
    ASSERT_TRUE(warm);
    ASSERT_TRUE(std::holds_alternative<pack::Started>(*warm));
    EXPECT_EQ(std::get<pack::Started>(*warm).server.route, pack::kLoopbackRoute);
}

TEST(PackWorkers, check_and_poll_hand_back_the_feature_check) {
    Channel channel;
    // Polls the queue of checks in the same way as Channel::next, for up to about 5 seconds.
    auto next_check = [&]() -> std::optional<pack::FeatureCheck> {
        for (int i = 0; i < 500; ++i) {
            if (auto status = channel.take(channel.reports->checks)) return status;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    };
    // Makes a check that returns a fixed state. The state is held by value, so the check can
    // outlive this call on a worker thread.
    auto check = [](std::uint32_t state) {
        return [state] {
            pack::FeatureCheck result;
            result.wsl_state = state;
            return result;
        };
    };
    pack::spawn_pack_check(channel.host, check(2));
    auto first = next_check();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->wsl_state, 2u);
    // Started only after the first report was taken, and with another state, so a 1 can only have
    // come from the poll worker.
    pack::start_pack_poll_worker(channel.host, std::chrono::milliseconds(20), check(1));
    auto polled = next_check();
    ASSERT_TRUE(polled);
    EXPECT_EQ(polled->wsl_state, 1u);
}
