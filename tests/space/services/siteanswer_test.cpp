// The site server's answers on every system: what lies under its prefix
// and what never does, read from a real folder, and a request answered
// over a socket while more clients than it has threads hold a head open.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/path.h"
#include "plat/loopback.h"
#include "space/services/site.h"
#include "tests/core/temp_folder.h"

namespace {

constexpr std::string_view kPrefix = "0123456789abcdef0123456789abcdef";

void write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string head_for(const std::string& target) { return "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n\r\n"; }

class SiteFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = make_unique_temp_folder("site-answer");
        write(folder_ / "index.html", "home");
        write(folder_ / "docs" / "index.html", "docs");
        write(folder_ / ".env", "TOKEN=secret");
        write(folder_ / ".env.production", "TOKEN=secret");
        write(folder_ / ".git" / "config", "[core]");
        write(folder_ / ".tessaloo" / "workspace.json", "{}");
        write(folder_ / "docs" / ".notes" / "a.txt", "notes");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string folder() const { return core::path_to_utf8(folder_); }

    std::filesystem::path folder_;
};

}  // namespace

TEST_F(SiteFolder, serves_under_its_prefix_and_never_a_hidden_name) {
    const std::string p = "/" + std::string(kPrefix);
    struct Case {
        std::string target, status, file;  // file: what a 200 sends
    };
    const std::vector<Case> cases = {
        {p + "/", "200 OK", "index.html"},
        {p + "/index.html", "200 OK", "index.html"},
        {p + "/docs/", "200 OK", "docs/index.html"},
        {p + "/index.html.", "404 Not Found", ""},
        {p + "/index.html%20", "404 Not Found", ""},
        {p + "/docs", "301 Moved Permanently", ""},
        {p, "301 Moved Permanently", ""},
        {p + "/.env", "404 Not Found", ""},
        {p + "/.env.production", "404 Not Found", ""},
        {p + "/.git/config", "404 Not Found", ""},
        {p + "/.GIT/config", "404 Not Found", ""},
        {p + "/.tessaloo/workspace.json", "404 Not Found", ""},
        {p + "/docs/.notes/a.txt", "404 Not Found", ""},
        // Outside the prefix, a client that did not prove itself is told where the site opens from.
        {"/", "403 Forbidden", ""},
        {"/index.html", "403 Forbidden", ""},
        {"/.env", "403 Forbidden", ""},
        {"/0123456789abcdef0123456789abcdee/index.html", "403 Forbidden", ""},
    };
    for (const Case& c : cases) {
        services::SiteAnswer answer = services::answer_site_request(head_for(c.target), folder(), kPrefix);
        EXPECT_EQ(answer.status, c.status) << c.target;
        if (c.status == "200 OK") {
            EXPECT_EQ(std::filesystem::canonical(answer.file), std::filesystem::canonical(folder_ / c.file)) << c.target;
        }
        if (c.status.starts_with("301")) {
            EXPECT_EQ(answer.body, c.target + "/") << c.target;
        }
    }
}

TEST_F(SiteFolder, a_request_is_answered_while_more_clients_than_threads_hold_a_head_open) {
    auto server = services::start_static_server(folder());
    ASSERT_TRUE(server.has_value()) << server.error();
    std::vector<plat::TcpStream> holding;
    for (int i = 0; i < services::kMaxSiteConnections + 6; ++i) {
        auto stream = plat::connect_loopback(server->port, std::chrono::seconds(10));
        ASSERT_TRUE(stream.has_value()) << stream.error();
        ASSERT_TRUE(stream->write_all("GET /"));
        holding.push_back(std::move(*stream));
    }
    auto asking = plat::connect_loopback(server->port, std::chrono::seconds(10));
    ASSERT_TRUE(asking.has_value()) << asking.error();
    asking->set_receive_timeout(std::chrono::seconds(60));
    ASSERT_TRUE(asking->write_all(head_for("/" + server->prefix + "/")));
    const std::string reply = asking->read_to_end(1 << 20).value_or("no answer");
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 OK\r\n")) << reply;
    EXPECT_TRUE(reply.ends_with("\r\n\r\nhome")) << reply;
    // The server sends the holders nothing: one with something to read is
    // one it closed, which it does only once their head's time is up.
    std::vector<const plat::TcpStream*> all;
    for (const plat::TcpStream& stream : holding) all.push_back(&stream);
    plat::TcpListener no_listener;
    EXPECT_TRUE(no_listener.wait(all, std::chrono::steady_clock::now(), false).streams.empty())
        << "the answer waited until the holders were dropped";
    services::stop_static_server(*server);
}
