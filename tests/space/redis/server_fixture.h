#pragma once
// A real redis-server for the tests: a free loopback port, a temporary
// folder, a password handed over on standard input.

#include <gtest/gtest.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "plat/launch.h"
#include "space/redis/client.h"

namespace redis::testing {

std::optional<std::string> find_server();

struct TestServer {
    std::uint16_t port = 0;
    std::string password;
    std::filesystem::path folder;
    plat::Child child;

    static std::expected<TestServer, std::string> start(std::string password);
    Endpoint endpoint() const;
    void stop();

    TestServer() = default;
    TestServer(TestServer&&) = default;
    TestServer& operator=(TestServer&&) = default;
    ~TestServer();
};

}  // namespace redis::testing
