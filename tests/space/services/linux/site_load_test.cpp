// The static file server under many clients at once: every answer whole,
// its thread count bounded, clients that send nothing dropped without
// stopping the service, and clients that drip their heads byte by byte
// holding up no one and dropped once their head's time is up. The clients all run on the test's one thread, so
// the process's threads are the server's.
#include <algorithm>

#include "tests/space/services/linux/site_fixture.h"

using site_test::parse_answer;

namespace {

std::size_t thread_count() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

struct Client {
    plat::TcpStream stream;
    std::string received;
    int done = 0;
    bool open = false;
};

}  // namespace

class SiteLoad : public site_test::SiteFixture {};

TEST_F(SiteLoad, many_parallel_clients_get_whole_files_from_a_bounded_number_of_threads) {
    constexpr int kClients = 200;
    constexpr int kGetsEach = 5;
    const std::string expected = big();
    const std::string request = site_test::get(at("/big.bin"));
    // What runs already (the test's thread, the server's accept thread and
    // any other the test program keeps) and the connection threads: 66 when
    // nothing else runs.
    const std::size_t most_threads = thread_count() + services::kMaxSiteConnections;

    std::vector<Client> clients(kClients);
    auto start = [&](Client& client) {
        auto stream = plat::connect_loopback(port(), std::chrono::seconds(10));
        ASSERT_TRUE(stream.has_value()) << stream.error();
        client.stream = std::move(*stream);
        client.received.clear();
        ASSERT_TRUE(client.stream.write_all(request));
        client.open = true;
    };
    for (Client& client : clients) {
        start(client);
        if (HasFatalFailure()) return;
    }

    std::size_t peak = 0;
    int answered = 0;
    int wrong = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    plat::TcpListener no_listener;
    while (answered < kClients * kGetsEach && std::chrono::steady_clock::now() < limit) {
        peak = std::max(peak, thread_count());
        std::vector<const plat::TcpStream*> waiting;
        std::vector<Client*> owners;
        for (Client& client : clients)
            if (client.open) {
                waiting.push_back(&client.stream);
                owners.push_back(&client);
            }
        auto ready = no_listener.wait(waiting, std::chrono::steady_clock::now() + std::chrono::seconds(5), false);
        for (std::size_t index : ready.streams) {
            Client& client = *owners[index];
            auto got = client.stream.receive_until(client.received, std::chrono::steady_clock::now());
            if (got == plat::TcpStream::Received::Data) continue;
            client.open = false;
            client.stream.close();
            auto answer = parse_answer(client.received);
            if (got != plat::TcpStream::Received::End || !answer || answer->status != "200 OK" ||
                answer->body != expected)
                ++wrong;
            ++answered;
            if (++client.done < kGetsEach) {
                start(client);
                if (HasFatalFailure()) return;
            }
        }
    }
    EXPECT_EQ(answered, kClients * kGetsEach);
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(peak, most_threads);
}

TEST_F(SiteLoad, silent_clients_are_dropped_unanswered_and_the_service_goes_on) {
    constexpr int kSilent = 100;
    std::vector<plat::TcpStream> silent;
    const auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < kSilent; ++i) {
        auto stream = plat::connect_loopback(port(), std::chrono::seconds(10));
        ASSERT_TRUE(stream.has_value()) << stream.error();
        silent.push_back(std::move(*stream));
    }
    std::vector<std::string> received(kSilent);
    std::vector<bool> open(kSilent, true);
    int dropped = 0;
    std::optional<std::chrono::steady_clock::duration> first_drop;
    const auto limit = began + std::chrono::seconds(120);
    plat::TcpListener no_listener;
    while (dropped < kSilent && std::chrono::steady_clock::now() < limit) {
        std::vector<const plat::TcpStream*> waiting;
        std::vector<int> owners;
        for (int i = 0; i < kSilent; ++i)
            if (open[i]) {
                waiting.push_back(&silent[i]);
                owners.push_back(i);
            }
        auto ready = no_listener.wait(waiting, std::chrono::steady_clock::now() + std::chrono::seconds(5), false);
        for (std::size_t index : ready.streams) {
            int i = owners[index];
            auto got = silent[i].receive_until(received[i], std::chrono::steady_clock::now());
            if (got == plat::TcpStream::Received::Data) continue;
            open[i] = false;
            ++dropped;
            if (!first_drop) first_drop = std::chrono::steady_clock::now() - began;
        }
    }
    EXPECT_EQ(dropped, kSilent);
    for (const std::string& bytes : received) EXPECT_EQ(bytes, "") << "a silent client got an answer";
    ASSERT_TRUE(first_drop.has_value());
    // Not before the head's time has passed.
    EXPECT_GE(*first_drop, services::kSiteHeadTimeout - std::chrono::milliseconds(500));

    auto answer = parse_answer(site_test::exchange(port(), site_test::get(at("/a/b.txt"))));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->body, "bee");
}

