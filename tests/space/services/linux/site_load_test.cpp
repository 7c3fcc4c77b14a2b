// The static file server under many clients at once: every answer whole,
// its thread count bounded, and clients that send nothing dropped without
// stopping the service. The clients all run on the test's one thread, so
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
    const std::string request = site_test::get("/big.bin");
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
    // Not before the read time-out has passed.
    EXPECT_GE(*first_drop, services::kSiteReadTimeout - std::chrono::milliseconds(500));

    auto answer = parse_answer(site_test::exchange(port(), site_test::get("/a/b.txt")));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->body, "bee");
}
