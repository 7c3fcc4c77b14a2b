// The pack's verified download with the real curl from a server of the
// test's own on 127.0.0.1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/sha256.h"
#include "plat/loopback.h"
#include "plat/random.h"
#include "plat/search_path.h"
#include "space/linux/downloads.h"

namespace {

namespace fs = std::filesystem;

// Answers every request with the same body, until it is dropped.
struct OneFileServer {
    // The thread uses the members through this, so the object must not be moved. Clients are
    // served one after another, each on its own connection.
    explicit OneFileServer(std::string body) : body_(std::move(body)), listener_(*plat::TcpListener::open()) {
        thread_ = std::thread([this] {
            // accept() gives nothing once the listener is closed, which ends the thread.
            while (auto client = listener_.accept()) {
                std::string request;
                // Reads up to the blank line that ends the request's headers. A closed connection
                // or 5 seconds without data ends the wait as well, and the answer is sent all the
                // same.
                while (request.find("\r\n\r\n") == std::string::npos &&
                       client->receive_until(request, std::chrono::steady_clock::now() + std::chrono::seconds(5)) ==
                           plat::TcpStream::Received::Data) {
                }
                (void)client->write_all("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size()) +
                                        "\r\nConnection: close\r\n\r\n" + body_);
                // Ends the answer but keeps the connection open until the client sends something,
                // closes or 5 seconds pass, so that it isn't torn down while the client is still
                // reading.
                client->shutdown_send();
                std::string rest;
                (void)client->receive_until(rest, std::chrono::steady_clock::now() + std::chrono::seconds(5));
            }
        });
    }
    // The listener must be closed before the join, or the thread would stay in accept() and the
    // join would never return.
    ~OneFileServer() {
        listener_.close();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(listener_.port()) + "/pack.tar.gz"; }
    std::string body_;
    plat::TcpListener listener_;
    std::thread thread_;
};

}  // namespace

// Both downloads fetch the same bytes; only the expected hash differs.
TEST(PackCurlDownload, keeps_the_published_bytes_and_deletes_any_others) {
    if (!plat::find_program_on_path("curl")) GTEST_SKIP() << "curl is not installed";
    std::uint8_t bytes[6];
    ASSERT_TRUE(plat::fill_random(bytes));
    std::string name = "tessaloo-curl-";
    for (std::uint8_t b : bytes) name += std::to_string(b);
    const fs::path folder = fs::temp_directory_path() / name;
    fs::create_directories(folder);

    OneFileServer server(std::string(100000, 'p'));
    const pack::Transfer curl = pack::curl_transfer();
    const pack::ProgressSink progress = [](bool, float) {};
    const std::string good = (folder / "good.tar.gz").string();
    // The hash is taken from the body the server sends, so this transfer has to be accepted.
    auto kept = pack::download_verified(server.url(), good, 0, core::sha256_hex(server.body_), curl, progress);
    // error() may be read only when there is no value, hence the choice inside the message.
    EXPECT_TRUE(kept) << (kept ? "" : kept.error().detail);
    EXPECT_EQ(fs::file_size(good), 100000u);

    const std::string bad = (folder / "bad.tar.gz").string();
    // The hash of another text: the transfer itself succeeds and only the comparison can refuse
    // it. Afterwards nothing may remain, neither under the final name nor as a partial file.
    auto refused = pack::download_verified(server.url(), bad, 0, core::sha256_hex("published bytes"), curl, progress);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().cause, pack::DownloadCause::damaged_download) << refused.error().detail;
    EXPECT_FALSE(fs::exists(bad));
    EXPECT_FALSE(fs::exists(folder / "bad.tar.part"));
    fs::remove_all(folder);
}