TEST_F(SiteLoad, a_request_is_answered_while_more_clients_than_threads_drip_their_heads) {
    // More than the connection threads, each sending a byte far more often
    // than the head's whole time, never the blank line that ends a head.
    constexpr int kDrippers = services::kMaxSiteConnections + 6;
    constexpr auto kDripEvery = std::chrono::seconds(2);
    const auto began = std::chrono::steady_clock::now();
    std::vector<plat::TcpStream> drippers;
    for (int i = 0; i < kDrippers; ++i) {
        auto stream = plat::connect_loopback(port(), std::chrono::seconds(10));
        ASSERT_TRUE(stream.has_value()) << stream.error();
        stream->set_no_delay();
        ASSERT_TRUE(stream->write_all("GET /"));
        drippers.push_back(std::move(*stream));
    }
    std::vector<bool> open(kDrippers, true);
    std::vector<std::string> received(kDrippers);
    auto next_drip = std::chrono::steady_clock::now() + kDripEvery;
    auto drip_when_due = [&] {
        if (std::chrono::steady_clock::now() < next_drip) return;
        for (int i = 0; i < kDrippers; ++i)
            if (open[i]) drippers[i].write_all("a");
        next_drip += kDripEvery;
    };
    plat::TcpListener no_listener;

    auto asking = plat::connect_loopback(port(), std::chrono::seconds(10));
    ASSERT_TRUE(asking.has_value()) << asking.error();
    ASSERT_TRUE(asking->write_all(site_test::get(at("/a/b.txt"))));
    std::string reply;
    plat::TcpStream::Received got = plat::TcpStream::Received::Data;
    const auto answer_limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (got == plat::TcpStream::Received::Data && std::chrono::steady_clock::now() < answer_limit) {
        const plat::TcpStream* waiting[] = {&*asking};
        auto ready = no_listener.wait(waiting, std::min(next_drip, answer_limit), false);
        if (!ready.streams.empty()) got = asking->receive_until(reply, std::chrono::steady_clock::now());
        drip_when_due();
    }
    EXPECT_EQ(got, plat::TcpStream::Received::End) << "no whole answer came";
    auto answer = parse_answer(reply);
    ASSERT_TRUE(answer.has_value()) << reply;
    EXPECT_EQ(answer->status, "200 OK");
    EXPECT_EQ(answer->body, "bee");

    // It came while the drippers still held their connections, not once
    // they were dropped; the server sends them nothing, so a stream with
    // something to read is one the server closed.
    std::vector<const plat::TcpStream*> all;
    for (const plat::TcpStream& stream : drippers) all.push_back(&stream);
    EXPECT_TRUE(no_listener.wait(all, std::chrono::steady_clock::now(), false).streams.empty())
        << "a dripping client was dropped before the answer came";

    // Their bytes keep coming, and still each is dropped unanswered once its
    // head's time since its accept is up.
    int dropped = 0;
    std::optional<std::chrono::steady_clock::duration> first_drop;
    const auto drop_limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (dropped < kDrippers && std::chrono::steady_clock::now() < drop_limit) {
        std::vector<const plat::TcpStream*> waiting;
        std::vector<int> owners;
        for (int i = 0; i < kDrippers; ++i)
            if (open[i]) {
                waiting.push_back(&drippers[i]);
                owners.push_back(i);
            }
        auto ready = no_listener.wait(waiting, std::min(next_drip, drop_limit), false);
        for (std::size_t index : ready.streams) {
            int i = owners[index];
            if (drippers[i].receive_until(received[i], std::chrono::steady_clock::now()) ==
                plat::TcpStream::Received::Data)
                continue;
            open[i] = false;
            ++dropped;
            if (!first_drop) first_drop = std::chrono::steady_clock::now() - began;
        }
        drip_when_due();
    }
    EXPECT_EQ(dropped, kDrippers);
    for (const std::string& bytes : received) EXPECT_EQ(bytes, "") << "a dripping client got an answer";
    ASSERT_TRUE(first_drop.has_value());
    EXPECT_GE(*first_drop, services::kSiteHeadTimeout - std::chrono::milliseconds(500));
}
